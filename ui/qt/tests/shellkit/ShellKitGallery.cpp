/*
 * Draws a set of shell widgets into one picture, in a child process that has an X server to
 * itself. RunGalleryUnderXvfb starts the server and spawns the same executable with --gallery and
 * the file's path. DrawGalleryAndExit takes that path from argv[2], so the two must agree on the
 * order of arguments. The child's exit code travels back as the result: 0 for a saved picture, -1
 * when the child could not be started or did not exit normally.
 */
#include "ShellKitGallery.h"

#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QStyle>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "KinseekerLevelIndicator.h"
#include "ShellTextHelpers.h"
#include "SmallViews.h"
#include "StyledText.h"
#include "FmXvfbServer.h"

int RunGalleryUnderXvfb(const QString& file)
{
    XvfbServer xvfb;
    if (!xvfb.Start())
        return kGallerySkipped;
    QDir().mkpath(QFileInfo(file).absolutePath());
    // An old picture is removed first, so it can't pass for the result of a failed run.
    QFile::remove(file);
    std::vector<std::string> args = {"/proc/self/exe", "--gallery", file.toStdString()};
    // Holds pointers into args, which must not change or go away before the spawn; the null entry
    // ends the list.
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = {"DISPLAY=" + xvfb.Display(), "QT_QPA_PLATFORM=xcb"};
    for (char** e = environ; *e != nullptr; ++e)
    {
        const std::string entry = *e;
        // Inherited values of both variables are left out, since with duplicates it is uncertain
        // which one the child sees: a DISPLAY=:0 from the caller must not compete with the
        // server's.
        if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("QT_QPA_PLATFORM=", 0) != 0)
            env.push_back(entry);
    }
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t child = -1;
    if (::posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    int status = 0;
    // A child ended by a signal has no exit code and is reported as -1.
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

int DrawGalleryAndExit(int argc, char** argv)
{
    QApplication application(argc, argv);
    const QString file = QString::fromLocal8Bit(argv[2]);

    SolidBackgroundView window;
    window.setFixedSize(kGalleryWidth, kGalleryHeight);
    auto* layout = new QVBoxLayout(&window);

    auto* link = new LinkableTextField;
    const std::optional<StyledText> linked =
        StyledText::attributedStringWithURL("https://example.org/forgot", "Forgot your password?", nullptr);
    link->setText(StyledTextDrawing::Html(*linked));
    layout->addWidget(link);

    auto* text = new QTextEdit;
    text->setFixedHeight(70);
    HorizontalRuleTextObject::Install(*text);
    text->setPlainText("Above the rule\n");
    text->moveCursor(QTextCursor::End);
    HorizontalRuleTextObject::insertRule(*text);
    text->insertPlainText("\nBelow the rule");
    layout->addWidget(text);

    auto* popup = new MenuPopupButton(QApplication::style()->standardIcon(QStyle::SP_FileDialogDetailedView), "");
    popup->setFixedSize(60, 28);
    layout->addWidget(popup);

    for (const double value : {60.0, 50.0, 100.0})
    {
        auto* bar = new KinseekerLevelIndicator;
        bar->setFixedSize(120, 14);
        bar->setValue(value);
        layout->addWidget(bar);
    }
    auto* slider = new KinseekerSlider;
    slider->setRange(10, 90);
    slider->setValue(50);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(20);
    layout->addWidget(slider);

    window.show();
    // Starts as failure, so an exit before the grab doesn't count as success.
    int status = 1;
    QTimer::singleShot(300, &window,
                       [&]
                       {
                           status = window.grab().save(file) ? 0 : 1;
                           QApplication::quit();
                       });
    // A limit of 20 seconds: should the grab not end the loop, the child exits with 3 and the
    // waiting parent is released.
    QTimer::singleShot(20000, &window, [] { QApplication::exit(3); });
    const int loop = application.exec();
    // The loop's own code wins: 3 after the limit, otherwise 0 and then the result of the save.
    return loop != 0 ? loop : status;
}
