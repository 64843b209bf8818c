// The exported functions called in the test's own process, on the SDK
// started in standalone mode in the sandbox, with the stand-in agent
// answering: activation reports against the caller's capacities, the
// permission columns, and lookups with no library to activate from.

#include <gtest/gtest.h>

#include <boost/weak_ptr.hpp>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <iterator>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "CorvantaPluginInterface.h"
#include "CoreErrorCodes.h"
#include "FmTestSandbox.h"
#include "FmTestWait.h"
#include "FmTreeWalk.h"
#include "GAgentConstants.h"
#include "GErrorCodeRegistry.h"
#include "GErrorInfo.h"
#include "GFakeAgent.h"
#include "GOrchidraConfig.h"
#include "GOrchidraFontMetaData.h"
#include "GOtherFamilyNames.h"
#include "GStringUtils.h"
#include "GOrchidraSdk.h"
#include "GSmartListQuery.h"
#include "GSqliteDatabase.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GFileSystemSpec.h"
#include "GLogCapture.h"

namespace
{
// In the activation tests, reports with kFontMissing or kNotFound put their font into the missing
// array and leave the result 0. A report with kNonCompliant puts its font into the refused array
// and makes that code the result of the call.
const uint32_t kFontMissing = 0x0300400C;
const uint32_t kNonCompliant = 0x0500400C;
const uint32_t kNotFound = 0x07000000;

struct SReport
{
    uint32_t code;
    uint32_t fontID;
};

class PluginInProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(mAgent.Start(), 0u);
        for (const char* action : {"activateFonts", "deactivateFonts"})
            mAgent.SetHandler(action, [this](GFakeAgent& agent, const GKVMessage& request) {
                // The list is copied under the lock and posted from the copy, so the lock is not
                // held during PostTaskProgress and a test can set new reports meanwhile. The
                // errors go out in the order of the list, before the reply that ends the request,
                // and tests rely on that order.
                std::vector<SReport> reports;
                {
                    std::lock_guard<std::mutex> guard(mLock);
                    reports = mReports;
                }
                for (const SReport& report : reports)
                {
                    GErrorInfo error;
                    error.SetErrorCode(GetNameForErrorCode(report.code));
                    error.SetErrorDescription("reported");
                    GKVTree data;
                    data.SetValueForKey(GValue(report.fontID), "id");
                    data.SetValueForKey(GValue(report.code), "TModuleErrorCode");
                    data.SetValueForKey(GValue(GetNameForErrorCode(report.code)), "ErrorCodeName");
                    error.SetErrorData(data);
                    agent.PostTaskProgress(request.GetMessageID(), "error", &error);
                }
                // The closing reply reports success with code 0 whatever was posted before it. A
                // nonzero result of ActivateFonts or DeactivateFonts in these tests can therefore
                // only stem from the errors posted as progress.
                GKVTree done;
                done.SetValueForKey(GValue(0u), "TModuleErrorCode");
                (void)agent.SendReply(GKVReplyMessage(request, "success.ok", done));
            });
        // Started here, as the host's InitAppInstance would; that call then
        // finds the SDK running.
        ASSERT_EQ(GOrchidraSdk::Initialize(GOrchidraConfig::eStandalone, GOrchidraSdk::kDatabaseUpgrade_None, true,
                                           GOrchidraSdk::kSDKHostType_InDesign, 19),
                  0u);
        mFacade = GetPluginFacadeInstance();
        ASSERT_EQ(InitAppInstance(mFacade, 4, 19), 0u);
        ASSERT_EQ(InitThreadInstance(mFacade), 0u);
        // Searched for only now that the SDK has started, since the path is found by looking for
        // the file itself. An empty path fails the set-up here, before Exec could open a file
        // under an empty name.
        mDatabase = Database();
        ASSERT_FALSE(mDatabase.empty());
    }

    void TearDown() override { (void)DestroyThreadInstance(mFacade); }

    // Walks the sandbox for a file with the configured database name and returns the first one
    // found, or an empty string when there is none. It takes the name from the configuration but
    // does not ask the SDK for the folder.
    static std::string Database()
    {
        const std::string name = GOrchidraConfig::GetDatabaseFileName();
        for (const auto& entry : FmEntriesBelow(FmTestSandboxRoot()))
            if (entry.path().filename() == name)
                return entry.path().string();
        return "";
    }

    // Runs the statements on a connection opened for this call and closed at its end, so to the
    // SDK each change comes from another connection, as the agent's would. sqlite3_exec stops at
    // the first statement that fails, leaving the rest undone. The message stays null on success,
    // which sqlite3_free accepts. If the open fails, the assertion leaves only this function and
    // the test goes on.
    void Exec(const std::string& sql)
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(mDatabase.c_str(), &db), SQLITE_OK);
        char* message = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
        sqlite3_free(message);
        sqlite3_close(db);
    }

    // Library 5 alone, holding one face `id` of the family, named
    // "<family>-Regular".
    void MakeLibraryFiveWithOneFace(int id, const std::string& family)
    {
        // The one id serves as family, family group, face and glyph seal: with 301 and Turns, face
        // 301 named Turns-Regular belongs to family 301. The family name is pasted between quotes
        // as it is, so it must not hold a quote. Clearing the two library tables first leaves
        // library 5 as the only library, while faces inserted earlier stay in FontFace without
        // one.
        std::string sql =
            "DELETE FROM FontFaceWorkgroup; DELETE FROM FontWorkgroup;"
            "INSERT OR IGNORE INTO FontFoundry (id, value) VALUES (1, 'Foundry');"
            "INSERT OR IGNORE INTO FontClassification (id, value) VALUES (1, 'Sans');"
            "INSERT INTO FontWorkgroup (id, name, type) VALUES (5, 'Five', '1');"
            "INSERT INTO FontFamily (id, value) VALUES (@id, '@family');"
            "INSERT INTO FamilyGroup (id, foundry_id, family_id, scanned_name, font_type) "
            "VALUES (@id, 1, @id, '@family', 'TrueType');"
            "INSERT INTO FontFace (id, scanned_foundry_id, scanned_classification_id, family_id, "
            "scanned_family_group_id, postscript_name, display_name, full_name, win_full_name, font_version, type, "
            "kerning_chk, glyphseal_chk, legacyGlyphSeal_chk, fontLocation, platform, system_font_kind) VALUES "
            "(@id, 1, 1, @id, @id, '@family-Regular', 'D', 'F', 'W', '1.0', 'TrueType', 0, @id, 0, '2', '2', 0);"
            "INSERT INTO FontFaceWorkgroup (FontFace_id, FontWorkgroup_id) VALUES (@id, 5);";
        sql = GStringUtils::StringReplace(sql, "@id", std::to_string(id));
        Exec(GStringUtils::StringReplace(sql, "@family", family));
    }

    // What a look-up of that face in the library finds, by its family or
    // its PostScript name: 1 the face alone, 0 nothing, -1 anything else.
    int FindsTheFace(int id, const std::string& family, uint32_t library, bool byFamily)
    {
        const uint32_t libraries[] = {library};
        uint32_t ids[2] = {0, 0};
        // Starts at a number no correct answer gives, so a call that leaves it alone ends as -1.
        // There is room for two ids though one is expected: a second match raises the count to 2,
        // which is also -1 and not mistaken for the face alone.
        uint32_t count = 9;
        const std::string postscriptName = family + "-Regular";
        const uint32_t result =
            byFamily ? GetFontsByFamilyName(mFacade, family.c_str(), libraries, 1, ids, 2, &count)
                     : GetFontsByPostscriptName(mFacade, postscriptName.c_str(), libraries, 1, ids, 2, &count);
        EXPECT_EQ(result, 0u);
        return count == 1 && ids[0] == static_cast<uint32_t>(id) ? 1 : static_cast<int>(count == 0 ? 0 : -1);
    }

    // A write the answers do not depend on: the next look-ups read the
    // database again instead of the answers kept from the last ones.
    void Touch()
    {
        // The growing number makes every write a real change of the row. Face 501 has to exist:
        // without it the statement matches no row, changes nothing, and answers kept from before
        // could be compared with themselves.
        Exec("UPDATE FontFace SET font_version = '1." + std::to_string(++mTouches) + "' WHERE id = 501;");
    }

    // What the one-name export finds of the name in the libraries, read
    // afresh: at most room ids, in its order, and their full number.
    std::vector<uint32_t> FoundAlone(bool byFamily, const char* name, const std::vector<uint32_t>& libraries,
                                     uint32_t room, uint32_t& count)
    {
        Touch();
        std::vector<uint32_t> ids(room, 0);
        count = 99;
        const uint32_t result =
            byFamily ? GetFontsByFamilyName(mFacade, name, libraries.data(), libraries.size(), ids.data(), room,
                                            &count)
                     : GetFontsByPostscriptName(mFacade, name, libraries.data(), libraries.size(), ids.data(), room,
                                                &count);
        // A nonzero result is accepted only when more fonts were found than fit. The count keeps
        // the full number and the returned ids are cut to the room: three matches with room for
        // two give two ids and a count of 3.
        EXPECT_TRUE(result == 0u || count > room) << name;
        ids.resize(std::min(count, room));
        return ids;
    }

    // Replaces the whole list, so an empty list makes the agent answer the next requests with
    // plain success. The lock is the one the agent's handler takes when it copies the list.
    void Report(const std::vector<SReport>& reports)
    {
        std::lock_guard<std::mutex> guard(mLock);
        mReports = reports;
    }

    GFakeAgent mAgent;
    CorvantaPluginFacadeRef mFacade = nullptr;
    std::string mDatabase;
    int mTouches = 0;
    std::mutex mLock;
    std::vector<SReport> mReports;
};

