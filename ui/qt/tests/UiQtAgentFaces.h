#pragma once

// Faces added to a new library of the real agent for the Xvfb tests: the
// files are copied into a folder of the test's sandbox, added through the
// bridge, and the faces are read back from the library's own list (the
// adding reports may split a collection's faces over several reports, and
// each report names only the faces its batch wrote), filled in and keyed by
// PostScript name; or files added to a library with the first adding
// report's faces. Main thread; turns the event loop while it waits.

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AddFontOperation.h"
#include "CoreAgentController.h"
#include "FmTestSandbox.h"
#include "FontProxies.h"
#include "GNotificationCenter.h"
#include "LibraryProxies.h"
#include "UiQtTurn.h"

// Adds the files under the paths to the library at the location and turns
// the event loop until the first adding report: the faces that report
// names, or nothing when the time is up.
inline std::optional<std::vector<TUInt32>> UiQtAddFilesAndWait(CoreAgentController& bridge,
                                                               const std::vector<std::string>& paths, TUInt32 libraryID,
                                                               TSInt32 location, int timeoutMs = 180000)
{
    std::vector<TUInt32> added;
    bool done = false;
    const int token = 0;
    GNotificationCenter::Default().AddObserver(
        &token, AddFontOperation::kNotification_FontAddingDone, nullptr,
        [&](const GNotification& report)
        {
            if (done)
                return;
            if (const GDictValue* ids = report.userInfo->Get(AddFontOperation::kNotification_AddedFontIDs))
                if (const auto* array = ids->GetArray())
                    for (const GDictValue& id : *array)
                        added.push_back(id.GetUInt32());
            done = true;
        });
    bridge.addFontFiles(paths, libraryID, std::nullopt, location, false, false);
    const bool reported = UiQtTurn([&] { return done; }, timeoutMs);
    GNotificationCenter::Default().RemoveObserver(&token);
    if (!reported)
        return std::nullopt;
    return added;
}

// The faces of the files by PostScript name once every wanted name is in
// the library (or the time is up: then some are missing).
inline std::map<std::string, std::shared_ptr<FontProxy>> UiQtAddFaces(CoreAgentController& bridge,
                                                                      const std::vector<std::string>& files,
                                                                      const std::vector<std::string>& wanted,
                                                                      const std::string& libraryName,
                                                                      int timeoutMs = 90000)
{
    namespace fs = std::filesystem;
    std::map<std::string, std::shared_ptr<FontProxy>> byName;
    const fs::path folder = fs::path(FmTestMakeTempFolder(libraryName.c_str())) / "Faces";
    fs::create_directories(folder);
    for (const std::string& source : files)
        fs::copy_file(source, folder / fs::path(source).filename());
    auto library = std::make_shared<WorkgroupProxy>();
    library->setName(libraryName);
    CoreAgentController::TError error;
    if (!bridge.addANewLibrary(library, 3, &error))
        return byName;
    int reports = 0;
    const int token = 0;
    GNotificationCenter::Default().AddObserver(&token, AddFontOperation::kNotification_FontAddingDone, nullptr,
                                               [&](const GNotification&) { ++reports; });
    bridge.addFontFiles({folder.string()}, library->workgroupID(), std::nullopt, 0, false, false);
    auto known = [&]
    {
        if (reports == 0)
            return false;
        for (TUInt32 id : bridge.getFontIDsFromWorkgroupID(library->workgroupID(), &error))
        {
            auto font = std::make_shared<FontProxy>();
            font->setCoreAgentID(id);
            if (bridge.fillInProxy(*font, &error))
                byName[font->postScriptName()] = font;
        }
        for (const std::string& name : wanted)
            if (byName.count(name) == 0)
                return false;
        return true;
    };
    // The library is read again at most every 0.2 s.
    auto last = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    (void)UiQtTurn(
        [&]
        {
            if (std::chrono::steady_clock::now() - last < std::chrono::milliseconds(200))
                return false;
            last = std::chrono::steady_clock::now();
            return known();
        },
        timeoutMs);
    GNotificationCenter::Default().RemoveObserver(&token);
    return byName;
}
