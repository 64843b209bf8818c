/*
 * Exercises how preview references to font faces are counted per process in a database that is set
 * up afresh for each test. The fixture adds five faces and links them to asset files, since the
 * links decide which faces are counted together. A test then adds references, records the
 * activation tokens, removes references or deletes whole groups, and compares the stored rows as
 * one line of text. Adding comes first and leaves a row pending; recording tokens ends that state,
 * and removing the last reference takes the rows and their file links away.
 */
#include "CoreErrorCodes.h"
#include "OrchidraSqlTestSupport.h"

typedef GOrchidraSql S;

namespace
{
const TUInt32 kP = 300;  // the previewing process
const TUInt32 kQ = 400;  // another process
}  // namespace

// Faces 1-3 share the collection file 10; face 4 has the two files 20 and
// 21; face 5 has none.
class GOrchidraSqlPreviewActivationTest : public OrchidraSqlFaceTest
{
protected:
    void SetUp() override
    {
        OrchidraSqlFaceTest::SetUp();
        for (int face = 1; face <= 5; ++face)
            AddFaceAt(face, 1);
        AddAssetFile(10, "c/Family.ttc");
        AddAssetFile(20, "p/Face.pfb", false);
        AddAssetFile(21, "p/Face.pfm");
        for (int face = 1; face <= 3; ++face)
            LinkFile(face, 10);
        LinkFile(4, 20);
        LinkFile(4, 21);
    }

    struct SRef
    {
        // The 99s and the false are start values that a successful call has to overwrite, so an
        // output left unset shows up as a wrong count or token.
        TUInt32 count = 99;
        TActivationToken subToken = 99;
        bool bPending = false;
    };

    // Goes through the real call and expects success, so tests of refused additions call
    // S::AddPreviewActivationReference directly instead.
    SRef Add(TUInt32 face, TUInt32 process)
    {
        SRef ref;
        EXPECT_EQ(0u, S::AddPreviewActivationReference(m_db, face, process, ref.count, ref.subToken,
                                                       ref.bPending));
        return ref;
    }

    // "face:process:count:pending:token:sub:links" of every row, by id.
    std::string Rows()
    {
        std::string text;
        // The base class name is spelled out because this method hides the inherited Rows. The
        // sub-select counts the file links of the row, which is 2 for face 4 and 1 for faces 1 to
        // 3.
        for (const auto& row : OrchidraSqlTest::Rows(
                 "SELECT fontface_id, processId, ref_count, pending, activation_token, sub_token, "
                 "(SELECT COUNT(*) FROM FontPreviewActivationFile l WHERE "
                 "l.FontPreviewActivation_id = p.id) FROM FontPreviewActivation p ORDER BY id;"))
        {
            text += text.empty() ? "" : " ";
            for (size_t c = 0; c < row.size(); ++c)
                text += (c ? ":" : "") + row[c];
        }
        return text;
    }

    std::pair<TUInt32, TActivationToken> RefCount(TUInt32 face, TUInt32 process)
    {
        TUInt32 count = 99;
        TActivationToken token = 99;
        EXPECT_EQ(0u, S::GetPreviewActivationRefCount(m_db, face, process, count, token));
        return {count, token};
    }
};

TEST_F(GOrchidraSqlPreviewActivationTest, ReferencesCountUpAndTheActivationIsRecordedOnce)
{
    SRef ref = Add(4, kP);
    EXPECT_EQ(1u, ref.count);
    EXPECT_EQ(0u, ref.subToken);
    EXPECT_TRUE(ref.bPending);
    // Face 4, process 300, one reference, pending, both tokens still 0, and two links for the
    // files 20 and 21.
    EXPECT_EQ("4:300:1:1:0:0:2", Rows());
    ref = Add(4, kP);
    EXPECT_EQ(2u, ref.count);
    EXPECT_TRUE(ref.bPending);

    // Handles above 2^63 keep all their bits.
    const TActivationToken big = 0xF000000000000001ULL;
    // Recording the tokens clears the pending mark but keeps the two references, so the next Add
    // returns 3 together with the stored sub token 7.
    ASSERT_EQ(0u, S::UpdatePreviewActivation(m_db, 4, kP, big, 7));
    ref = Add(4, kP);
    EXPECT_EQ(3u, ref.count);
    EXPECT_EQ(7u, ref.subToken);
    EXPECT_FALSE(ref.bPending);
    EXPECT_EQ((std::pair<TUInt32, TActivationToken>{3, big}), RefCount(4, kP));
    std::vector<TUInt32> faces;
    std::vector<TActivationToken> tokens;
    ASSERT_EQ(0u, S::GetAllPreviewsForProcess(m_db, kP, faces, tokens));
    EXPECT_EQ((std::vector<TUInt32>{4}), faces);
    EXPECT_EQ((std::vector<TActivationToken>{big}), tokens);
}