TEST_F(PluginInProcessTest, ActivationReportsFillTheCallersArraysUpToTheirCapacities)
{
    const struct
    {
        const char* name;
        std::vector<SReport> reports;
        uint32_t missingCapacity;
        // Capacities decide what is written and counted, not what is returned: with two refused
        // fonts and room for one, the array gets 10, the counter says 1 and the result is still
        // the refusal code. With no room at all the refusal remains visible through the result
        // alone.
        uint32_t refusedCapacity;
        uint32_t result;
        std::vector<uint32_t> missing;  // the counter starts at 5
        std::vector<uint32_t> refused;
    } cases[] = {
        {"two refused, room for one", {{kNonCompliant, 10}, {kNonCompliant, 11}}, 4, 1, kNonCompliant, {}, {10}},
        {"refused with no room", {{kNonCompliant, 10}}, 4, 0, kNonCompliant, {}, {}},
        {"one missing", {{kFontMissing, 12}}, 4, 4, 0, {12}, {}},
        {"missing twice is listed twice", {{kFontMissing, 12}, {kFontMissing, 12}}, 4, 4, 0, {12, 12}, {}},
        {"missing with no room", {{kFontMissing, 12}}, 0, 4, 0, {}, {}},
        {"an id that names no face is missing", {{kNotFound, 12}}, 4, 4, 0, {12}, {}},
        {"no face and missing, in report order", {{kFontMissing, 11}, {kNotFound, 12}}, 4, 4, 0, {11, 12}, {}},
        {"another code changes nothing", {{0x01000000, 13}}, 4, 4, 0, {}, {}},
        {"both kinds", {{kFontMissing, 14}, {kNonCompliant, 15}, {kFontMissing, 16}}, 1, 4, kNonCompliant, {14},
         {15}},
        {"nothing reported", {}, 4, 4, 0, {}, {}},
    };
    for (const auto& c : cases)
    {
        Report(c.reports);
        // The request always names faces 10 to 12 while some reports name 13 to 16. The arrays are
        // expected to follow the reports, so ids outside the request are passed on just the same.
        const uint32_t ids[] = {10, 11, 12};
        uint32_t missing[4] = {0, 0, 0, 0};
        uint32_t refused[4] = {0, 0, 0, 0};
        // The two counters behave differently. The missing one is added to, so one missing font
        // turns 5 into 6, yet its id is still written at index 0 of the array. The refused one is
        // overwritten, and 99 becomes 0 when nothing is refused. A caller has to set the missing
        // counter to zero before the call.
        uint32_t numMissing = 5;
        uint32_t numRefused = 99;
        EXPECT_EQ(ActivateFonts(mFacade, 3, ids, nullptr, 1, 1, 1, c.missingCapacity, c.refusedCapacity, missing,
                                refused, &numMissing, &numRefused),
                  c.result)
            << c.name;
        EXPECT_EQ(numMissing, 5 + c.missing.size()) << c.name << ": the missing counter is not reset";
        EXPECT_EQ(std::vector<uint32_t>(missing, missing + c.missing.size()), c.missing) << c.name;
        // The slot after the last expected id must still be 0, which shows that nothing was
        // written beyond the capacity or the count. The longest expected list has two entries, so
        // the index stays inside the array of four.
        EXPECT_EQ(missing[c.missing.size()], 0u) << c.name;
        EXPECT_EQ(numRefused, c.refused.size()) << c.name;
        EXPECT_EQ(std::vector<uint32_t>(refused, refused + c.refused.size()), c.refused) << c.name;
    }
    const std::vector<GKVMessage> sent = mAgent.GetReceivedWithAction("activateFonts");
    // One request per case also covers the case without reports: a call whose capacities are 0 or
    // which meets no errors still goes to the agent exactly once.
    EXPECT_EQ(sent.size(), sizeof(cases) / sizeof(cases[0]));
}

TEST_F(PluginInProcessTest, DeactivationReturnsTheLastReportedCode)
{
    // The later code wins over the earlier one whatever the two are: 0x0300400C is posted first
    // and 0x01000000 second, and the second is returned although it is the smaller number. Unlike
    // in activation, a missing font is not turned into success here.
    Report({{kFontMissing, 1}, {0x01000000, 2}});
    const uint32_t ids[] = {1, 2};
    EXPECT_EQ(DeactivateFonts(mFacade, 2, ids, nullptr), 0x01000000u);
    Report({});
    EXPECT_EQ(DeactivateFonts(mFacade, 2, ids, nullptr), 0u);
}

TEST_F(PluginInProcessTest, DesignActivationReturnsAtOnceWithoutARequest)
{
    const uint32_t ids[] = {1};
    uint32_t refused[1];
    uint32_t numRefused = 7;
    // The fifth argument is 3 here, where the test of the reports passes 1, and with it the call
    // sends no activateFonts request. The refused counter is still set to 0. The missing array and
    // its counter may both be null when their capacity is 0.
    EXPECT_EQ(ActivateFonts(mFacade, 1, ids, nullptr, 3, 1, 1, 0, 1, nullptr, refused, nullptr, &numRefused), 0u);
    EXPECT_EQ(numRefused, 0u);
    EXPECT_TRUE(mAgent.GetReceivedWithAction("activateFonts").empty());
}

TEST_F(PluginInProcessTest, PermissionsAreTheFlagColumnsOfTheirTable)
{
    // The row for library 1 has to exist for the cases that ask about it. The last case names
    // library 999, which has no row, and expects the not-found code instead of a permission.
    Exec("INSERT OR IGNORE INTO FontWorkgroup (id, name, type, createdBy, creation_date, modifiedBy, "
         "modification_date) VALUES (1, 'Personal', '3', '--', '', '--', '');");
    // The name has to be a known flag column with the prefix of the table that the first flag
    // selects: User__ when global, FontWorkgroupUserPermissions__ otherwise. The right column with
    // the wrong flag is refused with 0x04000000, just like a name that is no column or a User
    // column that is no permission. Library 0 is accepted for a per-library flag.
    const struct
    {
        bool global;
        const char* column;
        uint32_t workgroup;
        uint32_t code;
        uint32_t value;
    } cases[] = {
        {false, "FontWorkgroupUserPermissions__canExportFonts", 1, 0, 1},
        {false, "FontWorkgroupUserPermissions__canActivateFonts", 0, 0, 1},
        {true, "User__canActivateAcrossWorkgroups", 0, 0, 1},
        {true, "User__password", 0, 0x04000000, 0},
        {false, "x; DROP TABLE User", 1, 0x04000000, 0},
        {true, "x; DROP TABLE User", 0, 0x04000000, 0},
        {true, "FontWorkgroupUserPermissions__canExportFonts", 0, 0x04000000, 0},
        {false, "User__canActivateAcrossWorkgroups", 1, 0x04000000, 0},
        {false, "FontWorkgroupUserPermissions__nothing", 1, 0x04000000, 0},
        {false, "FontWorkgroupUserPermissions__canExportFonts", 999, 0x07000000, 0},
    };
    for (const auto& c : cases)
    {
        // Starts at 7, which is neither answer. On a refusal the output must become 0, so a host
        // that ignores the result code reads that the permission is not granted.
        uint32_t has = 7;
        EXPECT_EQ(GetPermission(mFacade, c.global, c.column, c.workgroup, &has), c.code) << c.column;
        EXPECT_EQ(has, c.value) << c.column;
    }
    // The refused text never reached the database.
    uint32_t has = 0;
    EXPECT_EQ(GetPermission(mFacade, true, "User__canActivateAcrossWorkgroups", 0, &has), 0u);
}

TEST_F(PluginInProcessTest, NoLibraryToActivateFromFindsNoFont)
{
    // A face in no library: with no library listed, library 0 must not turn
    // into "no library filter".
    Exec("DELETE FROM FontFaceWorkgroup; DELETE FROM FontWorkgroup;"
         "INSERT OR IGNORE INTO FontFoundry (id, value) VALUES (1, 'Foundry');"
         "INSERT OR IGNORE INTO FontClassification (id, value) VALUES (1, 'Sans');"
         "INSERT OR IGNORE INTO FontFamily (id, value) VALUES (1, 'Lonely');"
         "INSERT OR IGNORE INTO FamilyGroup (id, foundry_id, family_id, scanned_name, font_type) "
         "VALUES (77, 1, 1, 'Lonely', 'TrueType');"
         "INSERT INTO FontFace (id, scanned_foundry_id, scanned_classification_id, family_id, "
         "scanned_family_group_id, postscript_name, display_name, full_name, win_full_name, font_version, type, "
         "kerning_chk, glyphseal_chk, legacyGlyphSeal_chk, fontLocation, platform, system_font_kind) VALUES "
         "(77, 1, 1, 1, 77, 'Lonely-Regular', 'Lonely', 'F', 'W', '1.0', 'TrueType', 0, 77, 0, '2', '2', 0);");
    // In the other look-ups library 0 asks for all libraries. Face 77 exists but has no row in
    // FontFaceWorkgroup, so even this widest question must come back with a count of 0 and the ids
    // untouched.
    const uint32_t all[] = {0};
    uint32_t ids[2] = {0, 0};
    uint32_t count = 9;
    EXPECT_EQ(GetFontsByPostscriptName(mFacade, "Lonely-Regular", all, 1, ids, 2, &count), 0u);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(ids[0], 0u);

    // The request carries its id as the text 77, not as a number. The same dictionary serves both
    // calls that follow; the second adds AssignedFamilyID with the same text.
    CFMutableDictionaryRef request =
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    CFStringRef key = CFStringCreateWithCString(nullptr, "DatabaseID", kCFStringEncodingUTF8);
    CFStringRef value = CFStringCreateWithCString(nullptr, "77", kCFStringEncodingUTF8);
    CFDictionarySetValue(request, key, value);
    // Set to a nonzero value to show that a failed look-up resets the id to 0. The record stays
    // null, so there is nothing to release after the not-found code.
    uint32_t databaseID = 5;
    CFMutableDictionaryRef record = nullptr;
    EXPECT_EQ(GetFontInfoByID(mFacade, all, 1, request, &databaseID, &record), 0x07000000u);
    EXPECT_EQ(record, nullptr);
    EXPECT_EQ(databaseID, 0u);

    CFStringRef familyKey = CFStringCreateWithCString(nullptr, "AssignedFamilyID", kCFStringEncodingUTF8);
    CFDictionarySetValue(request, familyKey, value);
    CFMutableArrayRef family = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    // Finding no relatives is not an error here: the result is 0 and the caller's array stays
    // empty, whereas GetFontInfoByID answers 0x07000000 for a font it does not find.
    EXPECT_EQ(FindFontsInSameFamilyForActivation(request, all, 1, family), 0u);
    EXPECT_EQ(CFArrayGetCount(family), 0);
    // Gives up the one reference held for each of the created objects. The dictionary retains its
    // keys and values through its callbacks, so the order in which they are released does not
    // matter.
    for (CFTypeRef object : {static_cast<CFTypeRef>(family), static_cast<CFTypeRef>(familyKey),
                             static_cast<CFTypeRef>(value), static_cast<CFTypeRef>(key),
                             static_cast<CFTypeRef>(request)})
        CFRelease(object);
}

TEST_F(PluginInProcessTest, TheStandInAgentAnswersTheReplicationAndWebFontCallsItKnows)
{
    // Before the replication calls are served, an agent answers them
    // "fault.unknownMessage": the host sees a failure, not a made-up state.
    uint32_t running = 7;
    EXPECT_NE(GetIsReplicationRunning(mFacade, &running), 0u);
    // The output keeps the caller's value when the agent answers with a fault, so a host must look
    // at the result code before it uses the state.
    EXPECT_EQ(running, 7u);
    EXPECT_EQ(SetGoogleWebFontsEnabled(mFacade, 1), 0u);
    // The result of the setter alone would not show that the agent was told. Waiting for the
    // action, for up to five seconds, proves that the request really arrived there.
    EXPECT_TRUE(mAgent.WaitForAction("enableGoogleWebFonts", 1, 5000));
    uint32_t enabled = 7;
    EXPECT_EQ(GetIsGoogleWebFontsEnabled(mFacade, &enabled), 0u);
    EXPECT_EQ(enabled, 0u) << "the stand-in stores no preference";
    EXPECT_EQ(CanAccessGoogleFonts(mFacade), 1u);
    // The function returns its answer directly and not a result code, so a null facade gives 0,
    // meaning no access, and not an error number.
    EXPECT_EQ(CanAccessGoogleFonts(nullptr), 0u);
}
}  // namespace

