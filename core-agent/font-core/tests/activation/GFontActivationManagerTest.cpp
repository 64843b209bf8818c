/*
 * Tests the building blocks of the activation manager: records in a map, companion faces of one
 * file, the write to the database, the lock, OS registration and the rules for deactivation.
 * Changes travel in two steps: manager calls collect records in a TActivationMap, and
 * WriteActivationInfoToDatabase stores such a map as a whole. OS calls go to a fake registry that
 * remembers registrations, calls and notifications. A manager built with true holds a lock until
 * it is destroyed, and its destructor also sends the pending notice, so the inner blocks in these
 * tests matter.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "ActivationTestSupport.h"
#include "CoreErrorCodes.h"
#include "GFontActivationManager.h"

namespace
{
typedef GFontActivationManager M;
typedef M::SFontActivationInfo Info;

// Token 0 is the default, the same value that faces have after deactivation.
Info Record(TUInt32 id, EActivationMode mode, TUInt64 token = 0)
{
    Info info;
    info.fontID = id;
    info.eMode = mode;
    info.activationToken = token;
    return info;
}

class GFontActivationManagerTest : public ActivationDatabaseTest
{
protected:
    void SetUp() override
    {
        ActivationDatabaseTest::SetUp();
        UseFakeRegistry();
    }
};
}  // namespace

// These calls work on the map passed in, so a manager without the lock is enough.
TEST_F(GFontActivationManagerTest, RecordsRefuseInvalidModesAndKeepTheFirstRecordOfAFace)
{
    M manager(false);
    M::TActivationMap map;
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, manager.AddActivationInfoToContainer(Record(1, kActivationMode_invalid), map));
    EXPECT_TRUE(map.empty());
    // Returns 0 for the dropped record too, so the return value doesn't tell whether the map
    // changed. The first record stays whole: mode userTemporary and token 5, with nothing taken
    // over from the second.
    EXPECT_EQ(0u, manager.AddActivationInfoToContainer(Record(1, kActivationMode_userTemporary, 5), map));
    // Without face-level support a second record of the face is dropped.
    EXPECT_EQ(0u, manager.AddActivationInfoToContainer(Record(1, kActivationMode_userPermanent, 6), map));
    ASSERT_EQ(1u, map.size());
    EXPECT_EQ(kActivationMode_userTemporary, map[1].eMode);
    EXPECT_EQ(5u, map[1].activationToken);
    // A face that isn't in the map is reported as not found and is not added.
    EXPECT_EQ(CoreErrorCodes::kNotFound, M::MarkFontAsBroadcasted(2, map));
    EXPECT_EQ(0u, M::MarkFontAsBroadcasted(1, map));
    EXPECT_TRUE(map[1].bBroadcasted);
}

// The OS takes in a font file as a whole, so a change to one face concerns the others in its file.
// The vault face shows the limit: it gets no companions.
TEST_F(GFontActivationManagerTest, CompanionFacesAreTheOtherFacesOfFilesLeftInPlace)
{
    const std::string collection = MakeCollection({"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSerif.ttf"}, "Three.ttc");
    AddFace(11, "DejaVuSans", collection);
    AddFace(12, "DejaVuSans-Bold", collection);
    AddFace(13, "DejaVuSerif", collection);
    AddFace(20, "VaultFace", "V/vault.ttf", kLocationType_Vault);
    M manager(false);
    std::vector<TUInt32> additional;
    // The faces passed in are left out of the result: asking for 12 out of 11, 12 and 13 gives 11
    // and 13.
    ASSERT_EQ(0u, manager.GetAdditionalActivationFontFaces({12}, additional));
    EXPECT_EQ((std::vector<TUInt32>{11, 13}), additional);
    // The same vector is passed again and must hold 12 alone afterwards, so each call replaces the
    // old content. The vault face below even has to empty it.
    ASSERT_EQ(0u, manager.GetAdditionalActivationFontFaces({13, 11}, additional));
    EXPECT_EQ((std::vector<TUInt32>{12}), additional);
    ASSERT_EQ(0u, manager.GetAdditionalActivationFontFaces({20}, additional));
    EXPECT_TRUE(additional.empty());

    M::TActivationMap map;
    // The face itself and its two companions all get the given mode and token, which makes three
    // records from one call.
    ASSERT_EQ(0u, manager.AddAdditionalFacesToMap(12, kActivationMode_userPermanent, 9, map));
    ASSERT_EQ(3u, map.size());
    for (TUInt32 id : {11u, 12u, 13u})
    {
        EXPECT_EQ(kActivationMode_userPermanent, map[id].eMode);
        EXPECT_EQ(9u, map[id].activationToken);
    }
    // Face 0 is recorded alone, without looking for companions.
    M::TActivationMap zero;
    ASSERT_EQ(0u, manager.AddAdditionalFacesToMap(0, kActivationMode_userTemporary, 1, zero));
    ASSERT_EQ(1u, zero.size());
    EXPECT_EQ(0u, zero.begin()->first);
}

// The design plugin mode in the map is accepted but leaves no token in the database, and that is
// not an error for the map.
TEST_F(GFontActivationManagerTest, MapsAreWrittenInOneTransactionAndTheFirstDesignModeNever)
{
    const std::string file = CopyFont("DejaVuSans.ttf");
    AddFace(1, "DejaVuSans", file);
    AddFace(2, "Other", CopyFont("DejaVuSerif.ttf"));
    M::TActivationMap map;
    map[1] = Record(1, kActivationMode_userPermanent, 77);
    map[2] = Record(2, kActivationMode_designPluginAuto, 5);
    ASSERT_EQ(0u, M::WriteActivationInfoToDatabase(map));
    EXPECT_EQ(kActivationMode_userPermanent, Mode(1));
    EXPECT_EQ("77", Token(1));
    EXPECT_EQ("{none}", Token(2));
    // An empty map is a success, so callers needn't check for changes before writing.
    EXPECT_EQ(0u, M::WriteActivationInfoToDatabase(M::TActivationMap()));
    // A face that does not exist fails the whole map.
    map[99] = Record(99, kActivationMode_userTemporary, 1);
    // Face 1 exists and would be a valid change by itself. That its token is still 77 and not 78
    // afterwards shows that the failure of face 99 undid the whole write.
    map[1] = Record(1, kActivationMode_userTemporary, 78);
    EXPECT_NE(0u, M::WriteActivationInfoToDatabase(map));
    EXPECT_EQ("77", Token(1));
}

TEST_F(GFontActivationManagerTest, TheSecondManagerWaitsForTheFirstToLetGo)
{
    // Atomic because the other thread writes it while this one reads.
    std::atomic<bool> bSecondLocked(false);
    // Declared outside the block so that it can be joined after the first manager is gone. Joining
    // inside would wait forever, as the thread itself waits for that manager's lock.
    std::thread other;
    {
        M first(true);
        ASSERT_TRUE(first.IsLocked());
        // The lock is recursive: a second manager of the same thread locks too.
        M nested(true);
        EXPECT_TRUE(nested.IsLocked());
        other = std::thread([&] {
            // The constructor blocks here until both managers of the main thread are destroyed,
            // and then holds the lock.
            M second(true);
            bSecondLocked = second.IsLocked();
        });
        // Gives the other thread time to reach the lock. The check after it uses EXPECT, since
        // leaving the test with a joinable std::thread would terminate the program.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(bSecondLocked);
    }
    other.join();
    EXPECT_TRUE(bSecondLocked);
}

// The manager remembers that something changed and notifies once in its destructor. Two changes
// give a count of 0 while it lives and 1 afterwards, and a manager that changed nothing adds none.
TEST_F(GFontActivationManagerTest, TheRegistryIsToldOnceForAllChangesOfAManager)
{
    const std::string file = CopyFont("DejaVuSans.ttf");
    AddFace(1, "DejaVuSans", file);
    {
        M untouched(false);
    }
    EXPECT_EQ(0, m_registry->notifications);
    {
        M manager(true);
        M::TActivationMap map;
        ASSERT_EQ(0u, manager.OSActivateFont(1, "DejaVuSans", GFileSystemSpec(file), kFontType_TrueType,
                                             kActivationMode_userTemporary, 0, map));
        ASSERT_EQ(0u, manager.OSDeactivateFont(1, "DejaVuSans", GFileSystemSpec(file), kFontType_TrueType, 0, map));
        EXPECT_EQ(0, m_registry->notifications);
    }
    EXPECT_EQ(1, m_registry->notifications);
    {
        M next(false);
    }
    EXPECT_EQ(1, m_registry->notifications);
}

// The names reported by the registry are matched to the database faces, and the index of the name
// goes into the token. DejaVuSans has index 0. "DejaVu Sans-Bold" differs by a space but still
// finds index 1. "Unmatched" finds none and gets token 0, yet is recorded as active because its
// file is registered.
TEST_F(GFontActivationManagerTest, RegistrationRecordsEveryFaceOfTheFileWithTheTokenOfItsName)
{
    const std::string collection = MakeCollection({"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}, "Pair.ttc");
    AddFace(1, "DejaVuSans", collection);
    AddFace(2, "DejaVu Sans-Bold", collection);  // matches at level 2
    AddFace(3, "Unmatched", collection);
    m_registry->faceNames[collection] = {"DejaVuSans", "DejaVuSans-Bold"};
    M manager(true);
    M::TActivationMap map;
    ASSERT_EQ(0u, manager.OSActivateFont(1, "DejaVuSans", GFileSystemSpec(collection), kFontType_TrueType,
                                         kActivationMode_userPermanent, 0, map));
    // The permanent user mode leads to the permanent scope in the registry.
    EXPECT_EQ(GOSFontRegistry::kScope_Permanent, m_registry->registered[collection]);
    ASSERT_EQ(3u, map.size());
    EXPECT_EQ(GOSFontRegistry::MakeToken(collection, 0), map[1].activationToken);
    EXPECT_EQ(GOSFontRegistry::MakeToken(collection, 1), map[2].activationToken);
    EXPECT_EQ(0u, map[3].activationToken);
    for (TUInt32 id : {1u, 2u, 3u})
        EXPECT_EQ(kActivationMode_userPermanent, map[id].eMode);

    // Called for face 2 with an empty name, and still the whole file is taken out and all three
    // faces are recorded as inactive.
    ASSERT_EQ(0u, manager.OSDeactivateFont(2, "", GFileSystemSpec(collection), kFontType_TrueType, 0, map));
    EXPECT_EQ(0u, m_registry->registered.count(collection));
    for (TUInt32 id : {1u, 2u, 3u})
    {
        EXPECT_EQ(kActivationMode_inactive, map[id].eMode);
        EXPECT_EQ(0u, map[id].activationToken);
    }
    // A token that was never registered counts as success.
    EXPECT_EQ(0u, manager.OSDeactivateToken(123, "x"));
}

// The map stays empty on an OS error, so writing it later can't mark a face as active that the OS
// refused.
TEST_F(GFontActivationManagerTest, AFailedRegistrationRecordsNothing)
{
    const std::string file = CopyFont("DejaVuSans.ttf");
    AddFace(1, "DejaVuSans", file);
    m_registry->failingFiles.insert(file);
    M manager(true);
    M::TActivationMap map;
    EXPECT_EQ(M::kOSActivationError, manager.OSActivateFont(1, "DejaVuSans", GFileSystemSpec(file), kFontType_TrueType,
                                                            kActivationMode_userTemporary, 0, map));
    EXPECT_TRUE(map.empty());
}

// Shows which rule answers for which kind of face, and whether the OS is called. A design face
// succeeds without an OS call but is still recorded as inactive. On a client, a system font gets
// kCantDeActivateSystemFonts even though its kind is Required. A server-permanent face is refused
// unless the caller allows it explicitly.
TEST_F(GFontActivationManagerTest, DeactivationRulesInOrder)
{
    const std::string file = CopyFont("DejaVuSans.ttf");
    const struct
    {
        const char* name;
        int location;
        int kind;
        int mode;
        bool bAllowServerPerm;
        GOrchidraConfig::EProductMode productMode;
        TUInt32 code;
        bool bOSCall;
    } cases[] = {
        {"inactive face", kLocationType_LeftInPlace, 0, kActivationMode_inactive, false, GOrchidraConfig::eStandalone, 0, false},
        {"user face", kLocationType_LeftInPlace, 0, kActivationMode_userTemporary, false, GOrchidraConfig::eStandalone, 0, true},
        {"design face", kLocationType_LeftInPlace, 0, kActivationMode_designUserTemporary, false, GOrchidraConfig::eStandalone, 0, false},
        {"required system font", kLocationType_System, kSystemFontKind_Required, kActivationMode_system, false,
         GOrchidraConfig::eStandalone, M::kCantChangeRequiredFontActivation, false},
        {"optional system font", kLocationType_System, kSystemFontKind_Optional, kActivationMode_system, false,
         GOrchidraConfig::eStandalone, 0, true},
        {"system font of a client", kLocationType_SystemUser, kSystemFontKind_Required, kActivationMode_system, false,
         GOrchidraConfig::eClientServer, M::kCantDeActivateSystemFonts, false},
        {"server-permanent face", kLocationType_LeftInPlace, 0, kActivationMode_serverPermanent, false,
         GOrchidraConfig::eStandalone, M::kCantChangeRequiredFontActivation, false},
        {"server-permanent face allowed", kLocationType_LeftInPlace, 0, kActivationMode_serverPermanent, true,
         GOrchidraConfig::eStandalone, 0, true},
    };
    // Every row adds a new face to the same file. Faces of earlier rows may therefore turn up in
    // the map as companions, which is why the checks look at this id and not at the map's size.
    TUInt32 id = 1;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The product mode is a global setting that outlives the row, so each row sets its own and
        // the standalone mode is restored after the loop.
        ASSERT_EQ(0u, GOrchidraConfig::SetProductMode(c.productMode, true));
        AddFace(id, "DejaVuSans", file, c.location, c.kind);
        // A token other than 0, so that its reset to 0 can be seen in the record.
        SetActivation(id, c.mode, 7);
        m_registry->unregisterCalls.clear();
        M manager(true);
        M::TActivationMap map;
        EXPECT_EQ(c.code, manager.DeactivateFont(id, c.bAllowServerPerm, map));
        EXPECT_EQ(c.bOSCall, !m_registry->unregisterCalls.empty());
        // An inactive face also returns 0, but there is no change to look for in the map.
        if (c.code == 0 && c.mode != kActivationMode_inactive)
        {
            ASSERT_EQ(1u, map.count(id));
            EXPECT_EQ(kActivationMode_inactive, map[id].eMode);
            EXPECT_EQ(0u, map[id].activationToken);
        }
        ++id;
    }
    ASSERT_EQ(0u, GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true));
    M manager(true);
    M::TActivationMap map;
    // An unknown id is an error, whereas a default-built SFontInfo is accepted as nothing to do.
    EXPECT_EQ(GFontActivationUtils::kInvalidFontIDs, manager.DeactivateFont(999, false, map));
    EXPECT_EQ(0u, manager.DeactivateFont(M::SFontInfo(), false, map));
}

// A face counts as active unless its mode is inactive or inactiveUserPermanent. So even a missing
// face is active here, and a face without an activation row reads as inactive.
TEST_F(GFontActivationManagerTest, ActivationQueriesReadTheRecordedMode)
{
    const std::string file = CopyFont("DejaVuSans.ttf");
    const struct
    {
        int mode;  // -2: no row
        bool bActive;
    } cases[] = {{-2, false}, {kActivationMode_inactive, false}, {kActivationMode_inactiveUserPermanent, false},
                 {kActivationMode_missing, true}, {kActivationMode_userPermanent, true}, {kActivationMode_designUserPermanent, true}};
    TUInt32 id = 1;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        AddFace(id, "DejaVuSans", file);
        if (c.mode != -2)
            SetActivation(id, c.mode);
        M manager(false);
        // Both outputs start with wrong values, so the query has to write them.
        bool active = !c.bActive;
        EActivationMode mode = kActivationMode_invalid;
        EXPECT_EQ(0u, manager.GetIsFontActive(id, active, mode));
        EXPECT_EQ(c.bActive, active);
        EXPECT_EQ(c.mode == -2 ? kActivationMode_inactive : c.mode, mode);
        ++id;
    }
    M manager(false);
    EActivationMode mode = kActivationMode_invalid;
    // A face that doesn't exist is an error, unlike an existing face that merely has no row.
    EXPECT_EQ(CoreErrorCodes::kNotFound, manager.GetActivationMode(999, mode));

    std::vector<M::SFontInfo> marked;
    ASSERT_EQ(0u, manager.GetSFontInfosFromFontsInDBMarkedActive(false, marked));
    std::set<TUInt32> ids;
    for (const M::SFontInfo& info : marked)
        ids.insert(info.fontID);
    // Ids follow the rows of the table: face 1 has no activation row and must not be listed, and
    // face 5 is userPermanent and must be.
    EXPECT_EQ(0u, ids.count(1));
    EXPECT_EQ(1u, ids.count(5));
}

// User id 0 stands for no particular user. It is returned in standalone mode and also on a client
// as long as no session exists. Once user 4 has an online session, the client gets 4.
TEST_F(GFontActivationManagerTest, ActivationRowsBelongToTheLoggedInUserOfAClientOnly)
{
    EXPECT_EQ(0u, M::GetActivationUserID(m_db));
    ASSERT_EQ(0u, GOrchidraConfig::SetProductMode(GOrchidraConfig::eClientServer, true));
    EXPECT_EQ(0u, M::GetActivationUserID(m_db));
    Exec("INSERT INTO Server (id, address, port, server_uuid, type, cached) VALUES (1, 'h', 1, 'S', 1, 0);"
         "INSERT INTO User (id, server_id, userId, password, auto_login, primary_user, isServerAdmin, "
         "serverAssignedUuid) VALUES (4, 1, 'u', 'p', 0, 0, 0, 'U4');"
         "INSERT INTO ServerSession (user_id, server_id, session_uuid, online_state, last_offline) "
         "VALUES (4, 1, 'S4', 1, '');");
    EXPECT_EQ(4u, M::GetActivationUserID(m_db));
    ASSERT_EQ(0u, GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true));
}