TEST_F(GOrchidraSqlPreviewActivationTest, SiblingsShareTheFileGroupAndGoWithIt)
{
    Add(1, kP);
    for (TUInt32 face = 1; face <= 3; ++face)
        ASSERT_EQ(0u, S::UpdatePreviewActivation(m_db, face, kP, 500, 10 + face));
    // Only face 1 was referenced. Recording tokens for faces 2 and 3 creates their rows with a
    // count of 0, because the reference is held by the group that shares file 10.
    EXPECT_EQ("1:300:1:0:500:11:1 2:300:0:0:500:12:1 3:300:0:0:500:13:1", Rows());
    // The group's count, the face's own token.
    EXPECT_EQ((std::pair<TUInt32, TActivationToken>{1, 500}), RefCount(2, kP));
    // Face 2 already has a row with tokens, so this reference is not pending and brings back its
    // own sub token, 10 + 2 = 12. The group now stands at 2.
    const SRef sibling = Add(2, kP);
    EXPECT_FALSE(sibling.bPending);
    EXPECT_EQ(12u, sibling.subToken);
    // The last argument is the count the caller believes the group has. With 2 a reference is
    // given back and the rows stay; with 1, through another face of the group, all three rows go.
    ASSERT_EQ(0u, S::RemovePreviewActivationReference(m_db, 2, kP, 2));
    ASSERT_EQ(0u, S::RemovePreviewActivationReference(m_db, 1, kP, 1));
    EXPECT_EQ("", Rows());
    EXPECT_EQ(0, Number("SELECT COUNT(*) FROM FontPreviewActivationFile;"));
}

TEST_F(GOrchidraSqlPreviewActivationTest, ProcessesHoldTheirOwnRows)
{
    Add(4, kP);
    Add(4, kQ);
    Add(4, kQ);
    ASSERT_EQ(0u, S::RemovePreviewActivationReference(m_db, 4, kP, 1));
    EXPECT_EQ("4:400:2:1:0:0:2", Rows());
    // A face without a row for the process is no error here: the call succeeds with count 0 and
    // token 0.
    EXPECT_EQ((std::pair<TUInt32, TActivationToken>{0, 0}), RefCount(4, kP));
    std::set<TUInt32> processes;
    ASSERT_EQ(0u, S::GetAllPreviewActivationProcessIDs(m_db, processes));
    EXPECT_EQ((std::set<TUInt32>{kQ}), processes);

    bool bOther = false;
    // File 21 belongs to face 4, which process 400 still previews. The list names the processes to
    // leave out, so the answer turns false once 400 is in it.
    ASSERT_EQ(0u, S::IsAssetPreviewedActivatedInOtherProcesses(m_db, 21, {}, bOther));
    EXPECT_TRUE(bOther);
    ASSERT_EQ(0u, S::IsAssetPreviewedActivatedInOtherProcesses(m_db, 21, {kP, kQ}, bOther));
    EXPECT_FALSE(bOther);
    ASSERT_EQ(0u, S::IsAssetPreviewedActivatedInOtherProcesses(m_db, 10, {}, bOther));
    EXPECT_FALSE(bOther);

    // An empty list deletes nothing; it does not mean all processes.
    ASSERT_EQ(0u, S::DeletePreviewActivationsForProcessIDs(m_db, {}));
    EXPECT_EQ("4:400:2:1:0:0:2", Rows());
    ASSERT_EQ(0u, S::DeletePreviewActivationsForProcessIDs(m_db, {kP, kQ}));
    EXPECT_EQ("", Rows());
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetAllPreviewActivationProcessIDs(m_db, processes));
}

TEST_F(GOrchidraSqlPreviewActivationTest, BrokenStatesAreRefusedAndChangeNothing)
{
    TUInt32 count = 0;
    TActivationToken sub = 0;
    bool bPending = false;
    // Face 5 has no asset file to form a group from, so it is refused before any row is left
    // behind.
    EXPECT_EQ(CoreErrorCodes::kNotFound,
              S::AddPreviewActivationReference(m_db, 5, kP, count, sub, bPending));
    EXPECT_EQ("", Rows());

    Add(4, kP);
    // A stored count of 0 contradicts the 2 passed by the caller, and the removal fails.
    Exec("UPDATE FontPreviewActivation SET ref_count = 0;");
    EXPECT_EQ(CoreErrorCodes::kFatalError, S::RemovePreviewActivationReference(m_db, 4, kP, 2));
    // A second row for the same face and process makes the pair ambiguous. Both adding and
    // removing must then fail and leave the two rows as they were.
    Exec("INSERT INTO FontPreviewActivation (fontface_id, processId, activation_token) VALUES (4, 300, 0);");
    const std::string before = Rows();
    EXPECT_EQ(CoreErrorCodes::kFatalError,
              S::AddPreviewActivationReference(m_db, 4, kP, count, sub, bPending));
    EXPECT_EQ(CoreErrorCodes::kFatalError, S::RemovePreviewActivationReference(m_db, 4, kP, 3));
    EXPECT_EQ(before, Rows());
    // A count of 0 removes the group like a count of 1: both rows of the face.
    ASSERT_EQ(0u, S::RemovePreviewActivationReference(m_db, 4, kP, 0));
    EXPECT_EQ("", Rows());
}

TEST_F(GOrchidraSqlPreviewActivationTest, DeletingThePreviewsOfAnAssetFile)
{
    // No preview uses the file yet, and that counts as success.
    ASSERT_EQ(0u, S::DeletePreviewActivationsForAssetID(m_db, 10));
    Add(4, kP);
    Add(4, kQ);
    Add(1, kP);
    ASSERT_EQ(0u, S::DeletePreviewActivationsForAssetID(m_db, 20));
    EXPECT_EQ("1:300:1:1:0:0:1", Rows());
    // The links to file 21 are gone too, although only file 20 was named: the whole activation of
    // face 4 is deleted, in both processes.
    EXPECT_EQ(0, Number("SELECT COUNT(*) FROM FontPreviewActivationFile WHERE AssetFile_id IN (20, 21);"));
    // The asset file can go now that no preview names it.
    Exec("DELETE FROM FontFaceFile WHERE AssetFile_id = 20; DELETE FROM AssetFile WHERE id = 20;");
}