namespace
{
// Three ids near the top of the 32-bit range are refused as built-in with 0x10000000. Their
// neighbours 0xFFFFFFFB and 0xFFFFFFFE are not: they get the same not-found code as 12345. A test
// for built-in lists must therefore compare the ids and not treat the whole top of the range
// alike.
TEST_F(PluginInProcessTest, BuiltInSmartListsAreNotStoredLists)
{
    const struct
    {
        uint32_t id;
        uint32_t code;
    } cases[] = {{0xFFFFFFFF, 0x10000000}, {0xFFFFFFFD, 0x10000000}, {0xFFFFFFFC, 0x10000000},
                 {0xFFFFFFFB, 0x07000000}, {0xFFFFFFFE, 0x07000000}, {12345, 0x07000000}};
    for (const auto& c : cases)
    {
        CFMutableDictionaryRef definition =
            CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
        CFMutableStringRef tree = CFStringCreateMutable(nullptr, 0);
        // The six letters are there to be kept: on a failure the text must be neither cleared nor
        // appended to, and a length of 6 shows both at once.
        CFStringAppendCString(tree, "before", kCFStringEncodingUTF8);
        EXPECT_EQ(GetSmartList(mFacade, c.id, definition), c.code) << std::hex << c.id;
        EXPECT_EQ(GetPanelSmartListTree(mFacade, c.id, tree), c.code) << std::hex << c.id;
        EXPECT_EQ(CFDictionaryGetCount(definition), 0) << "the caller's dictionary is left as it was";
        EXPECT_EQ(CFStringGetLength(tree), 6) << "the caller's text is left as it was";
        CFRelease(definition);
        CFRelease(tree);
    }
    // The built-in lists are not sent to the agent to change.
    EXPECT_EQ(RenameSmartList(mFacade, 0xFFFFFFFF, "x"), 0x10000000u);
    EXPECT_EQ(DeleteSmartList(mFacade, 0xFFFFFFFC), 0x10000000u);
    EXPECT_TRUE(mAgent.GetReceivedWithAction("renameSmartList").empty());
    // The vault list is a font read: every face in the vault or left in place.
    CFMutableArrayRef fonts = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    // The same id that the definition, rename and tree calls refuse is valid here, because the
    // fonts of a built-in list can be read although it has no stored definition.
    EXPECT_EQ(GetSmartListFonts(mFacade, 0xFFFFFFFF, fonts), 0u);
    CFRelease(fonts);
}

TEST_F(PluginInProcessTest, LibrariesAreListedByTypeFlagAndPermission)
{
    // Standalone: every library grants activation. Types 0 and 7 are never
    // listed; 4 and 9 only with their flags; the Google library (8) only
    // while web fonts are on, which they are not here.
    Exec("DELETE FROM FontFaceWorkgroup; DELETE FROM FontWorkgroup;"
         "INSERT INTO FontWorkgroup (id, name, type, createdBy, creation_date, modifiedBy, modification_date) VALUES "
         "(11, 'Mine & Co', '3', '--', '', '--', ''), (12, 'System', '4', '--', '', '--', ''),"
         "(13, 'Typekit', '9', '--', '', '--', ''), (14, 'All', '0', '--', '', '--', ''),"
         "(15, 'Admin', '7', '--', '', '--', ''), (16, 'Google', '8', '--', '', '--', ''),"
         "(17, '" + std::string(300, 'n') + "', '10', '--', '', '--', '');");
    // The expected order is neither numeric nor alphabetic: type 10 comes after 3 but before 4 and
    // 9. Sorting the types as numbers would put library 17 last, and sorting them as text would
    // put it first.
    const struct
    {
        int32_t system;
        int32_t typekit;
        // "id:type", in the order of the library-type collation.
        std::vector<std::string> listed;
    } cases[] = {
        {0, 0, {"11:3", "17:10"}},
        {1, 0, {"11:3", "17:10", "12:4"}},
        {0, 1, {"11:3", "17:10", "13:9"}},
        {1, 1, {"11:3", "17:10", "12:4", "13:9"}},
    };
    CFStringRef idKey = CFStringCreateWithCString(nullptr, "WorkgroupID", kCFStringEncodingUTF8);
    CFStringRef typeKey = CFStringCreateWithCString(nullptr, "WorkgroupType", kCFStringEncodingUTF8);
    CFStringRef nameKey = CFStringCreateWithCString(nullptr, "WorkgroupName", kCFStringEncodingUTF8);
    for (const auto& c : cases)
    {
        CFMutableArrayRef workgroups = nullptr;
        // The function creates the array and hands it over, so each round releases it once. It is
        // asserted here because the loop below reads the array without another check for null.
        ASSERT_EQ(GetAllWorkgroupsForUser(mFacade, &workgroups, c.system, c.typekit), 0u);
        std::vector<std::string> listed;
        for (CFIndex i = 0; i < CFArrayGetCount(workgroups); ++i)
        {
            CFDictionaryRef record = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(workgroups, i));
            char id[32] = "";
            char type[32] = "";
            // With 512 bytes the buffer has room for the whole name of 300 letters, so a length of
            // 255 can only come from the exported function and not from this test's own copy.
            char name[512] = "";
            CFStringGetCString(static_cast<CFStringRef>(CFDictionaryGetValue(record, idKey)), id, sizeof(id),
                               kCFStringEncodingUTF8);
            CFStringGetCString(static_cast<CFStringRef>(CFDictionaryGetValue(record, typeKey)), type, sizeof(type),
                               kCFStringEncodingUTF8);
            CFStringGetCString(static_cast<CFStringRef>(CFDictionaryGetValue(record, nameKey)), name, sizeof(name),
                               kCFStringEncodingUTF8);
            listed.push_back(std::string(id) + ":" + type);
            if (std::string(id) == "17")
            {
                EXPECT_EQ(std::string(name), std::string(255, 'n')) << "a long name keeps its first 255 bytes";
            }
        }
        EXPECT_EQ(listed, c.listed) << "system " << c.system << ", typekit " << c.typekit;
        CFRelease(workgroups);
    }
    // Library 12 is the one row of type 4. The first call has to carry the facade, since the
    // second, with null, can only repeat an id that was found before it.
    EXPECT_EQ(GetSystemWorkgroupID(mFacade), 12u);
    EXPECT_EQ(GetSystemWorkgroupID(nullptr), 12u) << "once found, the id is cached";
    CFRelease(idKey);
    CFRelease(typeKey);
    CFRelease(nameKey);
}
}  // namespace

namespace
{
TEST_F(PluginInProcessTest, APreviewFinishingAfterTheWaitReachesNoReleasedCondition)
{
    // The face's file is not on this computer: the preview asks the agent
    // for it, and the stand-in holds that request past the 7 s wait.
    Exec("INSERT OR IGNORE INTO FontFoundry (id, value) VALUES (1, 'Foundry');"
         "INSERT OR IGNORE INTO FontClassification (id, value) VALUES (1, 'Sans');"
         "INSERT OR IGNORE INTO FontFamily (id, value) VALUES (1, 'Late');"
         "INSERT OR IGNORE INTO FamilyGroup (id, foundry_id, family_id, scanned_name, font_type) "
         "VALUES (88, 1, 1, 'Late', 'TrueType');"
         "INSERT INTO FontFace (id, scanned_foundry_id, scanned_classification_id, family_id, "
         "scanned_family_group_id, postscript_name, display_name, full_name, win_full_name, font_version, type, "
         "kerning_chk, glyphseal_chk, legacyGlyphSeal_chk, fontLocation, platform, system_font_kind) VALUES "
         "(88, 1, 1, 1, 88, 'Late-Regular', 'Late', 'F', 'W', '1.0', 'TrueType', 0, 88, 0, '1', '2', 0);"
         "INSERT INTO AssetFile (id, local_path, local_dir, file_size, isDizovariFile, isReady) VALUES "
         "(88, '/nowhere/Late.ttf', '/nowhere', 1, 1, 0);"
         "INSERT INTO FontFaceFile (FontFace_id, AssetFile_id) VALUES (88, 88);");
    // Has to come before the preview, so that the request is kept back from the moment it arrives.
    // Without a reply PreviewActivateFonts blocks for its whole wait and then returns the code
    // expected below.
    mAgent.Hold("acquireFontFaceAssets");
    const uint32_t ids[] = {88};
    EXPECT_EQ(PreviewActivateFonts(mFacade, 1, ids, nullptr), 0x0100100Du);
    ASSERT_TRUE(mAgent.WaitForHeld("acquireFontFaceAssets", 1, 5000));
    // The request kept back is taken out and answered with a failure only after the preview call
    // has returned. That order is the point of the test: the reply must meet a caller that has
    // already gone.
    GKVMessage held;
    ASSERT_TRUE(mAgent.TakeHeld("acquireFontFaceAssets", held));
    GKVTree failed;
    failed.SetValueForKey(GValue(0x0300400Cu), "TModuleErrorCode");
    (void)mAgent.SendReply(GKVReplyMessage(held, "fault.error.GOrchidraAssetManager::kFontMissing", failed));
    // The late finish runs on the SDK's threads; give it time to arrive
    // while this test's condition is long gone.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
}
}  // namespace

