// Ids that name nothing, as any client sends them through the agent's own
// message path: each kind of request answers not found with the sentence
// that names the kind and the id, and a list with one such id among known
// ones changes nothing.

#include <gtest/gtest.h>

#include "CoreErrorCodes.h"
#include "FcAgentHandlersTest.h"
#include "FmTestSandbox.h"
#include "GValue.h"

namespace
{
// Makes a list of ids explicit in the tables: GValue(TIds{999}) holds a list with one id,
// GValue(999u) a single number.
typedef std::vector<unsigned int> TIds;

class GRequestIDCheckTest : public FcAgentHandlersTest
{
protected:
    void SetUp() override
    {
        FcAgentHandlersTest::SetUp();
        // Library 1 with faces 1 and 2, set 10 holding face 1, set 11 empty,
        // one keyword, style, foundry and classification.
        AddLibraryFaces(2);
        AddSet(10, 1);
        // The face comes first and the set second: this puts face 1 into set 10, the pair that
        // both tests count at the end.
        AddToSet(1, 10);
        // Stays empty so that it can serve as a known source or target, and so that any face found
        // in it later must have come from a request under test.
        AddSet(11, 1);
        // OR IGNORE lets the set-up pass if the foundry or classification row is already there.
        // The value may then differ, which is harmless because no test reads it. The keyword and
        // style rows have no such allowance and must be new.
        Exec(
            "INSERT INTO FontKeyword (id, keyword) VALUES (1, 'k1');"
            "INSERT INTO FontStyle (id, style, isLocked) VALUES (7, 'Wide', 0);"
            "INSERT OR IGNORE INTO FontFoundry (id, value, isLocked) VALUES (6, 'Open', 0);"
            "INSERT OR IGNORE INTO FontClassification (id, value, isLocked) VALUES (2, 'Serif', 0);");
    }
};
}  // namespace

