// Attributes of fonts: the two-step reports, the transaction, the server
// push afterwards, and the reverts made of one assignment per scanned value.

#include <gtest/gtest.h>

#include "CoreErrorCodes.h"
#include "FcAttributesTestSupport.h"
#include "GOrchidraFontManager.h"

// Runs the font manager's attribute calls as tasks on three faces and compares the assignment
// tables, the exact sequence of reports and the recorded server calls. SetUp gives the faces
// different scanned values, which the revert tests rely on. Run fills mReports with the reports of
// that call only, and Summary turns them into short texts, so reports must be read before the next
// Run. Most tests use the shared manager; the one on a failed revert uses a subclass that refuses
// a chosen font list.
typedef GOrchidraFontManager F;

namespace
{
// Refuses the one font list it is told to, as a gate would.
class FcRefusingFontManager : public GOrchidraFontManager
{
public:
    TUInt32 CheckFontsPermission(TDatabasePtr& db, EWorkgroupPermission permission, const TIdVector& fontIDs) override
    {
        // The lists are compared as a whole. With refused set to {1, 2}, a check of {1, 2, 3} or
        // {3} goes on to the base class. Left empty, refused matches an empty font list.
        if (fontIDs == refused)
            return GPermissionGate::kRestrictedWorkgroup;
        return GOrchidraFontManager::CheckFontsPermission(db, permission, fontIDs);
    }
    TIdVector refused;
};

class GOrchidraFontManagerAttributesTest : public OrchidraSqlFaceTest
{
protected:
    void SetUp() override
    {
        OrchidraSqlFaceTest::SetUp();
        AddLibraryFaces(3);
        // Foundry 1 is already in the table, and faces 1 and 2 have it as their scanned foundry;
        // only face 3 is changed to 2. Face 1 alone gets a scanned style. The expected rows of the
        // revert tests follow from this.
        Exec("INSERT INTO FontFoundry (id, value) VALUES (2, 'Second'), (3, 'Custom');"
             "INSERT INTO FontClassification (id, value) VALUES (2, 'Serif');"
             "INSERT INTO FontStyle (id, style) VALUES (1, 'Bold'), (2, 'Wide'), (3, 'Narrow');"
             "INSERT INTO FontKeyword (id, keyword) VALUES (1, 'k1'), (2, 'k2');"
             "UPDATE FontFace SET scanned_foundry_id = 2 WHERE id = 3;"
             "INSERT INTO FontFaceStyle (FontFace_id, FontStyle_id, IsScanned) VALUES (1, 1, 1);");
    }
    // font id -> assigned foundry id, as "font:foundry".
    std::vector<std::string> Assigned(const std::string& table, const std::string& column)
    {
        // Sorting by face makes the result independent of the order in which the rows were
        // written.
        std::vector<std::string> out;
        for (const auto& row : Rows("SELECT FontFace_id, " + column + " FROM " + table + " ORDER BY FontFace_id"))
            out.push_back(row[0] + ":" + row[1]);
        return out;
    }
    TUInt32 Run(const std::function<TUInt32()>& body) { return mRunner.Run(m_db, body, mReports); }
    std::vector<std::string> Summary() { return FcTaskRunner::Summary(mReports); }

    F& Manager() { return F::GetSharedInstance(); }
    FcInstalledFontServer<FcAttributeServer> mServer;
    FcTaskRunner mRunner;
    std::vector<FcTaskReport> mReports;
};
}  // namespace