namespace
{
// The counters are atomic because the callbacks run on a thread of the SDK while the test polls
// them. Both callbacks count only changes of the online state, so other notifications arriving in
// between do not disturb the numbers.
std::atomic<int> gFirstCalls{0};
std::atomic<int> gSecondCalls{0};
uint32_t FirstCallback(int32_t kind, void*)
{
    if (kind == kCorvantaCallbackKind_OnlineStateChanged)
        ++gFirstCalls;
    return 0;
}
uint32_t SecondCallback(int32_t kind, void*)
{
    if (kind == kCorvantaCallbackKind_OnlineStateChanged)
        ++gSecondCalls;
    return 0;
}

// PostNotification returns how many subscribers it reached, which tells the state at the agent
// apart from the calls that arrive at the callback. Registering over an existing callback reports
// success but changes nothing, so a host that wants another callback has to unregister first, as
// the second half does.
TEST_F(PluginInProcessTest, OneCallbackServesTheProcessUntilItIsUnregistered)
{
    EXPECT_EQ(UnregisterForNotifications(mFacade, nullptr), 0u) << "nothing registered yet";
    ASSERT_EQ(RegisterForNotifications(mFacade, FirstCallback), 0u);
    EXPECT_EQ(RegisterForNotifications(mFacade, SecondCallback), 0u) << "the first callback stays";
    ASSERT_EQ(mAgent.PostNotification("notification.online", nullptr), 1u);
    EXPECT_TRUE(EventuallyTrue([] { return gFirstCalls.load() == 1; }, 5000));
    // Checked only after the first callback was seen to run, so the notification has passed
    // through the library by then and the 0 is not merely an early look.
    EXPECT_EQ(gSecondCalls.load(), 0);

    EXPECT_EQ(UnregisterForNotifications(mFacade, nullptr), 0u);
    // The agent is told without waiting for its answer; what it may still
    // deliver meanwhile reaches no callback.
    EXPECT_TRUE(EventuallyTrue([this] { return mAgent.PostNotification("notification.online", nullptr) == 0u; }, 5000))
        << "no subscriber is left";
    ASSERT_EQ(RegisterForNotifications(mFacade, SecondCallback), 0u);
    ASSERT_EQ(mAgent.PostNotification("notification.online", nullptr), 1u);
    EXPECT_TRUE(EventuallyTrue([] { return gSecondCalls.load() == 1; }, 5000));
    // Still 1 from the first half: the callback that was unregistered has heard neither the probes
    // sent while nothing was registered nor the notification meant for its successor.
    EXPECT_EQ(gFirstCalls.load(), 1);
    EXPECT_EQ(UnregisterForNotifications(mFacade, nullptr), 0u);
}
std::atomic<int> gOnline{0};
std::atomic<int> gOffline{0};
std::atomic<int> gShutdowns{0};
// Counts one notification by its kind and, for the online state, by its payload, whose first byte
// is nonzero for online and zero for offline. An online-state call without a payload is counted as
// neither.
uint32_t CountOnlineStates(int32_t kind, void* payload)
{
    if (kind == kCorvantaCallbackKind_AgentShutdown)
        ++gShutdowns;
    if (kind == kCorvantaCallbackKind_OnlineStateChanged && payload != nullptr)
        ++(*static_cast<unsigned char*>(payload) != 0 ? gOnline : gOffline);
    return 0;
}

// The danger after a restart is a subscription made twice, once by the library itself and once by
// the host's new registration, which would deliver every notification double. The test looks for
// that at both ends: in the number of subscribers the agent reports and in the number of calls
// that reach the callback.
TEST_F(PluginInProcessTest, AfterTheAgentCameBackTheCallbackHearsEachNotificationOnce)
{
    ASSERT_EQ(RegisterForNotifications(mFacade, CountOnlineStates), 0u);
    ASSERT_EQ(mAgent.PostNotification("notification.online", nullptr), 1u);
    ASSERT_TRUE(EventuallyTrue([] { return gOnline.load() == 1; }, 5000));

    // The agent shuts down and another one starts; the host goes its way
    // back as after a relaunch and registers its callback again.
    // As the agent sends it: the vault is not being changed.
    GKVTree shutdown;
    shutdown.SetValueForKey(GValue(false), GAgentConstants::kStrNotificationDataKey_ChangingVault);
    // At least one, because only the arrival at the callback matters here. The later checks demand
    // exactly 1, since a second subscriber there would mean a doubled registration.
    ASSERT_GE(mAgent.PostNotification("notification.shutdown", &shutdown), 1u);
    // A host relaunches once it has heard of the shutdown.
    ASSERT_TRUE(EventuallyTrue([] { return gShutdowns.load() >= 1; }, 5000));
    mAgent.Stop();
    ASSERT_EQ(mAgent.Start(), 0u);
    // The same steps as at the host's first start, on the facade it already has: the application
    // instance is set up against the agent now running, and only then is the callback registered.
    ASSERT_EQ(InitAppInstance(mFacade, 4, 19), 0u);
    ASSERT_EQ(RegisterForNotifications(mFacade, CountOnlineStates), 0u);
    EXPECT_EQ(RegisterForNotifications(mFacade, CountOnlineStates), 0u) << "a second call changes nothing";
    EXPECT_EQ(mAgent.PostNotification("notification.online", nullptr), 1u) << "the new agent has its subscriber";
    // Notifications reach the callbacks in order on one thread: once the
    // second has arrived, every delivery of the first has.
    ASSERT_EQ(mAgent.PostNotification("notification.offline", nullptr), 1u);
    EXPECT_TRUE(EventuallyTrue([] { return gOffline.load() >= 1; }, 5000));
    // One from before the restart and one from after it. A registration left over from the old
    // agent beside the new one would make this 3.
    EXPECT_EQ(gOnline.load(), 2) << "each notification once";
    EXPECT_EQ(gOffline.load(), 1);

    EXPECT_EQ(UnregisterForNotifications(mFacade, nullptr), 0u);
    EXPECT_TRUE(EventuallyTrue([this] { return mAgent.PostNotification("notification.online", nullptr) == 0u; }, 5000))
        << "nothing of the old or the new registration is left";
}

std::string Text(CFStringRef text)
{
    // UTF-8 needs at most three bytes for one UTF-16 unit and four for a surrogate pair, so four
    // bytes for each unit and one for the null are enough for any text. The string returned ends
    // at the first null.
    std::vector<char> buffer(4 * static_cast<size_t>(CFStringGetLength(text)) + 1);
    EXPECT_TRUE(CFStringGetCString(text, buffer.data(), static_cast<CFIndex>(buffer.size()), kCFStringEncodingUTF8));
    return buffer.data();
}

// The query of a smart list names a library and a set by their ids, and the tree fetches their
// titles from the tables. The titles hold an ampersand, quotes and angle brackets, which have to
// arrive as XML entities or the text would not parse. Set 40 lies in library 11 and is expected
// nested inside it, both marked as selected.
TEST_F(PluginInProcessTest, PanelTreeReachesTheCallerWithItsEscapedTitles)
{
    Exec(
        "DELETE FROM FontFaceSet; DELETE FROM FontSet; DELETE FROM "
        "FontFaceWorkgroup; DELETE FROM FontWorkgroup;"
        "INSERT INTO FontWorkgroup (id, name, type, createdBy, creation_date, "
        "modifiedBy, modification_date) VALUES "
        "(11, 'Mine & Co', '3', '--', '', '--', '');"
        "INSERT INTO FontSet (id, workgroup_id, parentSet_id, name, lineage, "
        "type) VALUES "
        "(40, 11, NULL, 'R&D \"<draft>\"', '/', 1);");
    // The stored query is written by the SDK's own class, so the test does not have to spell out
    // the XML that GetPanelSmartListTree reads back.
    std::string query;
    ASSERT_EQ(GSmartListQuery({11}, {40}, {}).WriteToXMLString(query), 0u);
    std::string quoted;
    // A quote inside an SQL literal is written twice; any in the XML would otherwise end the
    // literal early and break the INSERT.
    for (char c : query)
        quoted += c == '\'' ? std::string("''") : std::string(1, c);
    Exec(
        "INSERT INTO FontSmartList (id, name, query_terms) VALUES (7, 'Panel', "
        "'" +
        quoted + "');");

    CFMutableStringRef tree = CFStringCreateMutable(nullptr, 0);
    CFStringAppendCString(tree, "left over", kCFStringEncodingUTF8);
    ASSERT_EQ(GetPanelSmartListTree(mFacade, 7, tree), 0u);
    // The text is appended to what the caller's string held.
    EXPECT_EQ(
        "left over<nodes>\n"
        "<children id=\"11\" title=\"Mine &amp; Co\" type=\"library\" "
        "selected=\"1\" enabled=\"true\">\n"
        "<children id=\"40\" title=\"R&amp;D &quot;&lt;draft&gt;&quot;\" "
        "type=\"static-set\" selected=\"1\" "
        "enabled=\"true\" />\n"
        "</children>\n"
        "</nodes>\n",
        Text(tree));
    CFRelease(tree);
}

TEST_F(PluginInProcessTest, LogFilesStayInsideTheLogFolder)
{
    GFileSystemSpec logFolder;
    ASSERT_EQ(GOrchidraConfig::OSGetLogDirectory(GOrchidraConfig::eVeridane, logFolder), 0u);
    const std::filesystem::path folder = logFolder.GetFullPath();
    // Names are resolved from the folder Font Plug-in Logs inside the log folder. One step up
    // lands in the log folder itself and is accepted, two steps up leave it and are refused. What
    // counts is where the path ends, not whether it contains two dots.
    const struct
    {
        const char* name;
        bool bStarted;
        const char* written;  // relative to the log folder
    } cases[] = {
        {"host.log", true, "Font Plug-in Logs/host.log"},
        {"../outside.log", true, "outside.log"},
        {"../../escape.log", false, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // BeginLogging returns 0 when the log was started. Log is called only in that case, and
        // the file is then looked for under the place the table gives.
        EXPECT_EQ(BeginLogging(mFacade, c.name) == 0, c.bStarted);
        if (c.bStarted)
        {
            Log(mFacade, "written");
            EXPECT_TRUE(std::filesystem::is_regular_file(folder / c.written));
        }
    }
    EXPECT_FALSE(std::filesystem::exists(folder.parent_path() / "escape.log"));
}
}  // namespace

namespace
{
// Libraries 5 and 6 alone, and what a face's rows refer to.
const char* const kTwoLibrariesSql =
    "DELETE FROM FontFaceWorkgroup; DELETE FROM FontWorkgroup;"
    "INSERT OR IGNORE INTO FontFoundry (id, value) VALUES (1, 'Foundry');"
    "INSERT OR IGNORE INTO FontClassification (id, value) VALUES (1, 'Sans');"
    "INSERT INTO FontWorkgroup (id, name, type) VALUES (5, 'Five', '1');"
    "INSERT INTO FontWorkgroup (id, name, type) VALUES (6, 'Six', '1');";
}  // namespace

// Pairs such as Per%Cent and PerXCent lie in the same libraries, so a name used as a pattern would
// find two faces where one is expected. The backslash and the quote are there for the same reason:
// each name has to be compared literally, whatever it would mean inside a statement.
TEST_F(PluginInProcessTest, NameLookupsFindEachNameAsGivenInTheLibrariesAsked)
{
    // Faces whose names hold what SQL text would treat specially, each in
    // library 5 or 6 (one in both).
    const struct
    {
        int id;
        const char* postscriptName;
        const char* family;
        std::vector<int> libraries;
    } faces[] = {
        {101, "Plain-Regular", "Plain", {5}},
        {102, "O'Brien-Bold", "O'Brien", {5}},
        {103, "Per%Cent", "Per%Cent Sans", {5, 6}},
        {104, "Under_Score", "Under_Score Serif", {6}},
        {105, "Back\\Slash", "Back\\Slash Mono", {5}},
        // What an unescaped wildcard of the names above would also match.
        {106, "PerXCent", "PerXCent Sans", {5, 6}},
        {107, "UnderXScore", "UnderXScore Serif", {6}},
    };
    std::string sql = kTwoLibrariesSql;
    // Turns a text into an SQL literal. Each quote is doubled and the search goes on two places
    // later, past both, or it would find the one it has just moved and never end. O'Brien becomes
    // 'O''Brien'.
    auto quoted = [](std::string text)
    {
        for (size_t at = 0; (at = text.find('\'', at)) != std::string::npos; at += 2)
            text.insert(at, "'");
        return "'" + text + "'";
    };
    for (const auto& face : faces)
    {
        const std::string id = std::to_string(face.id);
        sql += "INSERT INTO FontFamily (id, value) VALUES (" + id + ", " + quoted(face.family) +
               ");"
               "INSERT INTO FamilyGroup (id, foundry_id, family_id, scanned_name, font_type) VALUES (" +
               id + ", 1, " + id + ", " + quoted(face.family) +
               ", 'TrueType');"
               "INSERT INTO FontFace (id, scanned_foundry_id, scanned_classification_id, family_id, "
               "scanned_family_group_id, postscript_name, display_name, full_name, win_full_name, font_version, "
               "type, kerning_chk, glyphseal_chk, legacyGlyphSeal_chk, fontLocation, platform, system_font_kind) "
               "VALUES (" +
               id + ", 1, 1, " + id + ", " + id + ", " + quoted(face.postscriptName) +
               ", 'D', 'F', 'W', "
               "'1.0', 'TrueType', 0, " +
               id + ", 0, '2', '2', 0);";
        // One row for each library, so face 103 gets two and has to be found in 5 as well as in 6,
        // each time with a count of 1.
        for (int library : face.libraries)
            sql += "INSERT INTO FontFaceWorkgroup (FontFace_id, FontWorkgroup_id) VALUES (" + id + ", " +
                   std::to_string(library) + ");";
    }
    Exec(sql);

    // Every name twice, by both kinds, in both libraries: each finds its own
    // face where it lies and nothing elsewhere, whatever was asked before.
    for (int round = 0; round < 2; ++round)
        for (const uint32_t library : {5u, 6u})
            for (const auto& face : faces)
                for (const bool byFamily : {false, true})
                {
                    const char* name = byFamily ? face.family : face.postscriptName;
                    uint32_t ids[4] = {0, 0, 0, 0};
                    uint32_t count = 9;
                    const uint32_t libraries[] = {library};
                    const uint32_t result = byFamily
                                                ? GetFontsByFamilyName(mFacade, name, libraries, 1, ids, 4, &count)
                                                : GetFontsByPostscriptName(mFacade, name, libraries, 1, ids, 4, &count);
                    const bool inLibrary =
                        std::count(face.libraries.begin(), face.libraries.end(), static_cast<int>(library)) > 0;
                    EXPECT_EQ(result, 0u) << name;
                    // Stops the test at the first wrong count, since the id below is meaningful
                    // only when exactly one face was found. A face outside the library asked must
                    // give 0, even if the same name was found in the other library a moment ago.
                    ASSERT_EQ(count, inLibrary ? 1u : 0u) << name << " in library " << library;
                    if (inLibrary)
                    {
                        EXPECT_EQ(ids[0], static_cast<uint32_t>(face.id)) << name;
                    }
                }
    // A name no face has finds none, also right after one that matched.
    uint32_t ids[4] = {0, 0, 0, 0};
    uint32_t count = 9;
    const uint32_t five[] = {5};
    EXPECT_EQ(GetFontsByPostscriptName(mFacade, "Plain-Regular", five, 1, ids, 4, &count), 0u);
    EXPECT_EQ(count, 1u);
    // Plain-Regular2 begins with the name just found. A comparison by prefix, or the last answer
    // returned once more, would give 1 here.
    EXPECT_EQ(GetFontsByPostscriptName(mFacade, "Plain-Regular2", five, 1, ids, 4, &count), 0u);
    EXPECT_EQ(count, 0u);
}

// A look-up in several libraries finds a name in any of them, and nothing
// when none has it: the plug-ins ask a library and the system library
// together before asking each.
TEST_F(PluginInProcessTest, ANameLookupInSeveralLibrariesFindsItInAnyOfThem)
{
    std::string sql =
        "DELETE FROM FontFaceWorkgroup; DELETE FROM FontWorkgroup;"
        "INSERT OR IGNORE INTO FontFoundry (id, value) VALUES (1, 'Foundry');"
        "INSERT OR IGNORE INTO FontClassification (id, value) VALUES (1, 'Sans');"
        "INSERT INTO FontWorkgroup (id, name, type) VALUES (5, 'Five', '1');"
        "INSERT INTO FontWorkgroup (id, name, type) VALUES (6, 'Six', '1');"
        "INSERT INTO FontWorkgroup (id, name, type) VALUES (7, 'Seven', '1');";
    // The one name serves as PostScript name and as family, so the same cases can be asked by both
    // kinds. Library 7 exists but holds no face, which makes {5, 7} a list in which the name InSix
    // has to find nothing.
    const struct
    {
        int id;
        const char* name;
        int library;
    } faces[] = {{401, "InFive", 5}, {402, "InSix", 6}};
    for (const auto& face : faces)
    {
        const std::string id = std::to_string(face.id);
        sql += "INSERT INTO FontFamily (id, value) VALUES (" + id + ", '" + face.name +
               "');"
               "INSERT INTO FamilyGroup (id, foundry_id, family_id, scanned_name, font_type) VALUES (" +
               id + ", 1, " + id + ", '" + face.name +
               "', 'TrueType');"
               "INSERT INTO FontFace (id, scanned_foundry_id, scanned_classification_id, family_id, "
               "scanned_family_group_id, postscript_name, display_name, full_name, win_full_name, font_version, "
               "type, kerning_chk, glyphseal_chk, legacyGlyphSeal_chk, fontLocation, platform, system_font_kind) "
               "VALUES (" +
               id + ", 1, 1, " + id + ", " + id + ", '" + face.name + "', 'D', 'F', 'W', '1.0', 'TrueType', 0, " + id +
               ", 0, '2', '2', 0);"
               "INSERT INTO FontFaceWorkgroup (FontFace_id, FontWorkgroup_id) VALUES (" +
               id + ", " + std::to_string(face.library) + ");";
    }
    Exec(sql);
    const struct
    {
        const char* name;
        std::vector<uint32_t> libraries;
        std::vector<uint32_t> ids;
    } cases[] = {
        {"InFive", {5, 6}, {401}}, {"InSix", {5, 6}, {402}},  {"InSix", {6, 5}, {402}},
        {"InSix", {5, 7}, {}},     {"InFive", {7, 5}, {401}}, {"Nowhere", {5, 6, 7}, {}},
    };
    for (int round = 0; round < 2; ++round)
        for (const auto& c : cases)
            for (const bool byFamily : {false, true})
            {
                // The second round asks the same questions again, when answers from the first may
                // have been kept. Since InSix is asked in {5, 6} and in {5, 7}, an answer kept by
                // the name alone and not by the libraries would be wrong for one of them.
                uint32_t ids[4] = {0, 0, 0, 0};
                uint32_t count = 9;
                const uint32_t result = byFamily ? GetFontsByFamilyName(mFacade, c.name, c.libraries.data(),
                                                                        c.libraries.size(), ids, 4, &count)
                                                 : GetFontsByPostscriptName(mFacade, c.name, c.libraries.data(),
                                                                            c.libraries.size(), ids, 4, &count);
                EXPECT_EQ(result, 0u) << c.name;
                // The count is limited to the array before ids are read, so even an untouched 9
                // reads no further than four. It would then show as four zeros and fail the
                // comparison.
                EXPECT_EQ(std::vector<uint32_t>(ids, ids + std::min<uint32_t>(count, 4)), c.ids)
                    << c.name << " in " << c.libraries.size() << " libraries" << (byFamily ? ", by family" : "");
            }
}

namespace
{
// Faces of real fonts whose PostScript names are not their families (an
// optical size, a condensed cut, a display cut, a face of a collection), each
// in library 5 or 6.
struct SNamedFace
{
    int id;
    const char* postscriptName;
    const char* family;
    int library;
};
// Face 501 has to stay in the list because Touch writes to it. EB Garamond has three faces, two in
// library 5 and one in 6, and tests count on these numbers and on the order of the entries.
const std::vector<SNamedFace> kRealNamedFaces = {
    {501, "EBGaramond12-Regular", "EB Garamond", 5},    {502, "EBGaramond12-Italic", "EB Garamond", 5},
    {503, "EBGaramond08-Regular", "EB Garamond", 6},    {504, "LMRoman10-Regular", "Latin Modern Roman", 5},
    {505, "LMRoman10-Bold", "Latin Modern Roman", 6},   {506, "TeXGyreHerosCondensed-Bold", "TeX Gyre Heros Cn", 5},
    {507, "InterDisplay-Regular", "Inter Display", 6},  {508, "Inter-Regular", "Inter", 5},
    {509, "NotoSansCJKjp-Regular", "Noto Sans CJK JP", 5}, {510, "NotoSansCJKkr-Regular", "Noto Sans CJK KR", 5},
};

// The two libraries and those faces, one family row per family as the
// scanner makes them; families gets each family once, in the faces' order.
std::string NamedFacesSql(const std::vector<SNamedFace>& faces, std::vector<std::string>& families)
{
    std::string sql = kTwoLibrariesSql;
    for (const auto& face : faces)
    {
        const std::string id = std::to_string(face.id);
        const auto known = std::find(families.begin(), families.end(), face.family);
        // For a new family the search ends at families.end(), so the difference is the current
        // size and gives the next free id: EB Garamond gets 600, Latin Modern Roman 601. It has to
        // be worked out before the push_back, which may invalidate the iterator. The vector should
        // come in empty, because a family already in it gets no rows.
        const std::string familyID = std::to_string(600 + (known - families.begin()));
        if (known == families.end())
        {
            families.push_back(face.family);
            sql += "INSERT INTO FontFamily (id, value) VALUES (" + familyID + ", '" + face.family +
                   "');"
                   "INSERT INTO FamilyGroup (id, foundry_id, family_id, scanned_name, font_type) VALUES (" +
                   familyID + ", 1, " + familyID + ", '" + face.family + "', 'TrueType');";
        }
        sql += "INSERT INTO FontFace (id, scanned_foundry_id, scanned_classification_id, family_id, "
               "scanned_family_group_id, postscript_name, display_name, full_name, win_full_name, font_version, "
               "type, kerning_chk, glyphseal_chk, legacyGlyphSeal_chk, fontLocation, platform, system_font_kind) "
               "VALUES (" +
               id + ", 1, 1, " + familyID + ", " + familyID + ", '" + face.postscriptName +
               "', 'D', 'F', 'W', '1.0', 'TrueType', 0, " + id +
               ", 0, '2', '2', 0);"
               "INSERT INTO FontFaceWorkgroup (FontFace_id, FontWorkgroup_id) VALUES (" +
               id + ", " + std::to_string(face.library) + ");";
    }
    return sql;
}
}  // namespace

// Many names looked up in one call find, name by name, exactly what the
// one-name look-ups find: the names of real faces whose PostScript names are
// not their families (an optical size, a condensed cut, a display cut, a
// face of a collection), asked by both kinds, in one library, in several and
// in all, with repeats, odd case, wildcards and more fonts than the room.
TEST_F(PluginInProcessTest, ManyNamesLookedUpTogetherFindWhatEachFindsAlone)
{
    const auto& faces = kRealNamedFaces;
    std::vector<std::string> families;
    // The call also fills families, so it has to run before the names are collected. The names
    // hold pointers into those strings, and the vector must not change after that.
    Exec(NamedFacesSql(faces, families));

    std::vector<const char*> names;
    for (const auto& face : faces)
        names.push_back(face.postscriptName);
    for (const std::string& family : families)
        names.push_back(family.c_str());
    // Beside other spellings of real names the list has two with wildcards, one with a trailing
    // space, an empty one and two repeats. None has an expected result of its own; each has to
    // give the same as the one-name look-up gives for it.
    for (const char* odd : {"ebgaramond12-regular", "eb garamond", "EB Garamond", "EBGaramond", "EB%", "Inter_",
                            "TeX Gyre Heros Cn ", "", "Nowhere-Regular", "Latin Modern Roman"})
        names.push_back(odd);
    const uint32_t five[] = {5};
    const uint32_t both[] = {6, 5};
    const uint32_t all[] = {0};
    const struct
    {
        const char* label;
        const uint32_t* libraries;
        unsigned long count;
    } scopes[] = {{"library 5", five, 1}, {"libraries 6 and 5", both, 2}, {"all libraries", all, 1}};
    // Room for two: "EB Garamond" has three faces in all.
    const uint32_t room = 2;
    for (int round = 0; round < 2; ++round)
        for (const auto& scope : scopes)
            for (const bool byFamily : {false, true})
            {
                // The caller provides room ids for each name, and those of name i start at i *
                // room whatever the others found. With room for two, the ids of the fourth name
                // are at 6 and 7.
                std::vector<uint32_t> together(names.size() * room, 0);
                std::vector<uint32_t> counts(names.size(), 99);
                // The first round reads each answer afresh, the many names
                // together and then each alone; the second finds them kept.
                if (round == 0)
                    Touch();
                // The call succeeds as a whole even if one name has more fonts than fit, which the
                // one-name functions may report as an error. Here the count is the only sign: EB
                // Garamond in all libraries gives 3 with two ids written.
                ASSERT_EQ(GetFontsByNames(mFacade, byFamily, names.size(), names.data(), scope.libraries,
                                          scope.count, together.data(), room, counts.data()),
                          0u)
                    << scope.label;
                if (round == 0)
                    Touch();
                for (size_t i = 0; i < names.size(); ++i)
                {
                    uint32_t alone[room] = {0, 0};
                    uint32_t count = 99;
                    const uint32_t result =
                        byFamily ? GetFontsByFamilyName(mFacade, names[i], scope.libraries, scope.count, alone,
                                                        room, &count)
                                 : GetFontsByPostscriptName(mFacade, names[i], scope.libraries, scope.count, alone,
                                                            room, &count);
                    EXPECT_TRUE(result == 0u || count > room) << names[i];
                    ASSERT_EQ(counts[i], count) << "'" << names[i] << "' in " << scope.label
                                                << (byFamily ? ", by family" : "");
                    // Only the ids actually written are compared, in their order and not merely as
                    // a set, because with too little room the order decides which fonts the caller
                    // gets to see.
                    EXPECT_EQ(std::vector<uint32_t>(together.begin() + i * room,
                                                    together.begin() + i * room + std::min(count, room)),
                              std::vector<uint32_t>(alone, alone + std::min(count, room)))
                        << "'" << names[i] << "' in " << scope.label << (byFamily ? ", by family" : "");
                }
            }
    // The look-up is not one that finds nothing: the families find their
    // faces, the overfull one reports all three.
    std::vector<uint32_t> together(names.size() * room, 0);
    std::vector<uint32_t> counts(names.size(), 99);
    ASSERT_EQ(GetFontsByNames(mFacade, true, names.size(), names.data(), all, 1, together.data(), room, counts.data()),
              0u);
    // The families follow the ten PostScript names, so names[10] is EB Garamond and names[12] is
    // TeX Gyre Heros Cn. With room for two, the ids of the latter start at index 24.
    const size_t garamond = std::size(faces);
    EXPECT_EQ(counts[garamond], 3u);
    EXPECT_EQ(counts[garamond + 2], 1u);  // TeX Gyre Heros Cn
    EXPECT_EQ(together[(garamond + 2) * room], 506u);
}

// Names looked up in several lists of libraries in one call find, list by
// list, exactly what the one-name look-ups find in that list, read afresh:
// a face in both libraries, one PostScript name on faces of both, a family
// with faces in both, lists of one library, of both in either order, of
// all, and a list repeated.
TEST_F(PluginInProcessTest, NamesLookedUpInSeveralListsAtOnceFindWhatEachListFinds)
{
    std::vector<SNamedFace> faces = kRealNamedFaces;
    // A second face with the PostScript name of 501, but in library 6. Together with 512 and the
    // extra row that puts 503 into library 5 as well, this gives names that find two faces in both
    // libraries and a face that must not be counted twice.
    faces.push_back({511, "EBGaramond12-Regular", "EB Garamond", 6});
    faces.push_back({512, "LMRoman10-Regular", "Latin Modern Roman", 6});
    std::vector<std::string> families;
    Exec(NamedFacesSql(faces, families) +
         "INSERT INTO FontFaceWorkgroup (FontFace_id, FontWorkgroup_id) VALUES (503, 5);");
    std::vector<const char*> names;
    for (const auto& face : faces)
        names.push_back(face.postscriptName);
    for (const std::string& family : families)
        names.push_back(family.c_str());
    for (const char* odd : {"eb garamond", "EBGaramond", "EB%", "", "Nowhere-Regular"})
        names.push_back(odd);
    const std::vector<std::vector<std::vector<uint32_t>>> calls = {
        {{5}, {6}}, {{6, 5}, {5}}, {{5, 6}, {6}, {6, 5}}, {{0}}, {{0}, {5}}, {{6}, {6}},
    };
    // Room for all four faces of "EB Garamond", so that their whole order
    // is compared.
    const uint32_t room = 4;
    for (const bool byFamily : {false, true})
        for (const auto& lists : calls)
        {
            // The lists are passed flattened, as their lengths and then all their ids in a row:
            // {{6, 5}, {5}} becomes the lengths 2, 1 and the libraries 6, 5, 5. The lengths have
            // to add up to the number of ids.
            std::vector<unsigned long> lengths;
            std::vector<uint32_t> libraries;
            for (const auto& list : lists)
            {
                lengths.push_back(list.size());
                libraries.insert(libraries.end(), list.begin(), list.end());
            }
            std::vector<uint32_t> together(lists.size() * names.size() * room, 0);
            std::vector<uint32_t> counts(lists.size() * names.size(), 99);
            Touch();
            ASSERT_EQ(GetFontsByNamesInLists(mFacade, byFamily, names.size(), names.data(), lists.size(),
                                             lengths.data(), libraries.data(), together.data(), room, counts.data()),
                      0u);
            size_t several = 0;
            for (size_t list = 0; list < lists.size(); ++list)
                for (size_t i = 0; i < names.size(); ++i)
                {
                    // Results are ordered by list first and by name within a list. There are 24
                    // names, so the first name of the second list has slot 24, and its ids start
                    // at 96 with room for four.
                    const size_t slot = list * names.size() + i;
                    const std::string label = "'" + std::string(names[i]) + "' in list " + std::to_string(list) +
                                              " of " + std::to_string(lists.size()) + (byFamily ? ", by family" : "");
                    uint32_t count = 0;
                    // FoundAlone makes a change to the database before it looks, so the reference
                    // is read anew and is not the answer the call under test may have kept.
                    const std::vector<uint32_t> alone = FoundAlone(byFamily, names[i], lists[list], room, count);
                    ASSERT_EQ(counts[slot], count) << label;
                    EXPECT_EQ(std::vector<uint32_t>(together.begin() + slot * room,
                                                    together.begin() + slot * room + alone.size()),
                              alone)
                        << label;
                    several += count > 1 ? 1 : 0;
                }
            if (byFamily)
            {
                // Guards against a comparison that holds only because little is found: for
                // families there must be at least as many answers with more than one face as there
                // are lists.
                EXPECT_GE(several, lists.size());
            }
        }
    // The names, none of them answered yet, are looked up in one statement
    // for all the lists (not one a name, which would answer the same), with
    // one part for a list given twice.
    std::vector<const char*> named;
    // Drops the empty name, whose first character is the terminating null, so that the statement
    // counted below is made for real names alone.
    std::copy_if(names.begin(), names.end(), std::back_inserter(named), [](const char* name) { return *name; });
    const unsigned long two[] = {1, 1};
    for (const bool byFamily : {false, true})
        for (const auto& [libraries, parts] : {std::pair{std::array<uint32_t, 2>{5, 6}, 2u}, {{6, 6}, 1u}})
        {
            std::vector<uint32_t> ids(2 * named.size() * room, 0);
            std::vector<uint32_t> counts(2 * named.size(), 99);
            // Without a change just before, answers kept from the loop above could be used and no
            // statement would be logged at all. The capture starts only after it and needs the
            // debug level to see the statements.
            Touch();
            GSharedLogCapture capture;
            capture.SetLevel("Database", GLogger::kLoggingLevel_Debug);
            ASSERT_EQ(GetFontsByNamesInLists(mFacade, byFamily, named.size(), named.data(), 2, two,
                                             libraries.data(), ids.data(), room, counts.data()),
                      0u);
            EXPECT_EQ(capture.CountContaining("AS FontFace__id"), 1u) << capture.All();
            const std::string all = capture.All();
            // The log text is searched for the alias that stands once in each part of the
            // statement, going on one character after each match. The lists {5} and {6} need two
            // parts, {6} given twice only one, although both copies must still be answered.
            size_t arms = 0;
            for (size_t at = all.find(" AS batch_scope"); at != std::string::npos;
                 at = all.find(" AS batch_scope", at + 1))
                ++arms;
            EXPECT_EQ(arms, parts) << all;
        }

    // The answers compared are not all short: "EB Garamond" has all four
    // faces in both libraries together, either way round, and the face in
    // both libraries is found in each.
    const char* const garamond[] = {"EB Garamond", "EBGaramond08-Regular", "EBGaramond12-Regular"};
    // Describes four lists over the six ids below: {5, 6}, {6, 5}, {5} and {6}. The same libraries
    // in either order come first, then each library alone.
    const unsigned long lengths[] = {2, 2, 1, 1};
    const uint32_t libraries[] = {5, 6, 6, 5, 5, 6};
    std::vector<uint32_t> ids(4 * 3 * room, 0);
    std::vector<uint32_t> counts(4 * 3, 99);
    for (const bool byFamily : {true, false})
    {
        Touch();
        // By family only the first name is passed, so the slot is the number of the list. By
        // PostScript name all three are passed and the slot is list * 3 + name, which is why the
        // two branches below index differently.
        ASSERT_EQ(GetFontsByNamesInLists(mFacade, byFamily, byFamily ? 1 : 3, garamond, 4, lengths, libraries,
                                         ids.data(), room, counts.data()),
                  0u);
        if (byFamily)
        {
            for (size_t list = 0; list < 2; ++list)
            {
                std::vector<uint32_t> found(ids.begin() + list * room, ids.begin() + list * room + 4);
                std::sort(found.begin(), found.end());
                EXPECT_EQ(counts[list], 4u) << "list " << list;
                EXPECT_EQ(found, (std::vector<uint32_t>{501, 502, 503, 511})) << "list " << list;
            }
            continue;
        }
        // In threes, one group for each list. EB Garamond is no PostScript name and finds nothing.
        // Face 503 lies in both libraries but counts as 1. EBGaramond12-Regular belongs to 501 in
        // library 5 and to 511 in library 6, so the first two lists find 2 and the single ones 1.
        EXPECT_EQ(counts, (std::vector<uint32_t>{0, 1, 2, 0, 1, 2, 0, 1, 1, 0, 1, 1}));
        for (size_t list = 0; list < 4; ++list)
            EXPECT_EQ(ids[(list * 3 + 1) * room], 503u) << "list " << list;
        EXPECT_EQ(ids[(2 * 3 + 2) * room], 501u);
        EXPECT_EQ(ids[(3 * 3 + 2) * room], 511u);
    }
}

// More lists than one statement may join (SQLite's bound on a compound's
// arms) are still answered, each list as it is alone.
TEST_F(PluginInProcessTest, NamesLookedUpInManyListsAtOnceFindWhatEachListFinds)
{
    std::vector<SNamedFace> faces = kRealNamedFaces;
    faces.push_back({511, "EBGaramond12-Regular", "EB Garamond", 6});
    std::vector<std::string> families;
    Exec(NamedFacesSql(faces, families));
    const char* const names[] = {"EB Garamond", "Latin Modern Roman", "Inter Display"};
    const std::vector<std::vector<uint32_t>> distinct = {{5}, {6}, {6, 5}, {0}};
    const uint32_t room = 4;
    // Filled list by list and, within a list, name by name, so the entry for name i of distinct
    // list d is d * 3 + i. The comparison at the end computes its index in the same way.
    std::vector<std::vector<uint32_t>> expected;
    std::vector<uint32_t> expectedCounts;
    for (const auto& list : distinct)
        for (const char* name : names)
        {
            uint32_t count = 0;
            expected.push_back(FoundAlone(true, name, list, room, count));
            expectedCounts.push_back(count);
        }
    const size_t listCount = 601;
    std::vector<unsigned long> lengths;
    std::vector<uint32_t> libraries;
    for (size_t list = 0; list < listCount; ++list)
    {
        // The four lists are repeated in turn, so their lengths keep changing between one and two
        // ids. A mistake in stepping through the flattened ids would shift every list that
        // follows, and the last list, number 600, is {5} again.
        const auto& ids = distinct[list % distinct.size()];
        lengths.push_back(ids.size());
        libraries.insert(libraries.end(), ids.begin(), ids.end());
    }
    const size_t nameCount = std::size(names);
    std::vector<uint32_t> ids(listCount * nameCount * room, 0);
    std::vector<uint32_t> counts(listCount * nameCount, 99);
    Touch();
    ASSERT_EQ(GetFontsByNamesInLists(mFacade, true, nameCount, names, listCount, lengths.data(), libraries.data(),
                                     ids.data(), room, counts.data()),
              0u);
    for (size_t list = 0; list < listCount; ++list)
        for (size_t i = 0; i < nameCount; ++i)
        {
            const size_t slot = list * nameCount + i;
            // Maps a result back to the list it repeats: list 5 is the second distinct one, so its
            // third name is compared with entry 1 * 3 + 2, which is 5.
            const size_t reference = (list % distinct.size()) * nameCount + i;
            ASSERT_EQ(counts[slot], expectedCounts[reference]) << names[i] << " in list " << list;
            EXPECT_EQ(std::vector<uint32_t>(ids.begin() + slot * room,
                                            ids.begin() + slot * room + expected[reference].size()),
                      expected[reference])
                << names[i] << " in list " << list;
        }
    EXPECT_EQ(expectedCounts[0], 2u);  // "EB Garamond" in library 5
}

// A thread of the host's that runs the calls given it, one at a time, with
// its thread instance (and so its own database connection) throughout.
class SCallingThread
{
public:
    explicit SCallingThread(CorvantaPluginFacadeRef facade) : mFacade(facade), mThread([this] { Loop(); })
    {
        // The thread instance is set up on the thread itself, since it belongs to the thread that
        // makes the call. The constructor returns only when this is done, so the first Run already
        // finds it in place.
        Run([this] { EXPECT_EQ(InitThreadInstance(mFacade), 0u); });
    }
    // The thread instance has to be given back by its own thread, so this is run as one last call
    // before the loop is told to end. Setting the flag under the lock keeps the loop from missing
    // it between its check and its wait, and the join makes sure that the thread uses no member
    // any more.
    ~SCallingThread()
    {
        Run([this] { (void)DestroyThreadInstance(mFacade); });
        {
            std::lock_guard<std::mutex> guard(mLock);
            mDone = true;
        }
        mWake.notify_all();
        mThread.join();
    }
    // Runs call on the thread and waits for it.
    void Run(std::function<void()> call)
    {
        // An empty mCall is the sign that the work is done: the loop clears it after the call. The
        // wait gives up the lock, which lets the thread take the call. Only one caller at a time
        // is expected, because a second would overwrite a call still pending.
        std::unique_lock<std::mutex> guard(mLock);
        mCall = std::move(call);
        mWake.notify_all();
        mWake.wait(guard, [this] { return !mCall; });
    }

private:
    void Loop()
    {
        std::unique_lock<std::mutex> guard(mLock);
        for (;;)
        {
            // Both sides wait on the same condition variable for different things, so each checks
            // its own predicate and notify_all is used throughout. A call still pending is run
            // even when the end was requested; the loop leaves only when there is nothing left to
            // do.
            mWake.wait(guard, [this] { return mDone || mCall; });
            if (!mCall)
                return;
            // The call runs with the lock held, so it must not use Run of the same object, which
            // would wait for that lock forever.
            mCall();
            mCall = nullptr;
            mWake.notify_all();
        }
    }

