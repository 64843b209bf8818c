// Deactivation at shutdown and start-up, and reactivation at start-up, over
// a real activation engine with a fake OS registry.

#include <gtest/gtest.h>

#include "CoreErrorCodes.h"
#include "FcStartupTestSupport.h"
#include "GLogCapture.h"

namespace
{
typedef GAgentAppController A;

// One face per mode of interest, each with a file of its own.
struct SFace
{
    TUInt32 id;
    int mode;
    unsigned long long token;
    int location;
    int modeWhenDeactivated;  // after a run that deactivates all
    int modeWhenKept;         // after a run that deactivates nothing
    bool unregisteredWhenDeactivated;
};

const SFace kFaces[] = {
    {10, kActivationMode_userTemporary, 7, kLocationType_LeftInPlace, 0, 0, true},
    {11, kActivationMode_userPermanent, 7, kLocationType_LeftInPlace, 8, 4, true},
    {12, kActivationMode_userPermanent, 7, kLocationType_System, 4, 4, false},
    {13, kActivationMode_userPermanent, 0, kLocationType_Vault, 4, 4, false},
    {14, kActivationMode_serverPermanent, 7, kLocationType_LeftInPlace, 0, 0, true},
    {15, kActivationMode_globalAuto, 0, kLocationType_LeftInPlace, 0, 0, false},
    {16, kActivationMode_inactiveUserPermanent, 0, kLocationType_LeftInPlace, 8, 8, false},
    {17, 9, 7, kLocationType_LeftInPlace, 0, 0, false},
    {18, 11, 7, kLocationType_LeftInPlace, 11, 11, false},
    {19, kActivationMode_missing, 0, kLocationType_Vault, 7, 7, false},
};

class GStartupReactivationTest : public FcStartupDatabaseTest
{
protected:
    std::string FileOf(TUInt32 id) { return m_folder + "/face" + std::to_string(id) + ".ttf"; }

    void AddFaces()
    {
        for (const SFace& face : kFaces)
        {
            const std::string file = CopyFont("DejaVuSans.ttf", "face" + std::to_string(face.id) + ".ttf");
            AddFace(face.id, "Face" + std::to_string(face.id), file, face.location);
        }
    }
    void ResetModes()
    {
        Exec("DELETE FROM FontActivationFile; DELETE FROM FontActivation;");
        for (const SFace& face : kFaces)
            SetActivation(face.id, face.mode, face.token);
    }
};
}  // namespace

TEST_F(GStartupReactivationTest, ShutdownFollowsReasonAndSetting)
{
    struct SCase
    {
        TUInt32 reason;
        const char* setting;  // "" for none
        bool deactivatesAll;
    } cases[] = {
        {A::kShutdownReason_MachineShutdown, "", false},       {A::kShutdownReason_MachineRestart, "", false},
        {A::kShutdownReason_MachineLogout, "false", false},    {A::kShutdownReason_MachineRestart, "true", true},
        {A::kShutdownReason_MachineLogout, "true", true},      {A::kShutdownReason_ChangingVault, "", true},
        {A::kShutdownReason_ChangingVault, "false", true},     {A::kShutdownReason_Other, "false", true},
        {A::kShutdownReason_NotShuttingDown, "false", true},   {6, "", true},
    };
    AddFaces();
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.reason) + " '" + c.setting + "'");
        ResetModes();
        GOrchidraConfig::SetConfigFileSetting("font.deactivate-at-shutdown", c.setting);
        m_registry->unregisterCalls.clear();
        GSharedLogCapture log;
        FcTestStartup startup;
        startup.shutdownReason = c.reason;
        EXPECT_EQ(0u, startup.DeactivateFonts(kDeactivateFontsStartupShutdownMode_Shutdown));
        for (const SFace& face : kFaces)
        {
            SCOPED_TRACE(face.id);
            EXPECT_EQ(c.deactivatesAll ? face.modeWhenDeactivated : face.modeWhenKept, Mode(face.id));
            const bool unregistered = std::find(m_registry->unregisterCalls.begin(), m_registry->unregisterCalls.end(),
                                                FileOf(face.id)) != m_registry->unregisterCalls.end();
            EXPECT_EQ(c.deactivatesAll && face.unregisteredWhenDeactivated, unregistered);
        }
        const bool unknown = c.reason == 0 || c.reason > A::kShutdownReason_Other;
        EXPECT_EQ(unknown, log.All().find("Unknown shutdown reason (" + std::to_string(c.reason) + ")") !=
                               std::string::npos);
        // Every deactivation run ends the temporary activations.
        EXPECT_GE(m_countingRegistry->stopCalls, 1);
        m_countingRegistry->stopCalls = 0;
    }
}

TEST_F(GStartupReactivationTest, LogoutAndStartupInStandaloneMode)
{
    struct SCase
    {
        EDeactivateFontsStartupShutdownMode mode;
        const char* setting;
        bool deactivatesAll;
    } cases[] = {
        {kDeactivateFontsStartupShutdownMode_UserLogout, "", false},
        {kDeactivateFontsStartupShutdownMode_UserLogout, "true", true},
        // Start-up records leftovers without touching the OS.
        {kDeactivateFontsStartupShutdownMode_StartupOrLogin, "true", false},
    };
    AddFaces();
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.mode) + " '" + c.setting + "'");
        ResetModes();
        GOrchidraConfig::SetConfigFileSetting("font.deactivate-at-shutdown", c.setting);
        m_registry->unregisterCalls.clear();
        FcTestStartup startup;
        EXPECT_EQ(0u, startup.DeactivateFonts(c.mode));
        for (const SFace& face : kFaces)
            EXPECT_EQ(c.deactivatesAll ? face.modeWhenDeactivated : face.modeWhenKept, Mode(face.id)) << face.id;
        EXPECT_EQ(!c.deactivatesAll, m_registry->unregisterCalls.empty());
    }
}