// Each row holds exactly one id that names nothing, and its other ids come from the fixture, so
// the sentence can only be about that one. In moveSetToSet, for instance, source 11 exists and the
// target 0 is the unknown id.
TEST_F(GRequestIDCheckTest, EveryKindOfRequestAnswersAnIdThatNamesNothingInWords)
{
    const struct
    {
        const char* action;
        TRequestData data;
        // The whole fault text, compared exactly, so a change in wording fails the row as well.
        const char* sentence;
    } kCases[] = {
        // Sets.
        {"deleteSets", {{"setIDs", GValue(TIds{999999})}, {"isDeepDelete", GValue(false)}}, "no set with id 999999"},
        {"removeFontsFromSets",
         {{"setIDs", GValue(TIds{999999})}, {"fontIDs", GValue(TIds{1})}, {"isDeepDelete", GValue(false)}},
         "no set with id 999999"},
        {"createChildSet", {{"SetName", GValue("Kid")}, {"SetID", GValue(999u)}}, "no set with id 999"},
        {"renameSet", {{"SetID", GValue(999u)}, {"SetName", GValue("x")}}, "no set with id 999"},
        {"moveSetToSet", {{"srcID", GValue(TIds{11})}, {"destID", GValue(0u)}}, "no set with id 0"},
        {"copySetToSet", {{"srcID", GValue(TIds{999})}, {"destID", GValue(10u)}}, "no set with id 999"},
        {"setTopLevelSetType", {{"setIDs", GValue(TIds{999})}, {"SetType", GValue(0)}}, "no set with id 999"},
        {"setIsServerPermActiveSet",
         {{"setIDs", GValue(TIds{999})}, {"SetIsServerPermActiveFlag", GValue(true)}},
         "no set with id 999"},
        // Smart sets and smart lists, and what a smart list names.
        {"deleteSmartSets", {{"setIDs", GValue(TIds{999})}}, "no smart set with id 999"},
        {"renameSmartSet", {{"SetID", GValue(999u)}, {"SetName", GValue("x")}}, "no smart set with id 999"},
        {"renameSmartList", {{"name", GValue("x")}, {"SmartListID", GValue(999u)}}, "no smart list with id 999"},
        {"createSmartList",
         {{"name", GValue("List")},
          {"WorkgroupIDs", GValue(TIds{1})},
          {"setIDs", GValue(TIds{10, 999})},
          {"smartSetIDs", GValue(TIds{})}},
         "no set with id 999"},
        // Faces.
        {"removeFontsFromSets",
         {{"setIDs", GValue(TIds{10})}, {"fontIDs", GValue(TIds{999999})}, {"isDeepDelete", GValue(false)}},
         "no font with id 999999"},
        {"revertToScannedStyles", {{"fontIDs", GValue(TIds{999999})}}, "no font with id 999999"},
        {"setFavoriteFonts", {{"IDs", GValue(TIds{999999})}, {"isFavorite", GValue(true)}}, "no font with id 999999"},
        {"moveFonts",
         {{"fontIDs", GValue(TIds{999999})},
          {"srcContainerIDs", GValue(TIds{10})},
          {"srcContainerType", GValue(0)},
          {"destContainerType", GValue(0)},
          {"destContainerID", GValue(11u)}},
         "no font with id 999999"},
        {"acquireFontFaceAssets", {{"hint", GValue(1u)}, {"fontFaceID", GValue(999999u)}}, "no font with id 999999"},
        // Keywords, styles, foundries, classifications.
        {"removeKeywordsFromFont",
         {{"IDs", GValue(TIds{999})}, {"fontIDs", GValue(TIds{1})}},
         "no keyword with id 999"},
        {"editKeyword", {{"value", GValue("x")}, {"ID", GValue(999u)}}, "no keyword with id 999"},
        {"removeStylesFromFont", {{"IDs", GValue(TIds{999})}, {"fontIDs", GValue(TIds{1})}}, "no style with id 999"},
        {"deleteCustomStyles", {{"IDs", GValue(TIds{999})}}, "no style with id 999"},
        {"assignFoundryToFont", {{"fontIDs", GValue(TIds{1})}, {"foundryID", GValue(999u)}}, "no foundry with id 999"},
        {"assignClassificationToFont",
         {{"fontIDs", GValue(TIds{1})}, {"classificationID", GValue(999u)}},
         "no classification with id 999"},
        // Libraries, and the requests the font server answers.
        {"createTopLevelSet",
         {{"SetName", GValue("Top")},
          {"SetType", GValue(0)},
          {"SetIsServerPermActiveFlag", GValue(false)},
          {"WorkgroupID", GValue(999u)},
          {"appIdentifier", GValue("")},
          {"fontIDs", GValue(TIds{})}},
         "no library with id 999"},
        {"addFontsToWorkgroup",
         {{"fontIDs", GValue(TIds{1})}, {"WorkgroupID", GValue(999u)}},
         "no library with id 999"},
        {"deleteWorkgroup", {{"WorkgroupID", GValue(999u)}}, "no library with id 999"},
        {"moveSetToWorkgroup", {{"setIDs", GValue(TIds{11})}, {"WorkgroupID", GValue(999u)}}, "no library with id 999"},
        {"GetLibraryPermissions", {{"WorkgroupID", GValue(999u)}}, "no library with id 999"},
        {"UnshareLibrary", {{"WorkgroupID", GValue(999u)}}, "no library with id 999"},
    };
    for (const auto& c : kCases)
    {
        // The action alone would not identify the row: removeFontsFromSets appears twice, once
        // with an unknown set and once with an unknown face.
        SCOPED_TRACE(std::string(c.action) + ": " + c.sentence);
        GKVMessage reply;
        ExpectReply(c.action, c.data, CoreErrorCodes::kNotFound, reply);
        EXPECT_EQ(c.sentence, reply.GetMessageFault());
    }
    // An export answers its own fault, in the same words.
    GKVMessage msg;
    // Sent by hand through Ask, since the expected reply is an action of its own and not the
    // kNotFound code that the rows above share.
    msg.SetMessageAction("exportFonts");
    msg.SetMessageDataValue("fontIDs", GValue(TIds{1}));
    msg.SetMessageDataValue("setIDs", GValue(TIds{999}));
    msg.SetMessageDataValue("workgroupID", GValue(1u));
    // A real folder, so that the unknown set is the only thing in the request to refuse.
    msg.SetMessageDataValue("fsDestinationFolder", GValue(FmTestMakeTempFolder("export")));
    msg.SetMessageDataValue("ignoreUnavailableFonts", GValue(false));
    GKVMessage reply;
    ASSERT_TRUE(Ask(msg, reply));
    EXPECT_EQ("fault.invalidData", reply.GetMessageAction());
    EXPECT_EQ("no set with id 999", reply.GetMessageFault());

    // Nothing any of them named was made or taken away.
    EXPECT_EQ(2, Count("FontSet"));
    // The argument is a table name that may carry a WHERE clause. Face 1 must still be in set 10.
    EXPECT_EQ(1, Count("FontFaceSet WHERE FontSet_id = 10 AND FontFace_id = 1"));
    EXPECT_EQ(1, Count("FontWorkgroup"));
    EXPECT_EQ(1, Count("FontStyle WHERE id = 7"));
    // The createSmartList row named the known set 10 beside 999. The known one must not lead to a
    // partly filled list.
    EXPECT_EQ(0, Count("FontSmartList"));
}

