#pragma once

// The software renderer's shader cache (Mesa's, under the build folder),
// one for every window test and warmed once. Each test has a cache folder
// of its own (its own XDG_CACHE_HOME), so each compiled its shaders anew
// on the window's main thread at its first redraws and handed them to
// Mesa's cache writers, threads of the lowest priority: on a busy machine
// the window's draws stood waiting in the renderer for a second and more
// while those writers waited for a processor. With the shared cache warm,
// a test's redraws find their shaders and write none.

#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QVBoxLayout>
#include <QWebEngineView>
#include <QWidget>

#include "UiQtTurn.h"

// Beside the pictures the window tests take, in the build folder.
#define FM_UI_SHADER_CACHE FM_UI_SCREENSHOTS "/../shader-cache"

// Before the first OpenGL context of the process or of a program it runs.
inline void UiQtUseSharedShaderCache()
{
    std::error_code ec;
    std::filesystem::create_directories(FM_UI_SHADER_CACHE, ec);
    ::setenv("MESA_SHADER_CACHE_DIR", FM_UI_SHADER_CACHE, 1);
}

namespace uiqt_shader_cache
{
// How many files the cache holds.
inline int Files()
{
    int count = 0;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(FM_UI_SHADER_CACHE, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec))
            ++count;
    return count;
}
}  // namespace uiqt_shader_cache

// With the application made: unless the cache was warmed before, draws a
// window that composes a web page beside raster-painted widgets, as the
// main window does, and waits until Mesa has written what it compiled. The
// first test to come warms it; the others wait here for it.
inline void UiQtWarmSharedShaderCache()
{
    namespace fs = std::filesystem;
    const fs::path folder(FM_UI_SHADER_CACHE);
    const fs::path warm = folder / "warmed";
    if (fs::exists(warm))
        return;
    const int lock = ::open((folder / "warming.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0)
        return;
    // flock, not fcntl: the tests' SQLite locks are fcntl's and never meet it.
    (void)::flock(lock, LOCK_EX);
    if (!fs::exists(warm))
    {
        {
            // Before the window: the page's last signals, as the window
            // takes it down, still find the flag.
            bool loaded = false;
            QWidget window;
            auto* layout = new QVBoxLayout(&window);
            layout->addWidget(new QLabel("Shader cache"));
            auto* page = new QWebEngineView;
            layout->addWidget(page);
            window.resize(480, 320);
            window.show();
            QObject::connect(page, &QWebEngineView::loadFinished, [&] { loaded = true; });
            page->setHtml("<body style='background:#eee'><p style='font-size:40px'>Aa Bb</p></body>");
            UiQtTurn([&] { return loaded; }, 30000);
            UiQtTurn([] { return false; }, 1000);
            (void)window.grab();
        }
        // Mesa writes from threads of its own: until the count holds.
        QElapsedTimer steady;
        steady.start();
        int files = uiqt_shader_cache::Files();
        UiQtTurn(
            [&]
            {
                const int now = uiqt_shader_cache::Files();
                if (now != files)
                {
                    files = now;
                    steady.restart();
                }
                return files > 0 && steady.elapsed() >= 1000;
            },
            20000);
        std::ofstream(warm) << files << "\n";
    }
    (void)::flock(lock, LOCK_UN);
    ::close(lock);
}