TEST_F(GStartupReactivationTest, ClientStartupDeactivatesOtherUsersFonts)
{
    ASSERT_EQ(0u, GOrchidraConfig::SetProductMode(GOrchidraConfig::eClientServer, true));
    LogIn(1);
    AddFace(1, "Mine", CopyFont("DejaVuSans.ttf", "mine.ttf"));
    AddFace(2, "TheirsTemporary", CopyFont("DejaVuSans-Bold.ttf", "theirs-temporary.ttf"));
    AddFace(3, "TheirsPermanent", CopyFont("DejaVuSansMono.ttf", "theirs-permanent.ttf"));
    SetUserActivation(1, 1, kActivationMode_userTemporary, 7);
    SetUserActivation(2, 2, kActivationMode_userTemporary, 7);
    SetUserActivation(3, 2, kActivationMode_userPermanent, 7);
    FcTestStartup startup;
    EXPECT_EQ(0u, startup.DeactivateFonts(kDeactivateFontsStartupShutdownMode_StartupOrLogin));
    EXPECT_EQ(kActivationMode_inactive, UserMode(1, 1));
    EXPECT_EQ(kActivationMode_inactive, UserMode(2, 2));
    EXPECT_EQ(kActivationMode_inactiveUserPermanent, UserMode(3, 2));
    EXPECT_EQ((std::vector<std::string>{m_folder + "/theirs-temporary.ttf", m_folder + "/theirs-permanent.ttf"}),
              m_registry->unregisterCalls);

    // Nobody logged in: everybody's fonts go.
    Exec("DELETE FROM ServerSession;");
    SetUserActivation(1, 1, kActivationMode_userPermanent, 7);
    m_registry->unregisterCalls.clear();
    EXPECT_EQ(0u, startup.DeactivateFonts(kDeactivateFontsStartupShutdownMode_StartupOrLogin));
    EXPECT_EQ(kActivationMode_inactiveUserPermanent, UserMode(1, 1));
    EXPECT_EQ(std::vector<std::string>{m_folder + "/mine.ttf"}, m_registry->unregisterCalls);
}

TEST_F(GStartupReactivationTest, ReactivationRestoresParkedAndPermanentFonts)
{
    ListenForActivationChanges();
    AddFace(1, "Parked", CopyFont("DejaVuSans.ttf", "parked.ttf"));
    AddFace(2, "Permanent", CopyFont("DejaVuSans-Bold.ttf", "permanent.ttf"));
    AddFace(3, "Failing", CopyFont("DejaVuSansMono.ttf", "failing.ttf"));
    AddFace(4, "Orphan", CopyFont("DejaVuSerif.ttf", "orphan.ttf"));
    Exec("DELETE FROM FontFaceWorkgroup WHERE FontFace_id = 4;");
    AddFace(5, "Design", CopyFont("DejaVuSans.ttf", "design.ttf"));
    AddFace(6, "Temporary", CopyFont("DejaVuSans.ttf", "temporary.ttf"));
    AddFace(7, "System", CopyFont("DejaVuSans.ttf", "system.ttf"), kLocationType_System);
    SetActivation(1, kActivationMode_inactiveUserPermanent);
    SetActivation(2, kActivationMode_userPermanent, 7);
    SetActivation(3, kActivationMode_userPermanent, 7);
    SetActivation(4, kActivationMode_userPermanent, 7);
    SetActivation(5, 11, 7);
    SetActivation(6, kActivationMode_userTemporary, 7);
    SetActivation(7, kActivationMode_userPermanent);
    m_registry->failingFiles.insert(m_folder + "/failing.ttf");

    GSharedLogCapture log;
    FcTestStartup startup;
    EXPECT_EQ(0u, startup.ReactivateFonts());
    EXPECT_EQ(kActivationMode_userPermanent, Mode(1));
    EXPECT_EQ(GOSFontRegistry::kScope_Permanent, m_registry->registered[m_folder + "/parked.ttf"]);
    EXPECT_EQ(kActivationMode_userPermanent, Mode(2));
    EXPECT_EQ(1u, m_registry->registered.count(m_folder + "/permanent.ttf"));
    // A font the OS would not take is not announced active; parked, the
    // next start tries again.
    EXPECT_EQ(kActivationMode_inactiveUserPermanent, Mode(3));
    EXPECT_EQ(kActivationMode_inactive, Mode(4));
    EXPECT_EQ(11, Mode(5));
    EXPECT_EQ(kActivationMode_userTemporary, Mode(6));
    EXPECT_EQ(kActivationMode_userPermanent, Mode(7));
    EXPECT_EQ(0u, m_registry->registered.count(m_folder + "/system.ttf"));
    EXPECT_NE(std::string::npos,
              log.All().find("Skipping reactivation of font with unexpected mode (3), fontID = 6"));
    EXPECT_EQ((std::vector<std::pair<unsigned int, int>>{{1, 4}, {2, 4}}), NextActivationChange());
}

TEST_F(GStartupReactivationTest, ServerPermanentSetsNeedALoggedInUser)
{
    AddFace(1, "A", CopyFont("DejaVuSans.ttf", "a.ttf"));
    SetActivation(1, kActivationMode_inactive);
    FcTestStartup startup;
    // Nobody logged in to a font server: nothing to do.
    EXPECT_EQ(0u, startup.ActivateFontsInServerPermActiveSets(false));
    EXPECT_TRUE(m_registry->registerCalls.empty());
}
