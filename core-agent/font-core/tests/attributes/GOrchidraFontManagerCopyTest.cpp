// Copying a face's assigned attributes to another face: everything in one
// transaction first, the activation moved last and given back on failure.

#include <gtest/gtest.h>

#include "CoreErrorCodes.h"
#include "FcAttributesTestSupport.h"
#include "GFontActivationManager.h"
#include "GOrchidraFontManager.h"

namespace
{
// Copies the assigned attributes of one face to another and checks both the rows and the order of
// the activation calls. CopyingFontManager hands out a new FakeActivation on each request, and
// these write to the one log the manager owns, so the order is kept across instances. SetUp gives
// face 1 a style, a keyword, a favourite mark and a classification that faces 2 and 3 do not have.
// A test sets activateResult before the copy, because the fake takes its value when it is made.
class FakeActivation : public GFontActivationManager
{
public:
    explicit FakeActivation(std::vector<std::string>& log, TUInt32 activateResult)
        : GFontActivationManager(false), mLog(log), mActivateResult(activateResult)
    {
    }
    TUInt32 GetIsFontActive(TUInt32 fontID, bool& active, EActivationMode& mode) override
    {
        // Face 1 is the only active one, so a copy from it has an activation to move.
        active = fontID == 1;
        mode = kActivationMode_userPermanent;
        return 0;
    }
    TUInt32 DeactivateFont(TUInt32 fontID, bool, TActivationMap&) override
    {
        mLog.push_back("deactivate " + std::to_string(fontID));
        return 0;
    }
    TUInt32 ActivateFonts(const std::vector<TUInt32>& ids, EActivationMode mode, bool, bool, bool, bool) override
    {
        mLog.push_back("activate " + std::to_string(ids.at(0)) + " mode " + std::to_string(mode));
        // Activating face 1 succeeds whatever the result set by the test, so the source can get
        // its activation back after the target has failed. An empty list would throw here.
        return ids.at(0) == 1 ? 0 : mActivateResult;
    }

private:
    // Held by reference: the log belongs to the manager, which must outlive the fake.
    std::vector<std::string>& mLog;
    TUInt32 mActivateResult;
};

class CopyingFontManager : public GOrchidraFontManager
{
public:
    std::shared_ptr<GFontActivationManager> GetActivationManager() override
    {
        return std::make_shared<FakeActivation>(log, activateResult);
    }
    std::vector<std::string> log;
    TUInt32 activateResult = 0;
};

class GOrchidraFontManagerCopyTest : public OrchidraSqlFaceTest
{
protected:
    void SetUp() override
    {
        OrchidraSqlFaceTest::SetUp();
        AddLibraryFaces(3);
        Exec("INSERT INTO FontFoundry (id, value) VALUES (3, 'Custom');"
             "INSERT INTO FontClassification (id, value) VALUES (2, 'Serif');"
             "INSERT INTO FontStyle (id, style) VALUES (2, 'Wide');"
             "INSERT INTO FontKeyword (id, keyword) VALUES (1, 'k1');");
        ASSERT_EQ(0u, GOrchidraSql::AssignFoundryToFonts(m_db, 3, {1, 2, 3}, false, GDateTime::kEmptyDateTime));
        ASSERT_EQ(0u, GOrchidraSql::AssignClassificationToFonts(m_db, 2, {1}, false, GDateTime::kEmptyDateTime));
        // Faces 2 and 3 start with classification 1, so finding 2 on them later proves the copy
        // replaced it.
        ASSERT_EQ(0u, GOrchidraSql::AssignClassificationToFonts(m_db, 1, {2, 3}, false, GDateTime::kEmptyDateTime));
        ASSERT_EQ(0u, GOrchidraSql::AddStylesToFont(m_db, {2}, 1, GDateTime::kEmptyDateTime, false));
        ASSERT_EQ(0u, GOrchidraSql::AddKeywordsToFont(m_db, {1}, 1));
        ASSERT_EQ(0u, GOrchidraSql::SetFavoriteFonts(m_db, {1}, true));
    }
    CopyingFontManager mManager;
};
}  // namespace

TEST_F(GOrchidraFontManagerCopyTest, TheTargetTakesEverythingAndTheActivationMovesLast)
{
    ASSERT_EQ(0u, mManager.CopyFontFaceAttributes(1, 2));
    EXPECT_EQ("2", Text("SELECT FontClassification_id FROM FontFaceClassification WHERE FontFace_id = 2"));
    EXPECT_EQ("3", Text("SELECT FontFoundry_id FROM FontFaceFoundry WHERE FontFace_id = 2"));
    EXPECT_EQ(1, Count("FontFaceStyle WHERE FontFace_id = 2 AND FontStyle_id = 2 AND IsScanned = 0"));
    EXPECT_EQ(1, Count("FontFaceKeyword WHERE FontFace_id = 2 AND FontKeyword_id = 1"));
    EXPECT_EQ(1, Count("Favorite WHERE FontFace_id = 2 AND is_favorite = 1"));
    // Mode 4 is kActivationMode_userPermanent as a number, the mode the fake reports for the
    // source. The target is activated with the same mode, and only after the source was
    // deactivated.
    EXPECT_EQ((std::vector<std::string>{"deactivate 1", "activate 2 mode 4"}), mManager.log);
}

TEST_F(GOrchidraFontManagerCopyTest, AFailedActivationGivesTheSourceItsActivationBack)
{
    mManager.activateResult = CoreErrorCodes::kError;
    ASSERT_EQ(0u, mManager.CopyFontFaceAttributes(1, 3)) << "the copy stands";
    EXPECT_EQ("2", Text("SELECT FontClassification_id FROM FontFaceClassification WHERE FontFace_id = 3"));
    // The source is given back the mode it had before.
    EXPECT_EQ((std::vector<std::string>{"deactivate 1", "activate 3 mode 4", "activate 1 mode 4"}), mManager.log);

    // A source without a classification row copies nothing and moves nothing.
    Exec("DELETE FROM FontFaceClassification WHERE FontFace_id = 2;");
    mManager.log.clear();
    // The missing classification row ends the copy with an error, and the empty log shows that the
    // activation was not touched.
    EXPECT_EQ(CoreErrorCodes::kNotFound, mManager.CopyFontFaceAttributes(2, 3));
    EXPECT_TRUE(mManager.log.empty());
}
