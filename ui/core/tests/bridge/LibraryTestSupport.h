#pragma once

// The fixture of the adding and editing commands against the fake agent: a
// controller, rows written by plain SQL into the sandbox's font database
// (the facades' checks read it), the main window's libraries, and the
// agent's task reports.

#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "BridgeTestSupport.h"
#include "FmTestSandbox.h"
#include "GErrorInfo.h"
#include "GKVReplyMessage.h"
#include "GProgressInfo.h"
#include "GSqliteDatabase.h"
#include "GSqliteDatabaseConnMgr.h"
#include "IMainWindowContext.h"
#include "LibraryProxies.h"

// The main window as the commands see it: its libraries by id.
class UiLibrariesWindow : public IMainWindowContext
{
public:
    void AddLibrary(TUInt32 id, TSInt32 type)
    {
        auto library = std::make_shared<WorkgroupProxy>();
        library->setWorkgroupID(id);
        library->setWorkgroupType(type);
        mLibraries[id] = library;
    }
    void* GetWindow() override { return nullptr; }
    GDictionaryPtr uiStateDictionary() override { return GDictionary::Make(); }
    std::shared_ptr<WorkgroupProxy> currentWorkgroupIfSelected() override { return nullptr; }
    std::shared_ptr<WorkgroupProxy> getWorkgroupWithID(TUInt32 id) override
    {
        const auto it = mLibraries.find(id);
        return it == mLibraries.end() ? nullptr : it->second;
    }
    bool userGlobalPermissionForKey(const std::string&) override { return false; }
    void showCantActivateWindowWithConflicts(const std::vector<TUInt32>&, const std::vector<TUInt32>&) override {}

private:
    std::map<TUInt32, std::shared_ptr<WorkgroupProxy>> mLibraries;
};

class LibraryCommandTest : public BridgeTest
{
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        mController = CoreAgentController::create();
        ASSERT_TRUE(mController);
        mWindow = std::make_shared<UiLibrariesWindow>();
        GMainWindowContext::Install(mWindow);
    }
    void TearDown() override
    {
        GMainWindowContext::Install(nullptr);
        // Joins an add still running on the controller's thread.
        mController.reset();
        BridgeTest::TearDown();
    }

    // Runs the statements on this thread's connection to the sandbox's
    // database, the one the facades read.
    static void WriteRows(const std::string& sql)
    {
        boost::shared_ptr<GSqliteDatabase> db;
        ASSERT_EQ(0u, GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db));
        ASSERT_EQ(0u, db->ExecNonQuery(sql)) << sql;
    }

    // The libraries of the tests beside the database's own: kLocal (local
    // personal) and kCloud (a Vellumix library), and the foundry, family
    // and family groups (kFamilyGroup, kOtherFamilyGroup) their faces use.
    static constexpr TUInt32 kLocal = 101;
    static constexpr TUInt32 kCloud = 102;
    static constexpr TUInt32 kFamilyGroup = 901;
    static constexpr TUInt32 kOtherFamilyGroup = 902;
    static std::string BaseRows()
    {
        return "INSERT INTO FontWorkgroup (id, name, type) VALUES (101, 'Local', '3'), (102, 'Cloud', '10');"
               "INSERT INTO FontFoundry (id, value) VALUES (901, 'Foundry');"
               "INSERT INTO FontClassification (id, value) VALUES (901, 'Class');"
               "INSERT INTO FontFamily (id, value) VALUES (901, 'Family');"
               "INSERT INTO FamilyGroup (id, foundry_id, family_id, scanned_name, font_type) VALUES "
               "(901, 901, 901, 'Family', 'TrueType'), (902, 901, 901, 'Other', 'OpenType - PS');";
    }

    // A face row of the library with its location ("1" vault, "3"
    // temporary).
    static std::string FaceRow(TUInt32 id, TUInt32 workgroupID, const char* location = "1",
                               TUInt32 familyGroup = kOtherFamilyGroup)
    {
        const std::string face = std::to_string(id);
        return "INSERT INTO FontFace (id, scanned_foundry_id, scanned_classification_id, family_id, "
               "scanned_family_group_id, postscript_name, display_name, full_name, win_full_name, font_version, "
               "type, kerning_chk, glyphseal_chk, legacyGlyphSeal_chk, fontLocation, platform, system_font_kind) "
               "VALUES (" +
               face + ", 901, 901, 901, " + std::to_string(familyGroup) + ", 'Face-" + face + "', 'Face " + face +
               "', 'Face " + face + "', 'Face " + face + "', '1.0', 'TrueType', 0, " + face + ", 0, '" + location +
               "', '2', 0);"
               "INSERT INTO FontFaceWorkgroup (FontFace_id, FontWorkgroup_id) VALUES (" +
               face + ", " + std::to_string(workgroupID) + ");";
    }

    static std::string WriteFile(const std::string& name, const std::string& bytes = "not read")
    {
        const std::string path = FmTestMakeTempFolder("fonts") + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // One error item of a task: the code and the file it concerns.
    static GErrorInfo ErrorItem(TUInt32 code, const std::string& file = "", const std::string& postscriptName = "")
    {
        GErrorInfo error;
        error.SetErrorCode("fault.error");
        GKVTree data;
        data.SetValueForKey(GValue(code), "TModuleErrorCode");
        data.SetValueForKey(GValue(file), "OriginalFont");
        data.SetValueForKey(GValue(postscriptName), "postscript_name");
        error.SetErrorData(data);
        return error;
    }

    // The held request of the action, once the command has sent it.
    GKVMessage TakeRequest(const std::string& action)
    {
        GKVMessage request;
        EXPECT_TRUE(mAgent.WaitForHeld(action, 1, 5000)) << action;
        EXPECT_TRUE(mAgent.TakeHeld(action, request)) << action;
        return request;
    }

    // Ends the task with success and the result's font ids.
    void Finish(const GKVMessage& request, const std::vector<TUInt32>& fontIDs)
    {
        GKVTree result;
        result.SetValueForKey(GValue(0u), "TModuleErrorCode");
        result.SetValueForKey(GValue(fontIDs), "fontIDs");
        (void)mAgent.SendReply(GKVReplyMessage(request, "success.ok", result));
    }

    std::shared_ptr<CoreAgentController> mController;
    std::shared_ptr<UiLibrariesWindow> mWindow;
};
