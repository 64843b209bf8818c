/*
 * Checks how font versions and font records are ranked, how records are read from the database,
 * and how faces that clash by name are grouped. The ranking tests need no database: they build
 * records in memory and ask for the better of two, then prove that the predicates given to
 * std::sort are valid orders. The fixture tests read the records of stored faces, whose files are
 * resolved against the vault directory, and pass the same ids to the conflict search. The last
 * test compares that search with a simple reference walk over several hundred random faces.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "CoreErrorCodes.h"
#include "GFileSystem.h"
#include "GFontActivationUtils.h"
#include "GOrchidraConfig.h"
#include "QueryTestSupport.h"

namespace
{
typedef GFontActivationUtils U;
typedef U::SFontInfo Info;

// The defaults make two records equal in all but the id, so a ranking case states just the fields
// its rule looks at. The names stay empty, since ranking does not need them here.
Info Record(TUInt32 id, EActivationMode mode = kActivationMode_inactive,
            EFontType type = kFontType_TrueType, const std::string& version = "1.0",
            EFontLocationType location = kLocationType_Vault, const std::string& foundry = "Acme",
            TUInt32 glyphSeal = 100)
{
    Info info;
    info.fontID = id;
    info.mode = mode;
    info.fontType = type;
    info.version = version;
    info.location = location;
    info.foundryName = foundry;
    info.glyphsealChecksum = glyphSeal;
    return info;
}

// The result starts as false, so a call that writes nothing reads as a win for the right side. An
// empty foundry and kFontType_Invalid mean that the caller has no preference.
bool LeftWins(const Info& left, const Info& right, bool bIgnoreActive = false,
              const std::string& foundry = "", EFontType type = kFontType_Invalid)
{
    bool pickLeft = false;
    EXPECT_EQ(0u, U::PickBestMatch(left, right, bIgnoreActive, pickLeft, foundry, type));
    return pickLeft;
}

// Keeps the order of the records, because the tests compare ranking as well as membership.
std::vector<TUInt32> IdsOf(const U::TFontInfoVector& infos)
{
    std::vector<TUInt32> ids;
    for (const Info& info : infos)
        ids.push_back(info.fontID);
    return ids;
}
}  // namespace

TEST(GFontActivationUtilsRankingTest, VersionsCompareByScaledParts)
{
    // Parts after the first dot are compared as decimal fractions, not as whole numbers: 1.9 beats
    // 1.10 as 0.9 beats 0.10, and 1.5 equals 1.50. Leading zeros count after the dot, so 1.2 beats
    // 001.002, but not before it. Text before the first number makes the major part 0, which is
    // why "Version 2.001" equals "0.001". A minor part of seven digits counts as 0, an empty
    // version equals "0", and blanks around a part are ignored.
    const struct
    {
        const char* left;
        const char* right;
        TUInt32 code;
        bool leftWins;
    } cases[] = {
        {"1.9", "1.10", 0, true},          {"1.5", "1.50", U::kVersionsEqual, false},
        {"2", "1.999", 0, true},           {"1.2", "001.002", 0, true},
        {"1.0.1", "1.0", 0, true},         {"1.2.3", "1.2.30", U::kVersionsEqual, false},
        {"1.2.3", "1.2.3.4", 0, true},     {"Version 2.001", "0.001", U::kVersionsEqual, false},
        {"1.1234567", "1.0", U::kVersionsEqual, false}, {"", "0", U::kVersionsEqual, false},
        {" 3 .5", "3.4", 0, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.left) + " vs " + c.right);
        // Equal versions leave pickLeft as it was.
        bool pickLeft = !c.leftWins;
        EXPECT_EQ(c.code, U::PickBestVersion(c.left, c.right, pickLeft));
        // The start value is the opposite of leftWins. In a row with code 0 the call must
        // therefore write the answer, and in a row with equal versions, where it starts as true,
        // it must write nothing.
        EXPECT_EQ(c.code == 0 ? c.leftWins : !c.leftWins, pickLeft);
    }
    // The -1 values would show an output that was never written. The minor part 2 is scaled to
    // 200000 and the patch part 3 to 30000; the fourth part has no output of its own.
    int major = -1, minor = -1, patch = -1;
    EXPECT_EQ(0u, U::VersionStringToNumber("1.2.3.4", major, minor, patch));
    EXPECT_EQ(1, major);
    EXPECT_EQ(200000, minor);
    EXPECT_EQ(30000, patch);
}

TEST(GFontActivationUtilsRankingTest, BestMatchFollowsTheRulesInOrder)
{
    // Where a rule could be hidden by a later one, the losing record is given the later advantage.
    // The inactive face of version 2.0 loses to the active one of 1.0, so activation is looked at
    // before version; checksum 5 with id 2 beats checksum 6 with id 1, so the checksum comes
    // before the id. The foundry name is matched with its exact case, as "adobe systems" gets no
    // preference. The two OpenType kinds are equal in rank, so their row is settled by the lower
    // id.
    const struct
    {
        const char* name;
        Info better;
        Info worse;
        bool bIgnoreActive;
    } cases[] = {
        {"missing loses to inactive", Record(1, kActivationMode_inactive, kFontType_TrueType, "1.0"),
         Record(2, kActivationMode_missing, kFontType_OpenTypePostscript, "9.0"), false},
        {"active beats a higher version",
         Record(1, kActivationMode_userTemporary), Record(2, kActivationMode_inactive, kFontType_TrueType, "2.0"),
         false},
        {"ignoring activation, the higher version",
         Record(2, kActivationMode_inactive, kFontType_TrueType, "2.0"), Record(1, kActivationMode_userTemporary),
         true},
        {"active vault beats active system",
         Record(2, kActivationMode_system, kFontType_TrueType, "1.0", kLocationType_Vault, "Acme", 900),
         Record(1, kActivationMode_system, kFontType_TrueType, "1.0", kLocationType_System), false},
        {"two missing faces count as active",
         Record(2, kActivationMode_missing, kFontType_TrueType, "1.0", kLocationType_LeftInPlace, "Acme", 900),
         Record(1, kActivationMode_missing, kFontType_TrueType, "1.0", kLocationType_SystemUser), false},
        {"OpenType beats PostScript", Record(2, kActivationMode_inactive, kFontType_OpenTypeTrueType),
         Record(1, kActivationMode_inactive, kFontType_Postscript, "5.0"), false},
        {"PostScript beats TrueType", Record(2, kActivationMode_inactive, kFontType_Postscript),
         Record(1, kActivationMode_inactive, kFontType_TrueType, "5.0"), false},
        {"TrueType beats the rest", Record(2, kActivationMode_inactive, kFontType_TrueType),
         Record(1, kActivationMode_inactive, kFontType_DoubleByteCID, "5.0"), false},
        {"Adobe Systems of one type",
         Record(2, kActivationMode_inactive, kFontType_TrueType, "1.0", kLocationType_Vault, "Adobe Systems"),
         Record(1, kActivationMode_inactive, kFontType_TrueType, "5.0", kLocationType_Vault, "adobe systems"),
         false},
        {"left in place for now beats the vault",
         Record(2, kActivationMode_inactive, kFontType_TrueType, "1.0", kLocationType_LeftInPlaceTemporary),
         Record(1, kActivationMode_inactive, kFontType_TrueType, "1.00", kLocationType_Vault), false},
        {"vault beats Google", Record(2, kActivationMode_inactive, kFontType_TrueType, "1", kLocationType_Vault),
         Record(1, kActivationMode_inactive, kFontType_TrueType, "1", kLocationType_Google), false},
        {"Google beats web",
         Record(2, kActivationMode_inactive, kFontType_TrueType, "1", kLocationType_Google),
         Record(1, kActivationMode_inactive, kFontType_TrueType, "1", kLocationType_Cloud), false},
        {"web beats Typekit", Record(2, kActivationMode_inactive, kFontType_TrueType, "1", kLocationType_Cloud),
         Record(1, kActivationMode_inactive, kFontType_TrueType, "1", kLocationType_Typekit), false},
        {"Typekit beats the rest",
         Record(2, kActivationMode_inactive, kFontType_TrueType, "1", kLocationType_Typekit),
         Record(1, kActivationMode_inactive, kFontType_TrueType, "1", kLocationType_LeftInPlace), false},
        {"lower checksum", Record(2, kActivationMode_inactive, kFontType_TrueType, "1", kLocationType_Vault, "A", 5),
         Record(1, kActivationMode_inactive, kFontType_TrueType, "1", kLocationType_Vault, "A", 6), false},
        {"lower id", Record(1), Record(2), false},
        {"the two OpenType kinds tie", Record(1, kActivationMode_inactive, kFontType_OpenTypePostscript),
         Record(2, kActivationMode_inactive, kFontType_OpenTypeTrueType), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Asking in both orders rules out an answer that merely favours one side, such as a tie
        // reported as a win for the left.
        EXPECT_TRUE(LeftWins(c.better, c.worse, c.bIgnoreActive));
        EXPECT_FALSE(LeftWins(c.worse, c.better, c.bIgnoreActive));
    }
    // The caller's preferences come before the built-in type and foundry rules.
    const Info cid = Record(2, kActivationMode_inactive, kFontType_DoubleByteCID, "1", kLocationType_Vault, "Zed");
    // By the built-in rules this record would win, since OpenType ranks above the double-byte
    // type. The type preference alone and the foundry preference alone must each turn that around.
    const Info openType = Record(1, kActivationMode_inactive, kFontType_OpenTypePostscript);
    EXPECT_TRUE(LeftWins(cid, openType, false, "", kFontType_DoubleByteCID));
    EXPECT_TRUE(LeftWins(cid, openType, false, "Zed"));
    // The default-built record on the left is refused. The flag is still changed to true, so a
    // caller must look at the returned code before using it.
    bool pickLeft = false;
    EXPECT_EQ(CoreErrorCodes::kInvalidParam,
              U::PickBestMatch(Info(), openType, false, pickLeft, "", kFontType_Invalid));
    EXPECT_TRUE(pickLeft);
}

// std::sort has undefined behaviour when its predicate is not a strict weak order, so the
// properties are tried on each pair and triple of the sample. Both predicates sort conflict
// groups.
TEST(GFontActivationUtilsRankingTest, PredicatesAreStrictWeakOrders)
{
    // The fixed seed repeats the same numbers on each run. The arguments of the Record call below
    // are evaluated in an order the language leaves open, so another compiler may build other
    // records; the properties must hold for those too.
    std::mt19937 random(7);
    const EActivationMode modes[] = {kActivationMode_invalid, kActivationMode_inactive,
                                     kActivationMode_missing, kActivationMode_userPermanent,
                                     kActivationMode_system};
    const EFontType types[] = {kFontType_TrueType, kFontType_Postscript, kFontType_OpenTypeTrueType,
                               kFontType_OpenTypePostscript, kFontType_Unknown};
    const EFontLocationType locations[] = {kLocationType_Vault, kLocationType_System,
                                           kLocationType_LeftInPlaceTemporary, kLocationType_Google};
    // 1.5 and 1.50 are equal versions with different texts, which makes ties that later rules have
    // to break.
    const char* versions[] = {"1.9", "1.10", "1.5", "1.50", "2"};
    std::vector<Info> records;
    for (TUInt32 i = 0; i < 48; ++i)
    {
        // The divisors are the lengths of the arrays above, so an added entry needs its divisor
        // raised. With 20 possible ids for 48 records, some ids must repeat, which allows records
        // that no rule can tell apart.
        Info info = Record(1 + random() % 20, modes[random() % 5], types[random() % 5],
                           versions[random() % 5], locations[random() % 4],
                           random() % 2 ? "Adobe Systems" : "Acme", random() % 3);
        records.push_back(info);
    }
    for (bool (*less)(const Info&, const Info&) : {&U::PickBestPredicate, &U::PickBestIgnoreActivePredicate})
    {
        for (const Info& a : records)
        {
            // Irreflexive: a record is never better than itself.
            EXPECT_FALSE(less(a, a));
            for (const Info& b : records)
            {
                // Asymmetric: two records can't each be better than the other.
                if (less(a, b))
                {
                    EXPECT_FALSE(less(b, a));
                }
                for (const Info& c : records)
                {
                    // Transitive: without this the sorted order would depend on the order of the
                    // input.
                    if (less(a, b) && less(b, c))
                    {
                        EXPECT_TRUE(less(a, c));
                    }
                    // Being equal must be transitive too. A rule that applies to some pairs of
                    // records and not to others easily breaks this while passing the three checks
                    // before it.
                    const bool abEqual = !less(a, b) && !less(b, a);
                    const bool bcEqual = !less(b, c) && !less(c, b);
                    if (abEqual && bcEqual)
                    {
                        EXPECT_TRUE(!less(a, c) && !less(c, a));
                    }
                }
            }
        }
    }
}

// ---- Records and conflicts on the fixture library ----

class GFontActivationUtilsTest : public QueryLibraryTest
{
protected:
    // GoogleTest skips the test body after a fatal failure here, so the tests may count on m_vault
    // being filled.
    void SetUp() override
    {
        QueryLibraryTest::SetUp();
        ASSERT_EQ(0u, GOrchidraConfig::GetVaultDirectory(m_vault));
        std::filesystem::create_directories(m_vault);  // a vault that exists
    }

    const U& Utils() { return U::GetSharedInstance(); }

    // The conflict groups as the rules lay them down, made with the plain
    // walks of CheckListForConflicts and CheckForActiveConflicts.
    std::vector<U::SConflict> ReferenceConflicts(const std::vector<TUInt32>& ids, bool bIgnoreActive,
                                                 bool bIncludeDisplayName)
    {
        // Serves as the yardstick for the indexed search. It takes the first record left, collects
        // its group out of the records, sorts it and finds its active counterpart, until no record
        // is left. The records are keyed by PostScript name, so the groups come out in the order
        // of their first names.
        U::TFontInfoMultiMap records;
        U::TFontInfoMultiMap active;
        EXPECT_EQ(0u, Utils().GetSFontInfo(ids, records));
        EXPECT_EQ(0u, Utils().GetActiveFontSFontInfo(active));
        std::vector<U::SConflict> conflicts;
        while (!records.empty())
        {
            // A copy, because the walk below takes the entry out of the map while the names are
            // still needed.
            const Info first = records.begin()->second;
            U::SConflict conflict;
            // The same map is passed as the one to search and the one to remove from. The first
            // record must go with its group, or the loop would not end.
            U::CheckListForConflicts(first.postScriptName, first.displayName, records,
                                     bIncludeDisplayName, records, conflict.sortedConflicts);
            std::sort(conflict.sortedConflicts.begin(), conflict.sortedConflicts.end(),
                      bIgnoreActive ? &U::PickBestIgnoreActivePredicate : &U::PickBestPredicate);
            U::TFontInfoVector matches;
            // The active face is looked up with the names of the group's first record in map
            // order, not with those of the best one after sorting.
            U::CheckForActiveConflicts(first, active, bIncludeDisplayName, matches);
            // Active matches are ranked with the activation rules even when the group itself was
            // sorted without them.
            std::sort(matches.begin(), matches.end(), &U::PickBestPredicate);
            // With no match the active record keeps its defaults, and its id 0 stands for none.
            if (!matches.empty())
                conflict.activatedConflict = matches.front();
            conflicts.push_back(conflict);
        }
        return conflicts;
    }

    std::string m_vault;
};

TEST_F(GFontActivationUtilsTest, RecordsCarryEveryFieldAndTheFileToActivate)
{
    // Face 1 gets a token to recognise, and face 2 a relative path to show that such paths are
    // taken from the vault directory.
    Exec("UPDATE FontActivation SET activationID = 77 WHERE face_id = 1;"
         "UPDATE AssetFile SET local_path = 'rel/bold.ttf' WHERE id = 2;");
    U::TFontInfoMap records;
    ASSERT_EQ(0u, Utils().GetSFontInfo({1, 2, 3, 4, 5, 6}, records));
    // The size has to be checked first: the lookups below use operator[], which would quietly add
    // an empty record for a missing id.
    ASSERT_EQ(6u, records.size());
    const Info& vault = records[1];
    EXPECT_EQ("Alpha-Regular", vault.postScriptName);
    EXPECT_EQ("Alpha Regular", vault.displayName);
    EXPECT_EQ("Acme", vault.foundryName);
    EXPECT_EQ(11u, vault.glyphsealChecksum);
    EXPECT_EQ(kFontType_TrueType, vault.fontType);
    EXPECT_EQ("1.9", vault.version);
    EXPECT_EQ(kLocationType_Vault, vault.location);
    EXPECT_EQ(kPlatform_Win, vault.platformType);
    EXPECT_EQ(kActivationMode_userPermanent, vault.mode);
    EXPECT_EQ(77u, vault.activationToken);
    // Paths stored relative get the vault directory in front, while absolute ones, such as those
    // of faces 4 and 6, are used as they are.
    EXPECT_EQ(m_vault + "/A/alpha.ttf", vault.activationFile.GetFullPath());
    EXPECT_EQ(m_vault + "/rel/bold.ttf", records[2].activationFile.GetFullPath());
    EXPECT_EQ(m_vault + "/G/beta.otf", records[3].activationFile.GetFullPath());
    EXPECT_EQ("/typekit/beta50.otf", records[4].activationFile.GetFullPath());
    EXPECT_EQ(kFontType_OpenTypePostscript, records[4].fontType);
    // An inactive face has token 0 and user id 0.
    EXPECT_EQ(kActivationMode_inactive, records[5].mode);
    EXPECT_EQ(0u, records[5].activationToken);
    EXPECT_EQ(0u, records[5].activationUserID);
    EXPECT_EQ("/tmp/obrien.pfb", records[6].activationFile.GetFullPath());
    EXPECT_EQ(kActivationMode_missing, records[6].mode);

    // This overload is keyed by PostScript name, and the multimap keeps both faces called
    // Alpha-Regular; the map above is keyed by face id.
    U::TFontInfoMultiMap byName;
    ASSERT_EQ(0u, Utils().GetSFontInfo({5, 1}, byName));
    EXPECT_EQ(2u, byName.count("Alpha-Regular"));
    U::TFontInfoVector inOrder;
    ASSERT_EQ(0u, Utils().GetSFontInfo({6}, inOrder));
    EXPECT_EQ(1u, inOrder.size());
}

TEST_F(GFontActivationUtilsTest, ReadersReportMissingFacesAndRefuseEscapingPaths)
{
    // Starts with a record in it, so the empty request also proves that old content is cleared.
    U::TFontInfoVector records{Info()};
    EXPECT_EQ(0u, Utils().GetSFontInfo({}, records));
    EXPECT_TRUE(records.empty());
    // When none of the ids exist the call succeeds with no records; the error below is for a
    // request that is met in part.
    EXPECT_EQ(0u, Utils().GetSFontInfo({98, 99}, records));
    EXPECT_TRUE(records.empty());
    // The records that were found are still handed over along with the error.
    EXPECT_EQ(U::kInvalidFontIDs, Utils().GetSFontInfo({1, 99}, records));
    EXPECT_EQ(IdList({1}), IdsOf(records));
    // A repeated id counts as a missing one: two ids are asked for and one record comes back.
    EXPECT_EQ(U::kInvalidFontIDs, Utils().GetSFontInfo({3, 3}, records));
    EXPECT_EQ(1u, records.size());

    U::TFontInfoMultiMap active;
    ASSERT_EQ(0u, Utils().GetActiveFontSFontInfo(active));
    U::TFontInfoVector activeRecords;
    for (const auto& entry : active)
        activeRecords.push_back(entry.second);
    // The order is that of the names, Alpha-Bold, Alpha-Regular and Beta_50%, not that of the ids.
    // Face 6, whose mode is missing, is not among the active ones.
    EXPECT_EQ(IdList({2, 1, 4}), IdsOf(activeRecords));

    // A vault path that climbs out of the vault is never made into a file.
    Exec("UPDATE AssetFile SET local_path = '../../etc/passwd' WHERE id = 1;");
    EXPECT_EQ(GFileSystem::kInvalidPath, Utils().GetSFontInfo({1}, records));
}

TEST_F(GFontActivationUtilsTest, ConflictGroupsAreNamedSortedAndPairedWithTheActiveFace)
{
    // Face 5 now has a higher version than face 1, which has 1.9 and is active, so the two ways of
    // sorting give opposite orders.
    Exec("UPDATE FontFace SET font_version = '2.0' WHERE id = 5;");
    std::vector<U::SConflict> conflicts;
    ASSERT_EQ(0u, Utils().FindConflictsAndSortViaPickBestMatch({1, 2, 3, 4, 5, 6}, U::kDontIgnoreActiveFonts,
                                                               U::kDontIncludeDisplayName, conflicts));
    // Six faces make five groups, as faces 1 and 5 share a PostScript name.
    ASSERT_EQ(5u, conflicts.size());
    std::vector<std::string> names;
    for (const auto& conflict : conflicts)
        names.push_back(conflict.sortedConflicts.front().postScriptName);
    EXPECT_EQ((std::vector<std::string>{"Alpha-Bold", "Alpha-Regular", "Beta-Regular", "Beta_50%", "O'Brien"}),
              names);
    // Activation outranks version here, so the active face 1 comes first.
    EXPECT_EQ(IdList({1, 5}), IdsOf(conflicts[1].sortedConflicts));
    EXPECT_EQ(1u, conflicts[1].activatedConflict.fontID);
    // A group without an active face is told by id 0 and the invalid mode.
    EXPECT_EQ(0u, conflicts[2].activatedConflict.fontID);
    EXPECT_EQ(kActivationMode_invalid, conflicts[2].activatedConflict.mode);

    ASSERT_EQ(0u, Utils().FindConflictsAndSortViaPickBestMatch({1, 5}, U::kIgnoreActiveFonts,
                                                               U::kDontIncludeDisplayName, conflicts));
    ASSERT_EQ(1u, conflicts.size());
    // Without activation, version 2.0 beats 1.9. The active face 1 is still reported, since the
    // flag changes just the sorting.
    EXPECT_EQ(IdList({5, 1}), IdsOf(conflicts[0].sortedConflicts));
    EXPECT_EQ(1u, conflicts[0].activatedConflict.fontID);

    // A display name joins the group of the first record that has it.
    Exec("UPDATE FontFace SET display_name = 'Alpha Bold' WHERE id = 3;");
    ASSERT_EQ(0u, Utils().FindConflictsAndSortViaPickBestMatch({2, 3, 4}, U::kDontIgnoreActiveFonts, true,
                                                               conflicts));
    ASSERT_EQ(2u, conflicts.size());
    // The best face of a group and its active face are chosen separately: face 3 leads, while face
    // 2 is the active one.
    EXPECT_EQ(IdList({3, 2}), IdsOf(conflicts[0].sortedConflicts));
    EXPECT_EQ(2u, conflicts[0].activatedConflict.fontID);
    EXPECT_EQ(IdList({4}), IdsOf(conflicts[1].sortedConflicts));

    // No ids at all is a wrong call, but a list of unknown ids is a valid search with no result.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam,
              Utils().FindConflictsAndSortViaPickBestMatch({}, false, false, conflicts));
    EXPECT_EQ(0u, Utils().FindConflictsAndSortViaPickBestMatch({98}, false, false, conflicts));
    EXPECT_TRUE(conflicts.empty());
    // Unlike GetSFontInfo, which hands over what it found, the search gives no groups when some of
    // the ids are unknown.
    EXPECT_EQ(U::kInvalidFontIDs, Utils().FindConflictsAndSortViaPickBestMatch({1, 98}, false, false, conflicts));
    EXPECT_TRUE(conflicts.empty());
}

TEST_F(GFontActivationUtilsTest, IndexedSearchGivesTheGroupsOfThePlainWalk)
{
    // The fixed seed makes a failure repeatable.
    std::mt19937 random(11);
    std::vector<TUInt32> ids;
    // One transaction for all the inserts spares SQLite a commit for each statement.
    Exec("BEGIN;");
    for (int id = 100; id < 400; ++id)
    {
        // With 300 faces, 40 PostScript names and 30 display names, many faces must share a name.
        // The two are drawn independently, so a display name can tie faces of different PostScript
        // names together.
        const int name = random() % 40;
        AddFixtureFace(id, "PS" + std::to_string(name), "Display" + std::to_string(random() % 30),
                       1 + random() % 2, random() % 2 ? "TrueType" : "OpenType - PS", 1 + random() % 3, 2,
                       "x", "2020-01-01", std::to_string(random() % 3) + "." + std::to_string(random() % 12),
                       random() % 5);
        // Every face gets a file of its own, so that its record has a path to resolve.
        Exec("INSERT INTO AssetFile (id, local_path, local_dir, file_size, isDizovariFile) VALUES (" +
             std::to_string(id) + ", 'F/" + std::to_string(id) + ".ttf', 'F', 1, 1);"
             "INSERT INTO FontFaceFile (FontFace_id, AssetFile_id) VALUES (" +
             std::to_string(id) + ", " + std::to_string(id) + ");");
        // Faces without a row, active ones and missing ones are mixed, so the ranking and the
        // search for active faces both have something to decide.
        if (random() % 3 == 0)
            SetActivation(id, random() % 2 ? kActivationMode_userPermanent : kActivationMode_missing);
        // About a quarter of the faces are not asked for but stay in the database. The active
        // counterpart of a group may therefore be a face outside the list.
        if (random() % 4 != 0)
            ids.push_back(id);
    }
    Exec("COMMIT;");
    for (bool bIgnoreActive : {false, true})
        for (bool bIncludeDisplayName : {false, true})
        {
            SCOPED_TRACE(std::to_string(bIgnoreActive) + std::to_string(bIncludeDisplayName));
            std::vector<U::SConflict> conflicts;
            ASSERT_EQ(0u, Utils().FindConflictsAndSortViaPickBestMatch(ids, bIgnoreActive, bIncludeDisplayName,
                                                                       conflicts));
            // Both results are made from the same unchanged database, so any difference comes from
            // the way of searching.
            const std::vector<U::SConflict> expected = ReferenceConflicts(ids, bIgnoreActive, bIncludeDisplayName);
            // A fatal check, because the loop below uses one index for both lists.
            ASSERT_EQ(expected.size(), conflicts.size());
            for (size_t i = 0; i < expected.size(); ++i)
            {
                // Comparing by position covers the order of the groups and the ranking inside each
                // of them.
                EXPECT_EQ(IdsOf(expected[i].sortedConflicts), IdsOf(conflicts[i].sortedConflicts)) << i;
                EXPECT_EQ(expected[i].activatedConflict.fontID, conflicts[i].activatedConflict.fontID) << i;
            }
        }
}