// The known ids in these lists would succeed alone, so a handler that worked through a list until
// it met the unknown id would leave traces that the counts below find.
TEST_F(GRequestIDCheckTest, AListWithOneUnknownIdChangesNothingAndNamesIt)
{
    const struct
    {
        const char* action;
        TRequestData data;
        // Names the unknown ids only, in ascending order and joined by a comma: faces 1, 999999
        // and 888888 give "888888, 999999", without the known face 1.
        const char* sentence;
    } kCases[] = {
        {"deleteSets",
         {{"setIDs", GValue(TIds{11, 999999})}, {"isDeepDelete", GValue(false)}},
         "no set with id 999999"},
        {"removeFontsFromSets",
         {{"setIDs", GValue(TIds{10})}, {"fontIDs", GValue(TIds{1, 999999, 888888})}, {"isDeepDelete", GValue(false)}},
         "no font with id 888888, 999999"},
        {"addKeywordsToFont",
         {{"IDs", GValue(TIds{1})}, {"fontIDs", GValue(TIds{1, 2, 999999})}},
         "no font with id 999999"},
        {"addFontsToSets", {{"fontIDs", GValue(TIds{2})}, {"setIDs", GValue(TIds{11, 999})}}, "no set with id 999"},
    };
    for (const auto& c : kCases)
    {
        // The action is enough here, as no two rows share one.
        SCOPED_TRACE(c.action);
        GKVMessage reply;
        ExpectReply(c.action, c.data, CoreErrorCodes::kNotFound, reply);
        EXPECT_EQ(c.sentence, reply.GetMessageFault());
    }
    // Set 11 stood before the unknown id in the deleteSets list and must have survived. The
    // addFontsToSets row also needs it as its known set.
    EXPECT_EQ(1, Count("FontSet WHERE id = 11"));
    EXPECT_EQ(1, Count("FontFaceSet WHERE FontSet_id = 10 AND FontFace_id = 1"));
    // Faces 1 and 2 and keyword 1 all exist, yet neither face may have received the keyword.
    EXPECT_EQ(0, Count("FontFaceKeyword"));
    EXPECT_EQ(0, Count("FontFaceSet WHERE FontSet_id = 11"));

    // What callers rely on stays: a face that is not in the set is taken out
    // with success, and library 0 is every library.
    GKVMessage reply;
    // Face 2 exists but was never put into set 10. An id is unknown only if it names nothing at
    // all, so a missing membership is no error.
    ExpectReply("removeFontsFromSets",
                {{"setIDs", GValue(TIds{10})}, {"fontIDs", GValue(TIds{2})}, {"isDeepDelete", GValue(false)}}, 0,
                reply);
    EXPECT_EQ("", reply.GetMessageFault());
    // Zero is accepted here as a library id, whereas the other test expects 0 as a set id to be
    // answered with "no set with id 0". Face 2 belongs to library 1 and is deleted through it.
    ExpectReply("deleteFontsFromWorkgroup", {{"fontIDs", GValue(TIds{2})}, {"WorkgroupID", GValue(0u)}}, 0, reply);
    // The row of the face itself is gone, not just a membership. This request comes last because
    // the one before it still needs face 2 to exist.
    EXPECT_EQ(0, Count("FontFace WHERE id = 2"));
}