    CorvantaPluginFacadeRef mFacade;
    std::mutex mLock;
    std::condition_variable mWake;
    std::function<void()> mCall;
    bool mDone = false;
    // Declared last because the thread starts during construction and at once uses the lock, the
    // condition variable, the call and the flag, which all have to exist by then.
    std::thread mThread;
};

// Look-ups from two threads, taking turns, each through its own connection:
// every change, by another connection or by either thread's own, is in the
// next answer on both, whichever thread asked last.
TEST_F(PluginInProcessTest, NameLookupsFromThreadsTakingTurnsFollowEveryChange)
{
    MakeLibraryFiveWithOneFace(301, "Turns");
    SCallingThread other(mFacade);
    auto found = [this](uint32_t library, bool byFamily) { return FindsTheFace(301, "Turns", library, byFamily); };
    // Asks sixteen times: four turns, alternating between the test's thread and the other one,
    // each for library 5 and for all libraries, by name and by family. Each thread thus answers
    // twice, the second time after the other thread had its turn. The start value -2 is no answer
    // of FindsTheFace and shows a call that never ran.
    auto expectOnBoth = [&](int expected, const char* after)
    {
        for (int turn = 0; turn < 4; ++turn)
            for (const uint32_t library : {5u, 0u})
                for (const bool byFamily : {false, true})
                {
                    int answer = -2;
                    if (turn % 2 == 0)
                        answer = found(library, byFamily);
                    else
                        other.Run([&] { answer = found(library, byFamily); });
                    EXPECT_EQ(answer, expected) << after << (turn % 2 == 0 ? ", this thread" : ", the other thread")
                                                << ", library " << library << (byFamily ? ", by family" : "");
                }
    };
    // A thread's own connection, for its own changes.
    auto ownChange = [](const char* sql)
    {
        // The connection is asked for on the thread that runs the lambda, so the same code changes
        // the database through the other thread's connection when it is passed to other.Run.
        boost::shared_ptr<GSqliteDatabase> own;
        ASSERT_EQ(GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(own, true, false), 0u);
        ASSERT_EQ(own->ExecNonQuery(sql), 0u);
    };
    expectOnBoth(1, "at first");
    Exec("DELETE FROM FontFaceWorkgroup WHERE FontFace_id = 301;");
    expectOnBoth(0, "removed by another connection");
    Exec("INSERT INTO FontFaceWorkgroup (FontFace_id, FontWorkgroup_id) VALUES (301, 5);");
    expectOnBoth(1, "put back by another connection");
    // Only the PostScript name changes. The look-ups after it therefore ask by name alone, as the
    // family would still find the face and the common check would fail.
    other.Run([&] { ownChange("UPDATE FontFace SET postscript_name = 'Moved' WHERE id = 301;"); });
    for (const uint32_t library : {5u, 0u})
    {
        EXPECT_EQ(found(library, false), 0) << "renamed by the other thread, library " << library;
        int answer = -2;
        other.Run([&] { answer = found(library, false); });
        EXPECT_EQ(answer, 0) << "renamed by the other thread's own connection, library " << library;
    }
    ownChange("UPDATE FontFace SET postscript_name = 'Turns-Regular' WHERE id = 301;");
    expectOnBoth(1, "named again by this thread's own connection");
}

// A host runs each client call on a thread of its pool that ends with the
// call, without DestroyThreadInstance: the next thread's look-ups go on on
// the connection the last one opened (no open, no schema read again) and
// still see what changed in between.
TEST_F(PluginInProcessTest, AnEndedHostThreadLeavesItsConnectionToTheNext)
{
    MakeLibraryFiveWithOneFace(401, "Pooled");
    // Runs one client call on a thread that ends with it. The connection is handed out as a weak
    // pointer, so the test does not keep it open itself: if it can still be locked after the join,
    // something in the library holds it. An assertion that fails inside leaves only the lambda,
    // and the pointer then stays empty.
    auto callOnce = [&](int expected, boost::weak_ptr<GSqliteDatabase>& used)
    {
        std::thread call(
            [&]
            {
                ASSERT_EQ(InitThreadInstance(mFacade), 0u);
                EXPECT_EQ(FindsTheFace(401, "Pooled", 5, false), expected);
                EXPECT_EQ(FindsTheFace(401, "Pooled", 5, true), expected);
                boost::shared_ptr<GSqliteDatabase> db;
                ASSERT_EQ(GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db, true, false), 0u);
                used = db;
            });
        call.join();
    };
    boost::weak_ptr<GSqliteDatabase> first;
    callOnce(1, first);
    ASSERT_FALSE(first.expired()) << "the ended thread's connection was closed";
    // The change lies between the two threads, so the second has to reuse the connection and yet
    // answer 0. An answer carried over together with the connection would still say 1.
    Exec("DELETE FROM FontFaceWorkgroup WHERE FontFace_id = 401;");
    boost::weak_ptr<GSqliteDatabase> second;
    callOnce(0, second);
    // Comparing the locked pointers shows that it is the same object. Comparing bare addresses
    // would not do, since a new connection could be given the address of a closed one.
    EXPECT_EQ(second.lock(), first.lock());
}