TEST_F(GOrchidraFontManagerAttributesTest, EmptyListsAndTheirReports)
{
    const std::vector<std::string> errorThenEnd = {"error CoreErrorCodes::kInvalidParam", "2/2"};
    // An empty attribute list is an error before the first step. An empty font list is one for
    // adding and reverting, but assigning and removing accept it and report both steps, and
    // removing still sends the pending deletions to the server. An unknown foundry is noticed
    // after the first step, so its error stands between 1/2 and 2/2. The calls are stored as
    // lambdas and run in the loop below.
    const struct
    {
        const char* what;
        std::function<TUInt32()> call;
        TUInt32 result;
        std::vector<std::string> reports;
        std::vector<std::string> serverCalls;
    } kCases[] = {
        {"add keywords, no keywords", [&] { return Manager().AddKeywordsToFonts({}, {1}); },
         CoreErrorCodes::kInvalidParam, errorThenEnd, {}},
        {"add styles, no fonts", [&] { return Manager().AddStylesToFonts({1}, {}); }, CoreErrorCodes::kInvalidParam,
         errorThenEnd, {}},
        {"assign, no fonts", [&] { return Manager().AssignFoundryToFonts(3, {}); }, 0, {"1/2", "2/2"}, {}},
        {"remove, no fonts", [&] { return Manager().RemoveKeywordsFromFonts({1}, {}); }, 0, {"1/2", "2/2"},
         {"DeleteAllAttributeRelationsPendingDeletion"}},
        {"remove, no styles", [&] { return Manager().RemoveStylesFromFonts({}, {1}); }, CoreErrorCodes::kInvalidParam,
         errorThenEnd, {}},
        {"revert, no fonts", [&] { return Manager().RevertToScannedStyles({}); }, CoreErrorCodes::kInvalidParam,
         errorThenEnd, {}},
        {"revert foundry, no fonts", [&] { return Manager().RevertToScannedFoundry({}); },
         CoreErrorCodes::kInvalidParam, errorThenEnd, {}},
        {"assign an unknown foundry", [&] { return Manager().AssignFoundryToFonts(77, {1}); },
         CoreErrorCodes::kNotFound, {"1/2", "error CoreErrorCodes::kNotFound", "2/2"}, {}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        // The server's list grows from call to call, so it is emptied to compare each case by
        // itself.
        mServer->calls.clear();
        EXPECT_EQ(c.result, Run(c.call));
        EXPECT_EQ(c.reports, Summary());
        EXPECT_EQ(c.serverCalls, mServer->calls);
    }
    // Count takes the table name with an optional condition behind it. Neither the empty
    // assignment of foundry 3 nor the unknown 77 may leave a row.
    EXPECT_EQ(0, Count("FontFaceFoundry WHERE FontFoundry_id IN (3, 77)"));
}

TEST_F(GOrchidraFontManagerAttributesTest, AssignAddAndRemovePerKind)
{
    ASSERT_EQ(0u, Run([&] { return Manager().AssignFoundryToFonts(3, {1, 2}); }));
    EXPECT_EQ("ProgressMsg_AssignFoundryToFontComplete", mReports.back().Text("message"));
    EXPECT_EQ(TestRows({{"3"}, {"3"}}), Rows("SELECT FontFoundry_id FROM FontFaceFoundry WHERE FontFace_id IN (1, 2)"));
    ASSERT_EQ(0u, Run([&] { return Manager().AssignClassificationToFonts(2, {3}); }));
    EXPECT_EQ("2", Text("SELECT FontClassification_id FROM FontFaceClassification WHERE FontFace_id = 3"));

    // A server that cannot be reached leaves the relations pending.
    mServer->relationsResult = GFontServerProxy::kFailedToConnect;
    // The call returns 0 although the push fails, because the rows are stored before the server is
    // told.
    ASSERT_EQ(0u, Run([&] { return Manager().AddStylesToFonts({2, 3}, {1, 2}); }));
    // Two styles on two faces make four rows. The scanned row of face 1 is left out by IsScanned =
    // 0.
    EXPECT_EQ(4, Count("FontFaceStyle WHERE IsScanned = 0 AND uploaded = 0"));
    ASSERT_EQ(0u, Run([&] { return Manager().AddKeywordsToFonts({1, 2}, {3}); }));
    EXPECT_EQ(2, Count("FontFaceKeyword WHERE FontFace_id = 3"));

    // Removing styles keeps the scanned ones.
    ASSERT_EQ(0u, Run([&] { return Manager().RemoveStylesFromFonts({1, 2}, {1}); }));
    EXPECT_EQ(TestRows({{"1", "1"}, {"3", "0"}}),
              Rows("SELECT FontStyle_id, IsScanned FROM FontFaceStyle WHERE FontFace_id = 1 ORDER BY 1"));
    ASSERT_EQ(0u, Run([&] { return Manager().RemoveKeywordsFromFonts({1}, {3}); }));
    EXPECT_EQ("2", Text("SELECT FontKeyword_id FROM FontFaceKeyword WHERE FontFace_id = 3"));

    // Face 1 loses the assigned style 3 and gets style 1 as an assigned row beside the scanned
    // one. Face 2 loses 2 and 3 and gets nothing. The same face and style can thus appear twice,
    // told apart by IsScanned.
    ASSERT_EQ(0u, Run([&] { return Manager().RevertToScannedStyles({1, 2}); }));
    EXPECT_EQ(TestRows({{"1", "1", "0"}, {"1", "1", "1"}}),
              Rows("SELECT FontFace_id, FontStyle_id, IsScanned FROM FontFaceStyle ORDER BY 1, 3"))
        << "face 1 carries its scanned style as assigned; face 2 had none scanned";
}

TEST_F(GOrchidraFontManagerAttributesTest, RevertMakesOneAssignmentPerScannedValueLowerFirst)
{
    // Foundry 3 is nobody's scanned value, so each row must change for the revert to pass.
    ASSERT_EQ(0u, Run([&] { return Manager().AssignFoundryToFonts(3, {1, 2, 3}); }));
    // Faces 1 and 2 share scanned foundry 1 and face 3 has foundry 2, so three fonts need two
    // assignments. The list is given out of order on purpose of the grouping: faces 1 and 2 end up
    // together wherever they stand.
    ASSERT_EQ(0u, Run([&] { return Manager().RevertToScannedFoundry({3, 1, 2}); }));
    EXPECT_EQ((std::vector<std::string>{"1:1", "2:1", "3:2"}), Assigned("FontFaceFoundry", "FontFoundry_id"));
    std::vector<std::string> titles;
    for (const FcTaskReport& report : mReports)
        titles.push_back(report.Text("message") + " " + report.Progress());
    // Each inner assignment reports its own 1/2 and 2/2 between the two steps of the revert, so
    // the progress seen by a client falls back to 1/2 instead of rising steadily.
    EXPECT_EQ((std::vector<std::string>{"GetProgressMsg_RevertToScannedFoundryProcessing 1/2",
                                        "ProgressMsg_AssignFoundryToFontProcessing 1/2",
                                        "ProgressMsg_AssignFoundryToFontComplete 2/2",
                                        "ProgressMsg_AssignFoundryToFontProcessing 1/2",
                                        "ProgressMsg_AssignFoundryToFontComplete 2/2",
                                        "GetProgressMsg_RevertToScannedFoundryComplete 2/2"}),
              titles);
}

TEST_F(GOrchidraFontManagerAttributesTest, AFailedAssignmentInARevertIsReturnedAndTheOthersStand)
{
    ASSERT_EQ(0u, Run([&] { return Manager().AssignFoundryToFonts(3, {1, 2, 3}); }));
    FcRefusingFontManager manager;
    // This must be exactly the group that shares scanned foundry 1, since the revert hands each
    // group to the assignment as one list.
    manager.refused = {1, 2};
    EXPECT_EQ(GPermissionGate::kRestrictedWorkgroup, Run([&] { return manager.RevertToScannedFoundry({1, 2, 3}); }));
    // The refused faces 1 and 2 keep foundry 3, while face 3 still goes back to its scanned 2. One
    // group's failure does not undo or prevent the other.
    EXPECT_EQ((std::vector<std::string>{"1:3", "2:3", "3:2"}), Assigned("FontFaceFoundry", "FontFoundry_id"));
    // In order: the revert's first step, the refused assignment's error and end, the second
    // assignment's two steps, then the revert's own error and end. The refused assignment has no
    // 1/2 because the permission is checked ahead of its first step.
    EXPECT_EQ((std::vector<std::string>{"1/2", "error GOrchidraWorkgroupManager::kRestrictedWorkgroup", "2/2", "1/2",
                                        "2/2", "error GOrchidraWorkgroupManager::kRestrictedWorkgroup", "2/2"}),
              Summary());
}

TEST_F(GOrchidraFontManagerAttributesTest, ClientModesNeedTheRightInOneLibraryOfEachFont)
{
    // The user may apply keywords in library 2 but not in library 1; face 1
    // lies in both, face 2 only in library 1.
    SetMode(GOrchidraConfig::eClientServer);
    LogIn();
    AddLibrary(2, kWorkgroupType_LocalPersonal);
    AddToLibrary(1, 2);
    // Membership is given in both libraries, so what separates them is the right to apply keywords
    // and not access as such.
    AddMember(1, 1);
    AddMember(2, 1);
    // The permissions live in a row of their own that the membership row points to, hence the
    // inner query for library 2.
    Exec("UPDATE FontWorkgroupUserPermissions SET canApplyKeywords = 1 WHERE id = "
         "(SELECT workgroup_user_permissions_fk FROM FontWorkgroupUser WHERE FontWorkgroup_id = 2);");
    // Face 1 also lies in library 1, where the right is missing; having it in library 2 is enough.
    ASSERT_EQ(0u, Run([&] { return Manager().AddKeywordsToFonts({1}, {1}); }));
    EXPECT_EQ(GPermissionGate::kRestrictedWorkgroup, Run([&] { return Manager().AddKeywordsToFonts({2}, {1, 2}); }));
    // The single row is keyword 1 on face 1 from the call that was allowed.
    EXPECT_EQ(1, Count("FontFaceKeyword")) << "nothing of the refused call";
}
