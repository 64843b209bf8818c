// Activation by name and the demotion of server-permanent faces.

#include <gtest/gtest.h>

#include "ActivationTestSupport.h"
#include "CoreErrorCodes.h"
#include "GFontActivationManager.h"

namespace
{
typedef GFontActivationManager M;

// The tests use the fake registry for the OS side and read the results back from the database,
// since these operations write their changes themselves.
class GFontActivationNamedTest : public ActivationDatabaseTest
{
protected:
    void SetUp() override
    {
        ActivationDatabaseTest::SetUp();
        UseFakeRegistry();
    }
};
}  // namespace

// Activating one face by name brings in the other face of its family, though that one lies in a
// different file. The manager is built without the lock and must not be left holding it
// afterwards.
TEST_F(GFontActivationNamedTest, APostScriptNameActivatesItsFaceAndThenItsFamily)
{
    const std::string regular = CopyFont("DejaVuSans.ttf", "Regular.ttf");
    const std::string bold = CopyFont("DejaVuSans-Bold.ttf", "Bold.ttf");
    AddFace(1, "Fam-Regular", regular);
    AddFace(2, "Fam-Bold", bold);
    m_registry->faceNames[regular] = {"Fam-Regular"};
    m_registry->faceNames[bold] = {"Fam-Bold"};
    M manager(false);
    std::vector<TUInt32> ids = {99};
    // A name that matches nothing is a success and leaves the caller's list alone, so the 99
    // stays.
    EXPECT_EQ(0u, manager.AutoActivateByPostScriptName("Nobody", ids));
    EXPECT_EQ((std::vector<TUInt32>{99}), ids);

    ASSERT_EQ(0u, manager.AutoActivateByPostScriptName("Fam-Regular", ids));
    EXPECT_EQ(kActivationMode_globalAuto, Mode(1));
    EXPECT_EQ(kActivationMode_globalAuto, Mode(2));
    // Compared as a set, so the order of the ids is left open. The old 99 must be gone, since a
    // match replaces the list.
    std::set<TUInt32> listed(ids.begin(), ids.end());
    EXPECT_EQ((std::set<TUInt32>{1, 2}), listed);
    EXPECT_FALSE(manager.IsLocked());
}

TEST_F(GFontActivationNamedTest, AFamilyNameFallsBackToItsPartBeforeTheHyphen)
{
    AddFace(1, "Fam-Regular", CopyFont("DejaVuSans.ttf", "Regular.ttf"));
    M manager(false);
    std::vector<TUInt32> ids = {5};
    // Unlike the search by PostScript name, a family that isn't found empties the list.
    EXPECT_EQ(0u, manager.AutoActivateByFamilyName("Unknown", ids));
    EXPECT_TRUE(ids.empty());
    // No family has the full name, so the part before the hyphen, "Family", is tried and finds
    // face 1. The id of the matched face comes first in the list.
    ASSERT_EQ(0u, manager.AutoActivateByFamilyName("Family-Condensed", ids));
    EXPECT_EQ(kActivationMode_globalAuto, Mode(1));
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(1u, ids.front());
    // A caller's hold of the lock outlives the operation.
    M locked(true);
    EXPECT_EQ(0u, locked.AutoActivateByFamilyName("Family", ids));
    EXPECT_TRUE(locked.IsLocked());
}

TEST_F(GFontActivationNamedTest, AppSetsActivateTheirFontsTemporarily)
{
    AddFace(1, "Fam-Regular", CopyFont("DejaVuSans.ttf", "Regular.ttf"));
    // The identifier is stored in capitals and looked up below in small letters, so the match
    // ignores case. The second insert puts face 1 into the set.
    Exec("INSERT INTO FontSet (id, workgroup_id, parentSet_id, name, lineage, type, isServerPermActive, appIdentifier, "
         "user_id) VALUES (10, 1, NULL, 'App', '/', 1, 0, 'ORG.EXAMPLE.WRITER', 0);"
         "INSERT INTO FontFaceSet (FontFace_id, FontSet_id) VALUES (1, 10);");
    M manager(false);
    // An application without a set of its own is a success and changes no face.
    EXPECT_EQ(0u, manager.ActivateAppSetsByAppIdentifer("org.example.nobody"));
    EXPECT_EQ(kActivationMode_inactive, Mode(1));
    EXPECT_EQ(0u, manager.ActivateAppSetsByAppIdentifer("org.example.writer"));
    EXPECT_EQ(kActivationMode_userTemporary, Mode(1));
    EXPECT_EQ(0u, manager.ActivateAppFonts({}));
}

// What demotion means depends on the product mode. Standalone leaves the face alone, client-server
// turns it into userPermanent and keeps token 8, and a thin client deactivates it. Face 2 is
// userPermanent from the start and passes through unchanged.
TEST_F(GFontActivationNamedTest, ServerPermanentFacesAreDemotedByEdition)
{
    const std::string file = CopyFont("DejaVuSans.ttf", "Server.ttf");
    AddFace(1, "Server-One", file);
    AddFace(2, "User-Two", CopyFont("DejaVuSerif.ttf", "User.ttf"));
    SetActivation(1, kActivationMode_serverPermanent, 8);
    SetActivation(2, kActivationMode_userPermanent, 9);
    {
        M manager(false);
        EXPECT_EQ(0u, manager.DemoteServerPermFonts({1, 2}));
        EXPECT_EQ(kActivationMode_serverPermanent, Mode(1)) << "standalone: nothing to do";
    }
    ASSERT_EQ(0u, GOrchidraConfig::SetProductMode(GOrchidraConfig::eClientServer, true));
    {
        M manager(false);
        EXPECT_EQ(0u, manager.DemoteServerPermFonts({1, 2}));
        EXPECT_EQ(kActivationMode_userPermanent, Mode(1));
        EXPECT_EQ("8", Token(1)) << "the OS registration stays";
        EXPECT_EQ(kActivationMode_userPermanent, Mode(2));
        EXPECT_TRUE(m_registry->unregisterCalls.empty());
    }
    // The demotion above has already made the face userPermanent, so it is set back for the thin
    // client case.
    SetActivation(1, kActivationMode_serverPermanent, 8);
    ASSERT_EQ(0u, GOrchidraConfig::SetProductMode(GOrchidraConfig::eThinClient, true));
    {
        // This path takes the font out of the OS and therefore needs the lock. Without it the call
        // fails before the recorded mode changes.
        M unlocked(false);
        EXPECT_EQ(GScopedLock::kFailedToAcquireLock, unlocked.DemoteServerPermFonts({1}));
        EXPECT_EQ(kActivationMode_serverPermanent, Mode(1));
        M manager(true);
        // The unknown id 999 is skipped and doesn't keep face 1 from being demoted.
        EXPECT_EQ(0u, manager.DemoteServerPermFonts({1, 999}));
        EXPECT_EQ(kActivationMode_inactive, Mode(1)) << "deactivated and recorded";
        EXPECT_EQ(1, static_cast<int>(std::count(m_registry->unregisterCalls.begin(), m_registry->unregisterCalls.end(), file)));
    }
    ASSERT_EQ(0u, GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true));
}