// Answers are kept between look-ups: each change of the database, by the
// agent's connection or the caller's own, is in the next answer, asked for
// one library or for all.
TEST_F(PluginInProcessTest, NameLookupsFollowEveryChangeOfTheDatabase)
{
    MakeLibraryFiveWithOneFace(201, "Kept");
    auto found = [this](uint32_t library, bool byFamily) { return FindsTheFace(201, "Kept", library, byFamily); };
    // Each question is asked twice in a row, so the second can be answered from what the first
    // left behind. Both must agree with the database as it is after the last change.
    auto expectEverywhere = [&](int expected, const char* after)
    {
        for (const uint32_t library : {5u, 0u})
            for (const bool byFamily : {false, true})
                for (int time = 0; time < 2; ++time)
                    EXPECT_EQ(found(library, byFamily), expected)
                        << after << ", library " << library << (byFamily ? ", by family" : ", by name");
    };
    expectEverywhere(1, "at first");

    Exec("DELETE FROM FontFaceWorkgroup WHERE FontFace_id = 201;");
    expectEverywhere(0, "removed by another connection");
    Exec("INSERT INTO FontFaceWorkgroup (FontFace_id, FontWorkgroup_id) VALUES (201, 5);");
    expectEverywhere(1, "put back by another connection");

    // This is the connection the look-ups of this thread go through. A connection's own writes
    // have to be noticed too; watching only for changes made by others, as with Exec, would miss
    // the two renames below.
    boost::shared_ptr<GSqliteDatabase> own;
    ASSERT_EQ(GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(own, true, false), 0u);
    ASSERT_EQ(own->ExecNonQuery("UPDATE FontFace SET postscript_name = 'Renamed' WHERE id = 201;"), 0u);
    for (const uint32_t library : {5u, 0u})
        EXPECT_EQ(found(library, false), 0) << "renamed through the caller's connection, library " << library;
    ASSERT_EQ(own->ExecNonQuery("UPDATE FontFace SET postscript_name = 'Kept-Regular' WHERE id = 201;"), 0u);
    expectEverywhere(1, "named again through the caller's connection");

    // A kept answer still says when the caller's array is too short.
    const uint32_t five[] = {5};
    uint32_t none[1] = {0};
    uint32_t count = 9;
    // With a capacity of 0 the call fails but still sets the count to 1, so a caller can learn the
    // size it needs and ask again. The answer was kept with its full number, not with the number
    // that fitted an earlier array.
    EXPECT_EQ(GetFontsByPostscriptName(mFacade, "Kept-Regular", five, 1, none, 0, &count),
              CoreErrorCodes::kIndexOutOfRange);
    EXPECT_EQ(count, 1u);
}

// A family look-up also finds the faces whose fonts give the name as another
// family name, as fontconfig lists them, alone and together with other
// names; a name kept for a face the library no longer holds, or for another
// version of its PostScript name, finds nothing; a file beside the database
// that cannot be read leaves the look-ups to the families.
TEST_F(PluginInProcessTest, FamilyLookupsAlsoFindFacesByTheOtherFamilyNamesTheirFontsGive)
{
    const struct
    {
        int id;
        // Faces 301 and 302 share a family, which is why the family rows are inserted with OR
        // IGNORE: the second face finds them present and only its own row is added.
        int familyID;
        const char* postscriptName;
        const char* family;
    } faces[] = {
        {301, 301, "LMMonoLt10-Regular", "Latin Modern Mono Light"},
        {302, 301, "LMMonoLt10-Bold", "Latin Modern Mono Light"},
        {303, 303, "Older-Regular", "Older Sans"},
        {304, 304, "Shared-Regular", "Shared Name"},
        // The face Touch writes to, so that each look-up reads afresh.
        {501, 501, "Touched-Regular", "Touched"},
    };
    std::string sql = kTwoLibrariesSql;
    for (const auto& face : faces)
    {
        const std::string id = std::to_string(face.id);
        const std::string family = std::to_string(face.familyID);
        sql += std::string("INSERT OR IGNORE INTO FontFamily (id, value) VALUES (") + family + ", '" + face.family +
               "');"
               "INSERT OR IGNORE INTO FamilyGroup (id, foundry_id, family_id, scanned_name, font_type) VALUES (" +
               family + ", 1, " + family + ", '" + face.family +
               "', 'TrueType');"
               "INSERT INTO FontFace (id, scanned_foundry_id, scanned_classification_id, family_id, "
               "scanned_family_group_id, postscript_name, display_name, full_name, win_full_name, font_version, "
               "type, kerning_chk, glyphseal_chk, legacyGlyphSeal_chk, fontLocation, platform, system_font_kind) "
               "VALUES (" +
               id + ", 1, 1, " + family + ", " + family + ", '" + face.postscriptName +
               "', 'D', 'F', 'W', '1.0', 'TrueType', 0, " + id +
               ", 0, '2', '2', 0);"
               "INSERT INTO FontFaceWorkgroup (FontFace_id, FontWorkgroup_id) VALUES (" +
               id + ", 5);";
    }
    Exec(sql);
    // Builds the record of one font as it would be scanned. The glyph seal is what tells versions
    // of one PostScript name apart: the faces above are stored with their id as seal, so
    // Older-Regular with 303 matches its face and with 398 does not.
    const auto named = [](const char* postscriptName, TUInt32 glyphSeal, std::vector<std::string> others)
    {
        SFontMetaData face;
        face.strPostScriptName = postscriptName;
        face.nGlyphSeal = glyphSeal;
        face.vOtherFamilyNames = std::move(others);
        return face;
    };
    const std::vector<SFontMetaData> recorded = {
        named("LMMonoLt10-Regular", 301, {"LM Mono Light 10"}), named("LMMonoLt10-Bold", 302, {"LM Mono Light 10"}),
        // Gone from the library; the same PostScript name in another version.
        named("Gone-Regular", 399, {"LM Mono Light 10"}), named("Older-Regular", 398, {"LM Mono Light 10"}),
        // A family of another face too.
        named("Older-Regular", 303, {"Shared Name"})};
    std::vector<const SFontMetaData*> pointers;
    // The pointers refer to elements of recorded, which is const and so cannot move them before
    // Record has read them.
    for (const SFontMetaData& face : recorded)
        pointers.push_back(&face);
    ASSERT_EQ(GOtherFamilyNames::Record(mDatabase, pointers), 0u);

    const struct
    {
        // Shared Name is expected to find two faces by different ways: 304 through its family and
        // 303 through the other name recorded for it. LM Mono Light 10 finds only 301 and 302
        // although four faces were recorded with it, because the other two have no matching face
        // in the library.
        const char* name;
        uint32_t library;
        std::vector<uint32_t> expected;
    } kCases[] = {
        // The legacy name, in any case; not in a library without the faces.
        {"LM Mono Light 10", 5, {301, 302}},
        {"lm mono light 10", 5, {301, 302}},
        {"LM Mono Light 10", 6, {}},
        // The family itself; a family and another face's legacy name; a
        // name only a part of one.
        {"Latin Modern Mono Light", 5, {301, 302}},
        {"Shared Name", 5, {303, 304}},
        {"LM Mono Light", 5, {}},
    };
    // The order of the ids is not compared here, only which faces are found, so they are sorted
    // before the comparison.
    const auto sorted = [](std::vector<uint32_t> ids)
    {
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    for (const auto& c : kCases)
    {
        uint32_t count = 0;
        EXPECT_EQ(sorted(FoundAlone(true, c.name, {c.library}, 8, count)), c.expected)
            << c.name << " in library " << c.library;
    }
    std::vector<const char*> names;
    for (const auto& c : kCases)
        if (c.library == 5)
            names.push_back(c.name);
    const unsigned long lengths[] = {1};
    const uint32_t five[] = {5};
    std::vector<uint32_t> together(names.size() * 8, 0);
    std::vector<uint32_t> counts(names.size(), 99);
    Touch();
    ASSERT_EQ(GetFontsByNamesInLists(mFacade, true, names.size(), names.data(), 1, lengths, five, together.data(), 8,
                                     counts.data()),
              0u);
    // Two counters are needed because the case for library 6 was left out of the call: i runs over
    // the cases and at over the names passed. The case with index 3 is therefore answered at
    // position 2, with its ids from 16 on.
    for (size_t i = 0, at = 0; i < std::size(kCases); ++i)
    {
        if (kCases[i].library != 5)
            continue;
        const std::vector<uint32_t> found(together.begin() + at * 8, together.begin() + at * 8 + counts[at]);
        EXPECT_EQ(sorted(found), kCases[i].expected) << kCases[i].name << ", looked up together";
        ++at;
    }

    // A name given to more faces than a family has finds none of them.
    std::vector<SFontMetaData> crowd;
    // Runs to the limit inclusive, which makes one face more than a name may have. The name
    // Crowded is then missing from the result altogether and is not cut to the limit, while the
    // name with a single face shows that the record was otherwise taken.
    for (size_t i = 0; i <= GOtherFamilyNames::kMaxFacesOfName; ++i)
        crowd.push_back(named(("Crowd" + std::to_string(i)).c_str(), 1, {"Crowded"}));
    crowd.push_back(named("LMMonoLt10-Regular", 301, {"Crowded But One"}));
    pointers.clear();
    for (const SFontMetaData& face : crowd)
        pointers.push_back(&face);
    ASSERT_EQ(GOtherFamilyNames::Record(mDatabase, pointers), 0u);
    std::map<std::string, std::vector<GOtherFamilyNames::SFace>> found;
    ASSERT_EQ(GOtherFamilyNames::FacesNamed(mDatabase, {"Crowded", "Crowded But One"}, found), 0u);
    EXPECT_EQ(found.count("Crowded"), 0u);
    EXPECT_EQ(found.count("Crowded But One"), 1u);

    // A file that is no database: the families still answer.
    const std::string beside = GOtherFamilyNames::PathBeside(mDatabase);
    // The companion files go too, so that no log left by the old database can be applied to the
    // garbage put in its place.
    std::filesystem::remove(beside);
    std::filesystem::remove(beside + "-wal");
    std::filesystem::remove(beside + "-shm");
    {
        // The inner scope closes the stream, so the garbage is on disk before the look-ups below
        // open the file.
        std::ofstream garbage(beside);
        garbage << std::string(8192, 'x');
    }
    uint32_t count = 0;
    EXPECT_EQ(sorted(FoundAlone(true, "Latin Modern Mono Light", {5}, 8, count)), (std::vector<uint32_t>{301, 302}));
    // The same name found two faces earlier. With the file unreadable it finds none, and
    // FoundAlone still expects a successful result, so the host sees an unknown name and not an
    // error.
    EXPECT_TRUE(FoundAlone(true, "LM Mono Light 10", {5}, 8, count).empty());
}
