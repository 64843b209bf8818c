/*
 * Runs ActivateFromConflict over a table of conflicts between two faces that share one PostScript
 * name, without looking the conflict up in the database. Each row builds an SConflict from a
 * requested face and, where there is one, the face active now, then calls a locked manager with a
 * mode and three flags. The outcome is read in four places: the returned code, the over-conflict
 * output, the calls kept by the fake registry and the activation map. The registry object lives
 * through all rows, so its call lists are cleared before each call. A second test covers a face of
 * another platform and invalid arguments.
 */
#include <gtest/gtest.h>

#include "ActivationTestSupport.h"
#include "CoreErrorCodes.h"
#include "GFontActivationManager.h"

namespace
{
typedef GFontActivationManager M;

// Both faces carry the same name but lie in different files, so a registry call can be traced to
// one face by its path alone. Font ids 1 and 2 are used as literals throughout and must stay tied
// to m_fileF and m_fileA.
class GFontActivationConflictTest : public ActivationDatabaseTest
{
protected:
    void SetUp() override
    {
        ActivationDatabaseTest::SetUp();
        // Has to come before the faceNames entry below, which is written into m_registry.
        UseFakeRegistry();
        m_fileF = CopyFont("DejaVuSans.ttf", "F.ttf");
        m_fileA = CopyFont("DejaVuSerif.ttf", "A.ttf");
        AddFace(1, "Name", m_fileF);
        AddFace(2, "Name", m_fileA);
        // The fake reports this name for file F, at index 0, which is where the token
        // MakeToken(m_fileF, 0) expected below comes from. File A needs no entry because no row
        // registers it.
        m_registry->faceNames[m_fileF] = {"Name"};
    }

    // Builds the face as a conflict search would hand it over. Id 1 gets file F and any other id
    // gets file A. The platform is set to cross-platform so that the platform rule, tested
    // separately below, doesn't end the call early.
    M::SFontInfo Face(TUInt32 id, EActivationMode mode, EFontLocationType location = kLocationType_LeftInPlace,
                      ESystemFontKind kind = kSystemFontKind_None)
    {
        M::SFontInfo info;
        info.fontID = id;
        info.postScriptName = "Name";
        info.mode = mode;
        info.location = location;
        info.systemFontKind = kind;
        info.platformType = kPlatform_CrossPlatform;
        info.fontType = kFontType_TrueType;
        info.activationFile = GFileSystemSpec(id == 1 ? m_fileF : m_fileA);
        return info;
    }

    std::string m_fileF;
    std::string m_fileA;
};

}  // namespace

// F is face 1, asked for; A is the face of its name that is active now.
TEST_F(GFontActivationConflictTest, ConflictRulesDecideWhoIsActive)
{
    // Tells which face goes into activatedConflict: none, face 2 (another face of the same name),
    // or face 1 itself, which is then asked for while already active.
    enum EActive
    {
        kNoActive,
        kOther,
        kSame
    };
    // Each row gives the input first and the expected outcome last. Where the active face lies
    // decides which override counts: a face in the system location yields to overrideSystem, a
    // face left in place to overrideConflict, even if its kind is Required. Example: a Required
    // face left in place with overrideSystem set but overrideConflict clear still ends in
    // kCantActivateDueToNonSystemFontConflict. With overrideConflict set, F is registered, yet the
    // Required face isn't unregistered.
    const struct
    {
        const char* name;
        EActive active;
        // Mode, location and kind of the active face have no effect in rows with kNoActive, and
        // kSame rows pass on the mode alone.
        EActivationMode activeMode;
        EFontLocationType activeLocation;
        ESystemFontKind activeKind;
        // State of the requested face before the call. Missing and Required are refused here even
        // though no other face is active.
        EActivationMode faceMode;
        ESystemFontKind faceKind;
        // The mode asked for. Compared with faceMode it also tells the checks below whether a
        // change without registration must be recorded.
        EActivationMode mode;
        bool overrideSystem;
        bool overrideConflict;
        // Set in the two app set rows. With it, a permanent active face is refused although both
        // overrides are on, while a temporary one is still replaced.
        bool protect;
        TUInt32 code;
        bool registersF;
        bool unregistersA;
        // Expected value of the last output argument. It is true in the rows where F gets
        // registered although another face was active, whether that face was replaced or stays
        // beside it, and false for refusals and for rows without a second face.
        bool overConflict;
    } cases[] = {
        {"nothing active", kNoActive, kActivationMode_invalid, kLocationType_LeftInPlace, kSystemFontKind_None,
         kActivationMode_inactive, kSystemFontKind_None, kActivationMode_userTemporary, false, false, false, 0, true, false, false},
        {"user face without override", kOther, kActivationMode_userPermanent, kLocationType_LeftInPlace, kSystemFontKind_None,
         kActivationMode_inactive, kSystemFontKind_None, kActivationMode_userTemporary, false, false, false,
         M::kCantActivateDueToNonSystemFontConflict, false, false, false},
        {"user face replaced", kOther, kActivationMode_userPermanent, kLocationType_LeftInPlace, kSystemFontKind_None,
         kActivationMode_inactive, kSystemFontKind_None, kActivationMode_userTemporary, false, true, false, 0, true, true, true},
        {"system face, conflict override does not help", kOther, kActivationMode_system, kLocationType_System,
         kSystemFontKind_Optional, kActivationMode_inactive, kSystemFontKind_None, kActivationMode_userTemporary, false, true,
         false, M::kCantActivateDueToSystemFontConflict, false, false, false},
        {"system face stays beside", kOther, kActivationMode_system, kLocationType_System, kSystemFontKind_Optional,
         kActivationMode_inactive, kSystemFontKind_None, kActivationMode_userTemporary, true, false, false, 0, true, false, true},
        {"required system font", kOther, kActivationMode_system, kLocationType_System, kSystemFontKind_Required,
         kActivationMode_inactive, kSystemFontKind_None, kActivationMode_userTemporary, false, true, false,
         M::kCantActivateDueToSystemFontConflict, false, false, false},
        {"required system font stays beside", kOther, kActivationMode_system, kLocationType_System, kSystemFontKind_Required,
         kActivationMode_inactive, kSystemFontKind_None, kActivationMode_userTemporary, true, false, false, 0, true, false, true},
        {"required face elsewhere, with override", kOther, kActivationMode_userPermanent, kLocationType_LeftInPlace,
         kSystemFontKind_Required, kActivationMode_inactive, kSystemFontKind_None, kActivationMode_userTemporary, false, true,
         false, 0, true, false, true},
        {"required face elsewhere, no override", kOther, kActivationMode_userPermanent, kLocationType_LeftInPlace,
         kSystemFontKind_Required, kActivationMode_inactive, kSystemFontKind_None, kActivationMode_userTemporary, true, false,
         false, M::kCantActivateDueToNonSystemFontConflict, false, false, false},
        {"app set over a permanent face", kOther, kActivationMode_userPermanent, kLocationType_LeftInPlace, kSystemFontKind_None,
         kActivationMode_inactive, kSystemFontKind_None, kActivationMode_userTemporary, true, true, true,
         M::kCantActivateDueToNonSystemFontConflict, false, false, false},
        {"app set over a temporary face", kOther, kActivationMode_userTemporary, kLocationType_LeftInPlace, kSystemFontKind_None,
         kActivationMode_inactive, kSystemFontKind_None, kActivationMode_userTemporary, true, true, true, 0, true, true, true},
        {"already active in the mode", kSame, kActivationMode_userTemporary, kLocationType_LeftInPlace, kSystemFontKind_None,
         kActivationMode_userTemporary, kSystemFontKind_None, kActivationMode_userTemporary, false, false, false, 0, false, false,
         false},
        {"only the mode changes", kSame, kActivationMode_userTemporary, kLocationType_LeftInPlace, kSystemFontKind_None,
         kActivationMode_userTemporary, kSystemFontKind_None, kActivationMode_userPermanent, false, false, false, 0, false, false,
         false},
        {"missing face", kNoActive, kActivationMode_invalid, kLocationType_LeftInPlace, kSystemFontKind_None,
         kActivationMode_missing, kSystemFontKind_None, kActivationMode_userTemporary, false, false, false,
         FM_REGISTERED_ERROR_CODE(GOrchidraAssetManager, kFontMissing), false, false, false},
        {"required face asked for", kNoActive, kActivationMode_invalid, kLocationType_LeftInPlace, kSystemFontKind_None,
         kActivationMode_inactive, kSystemFontKind_Required, kActivationMode_userTemporary, false, false, false,
         M::kCantChangeRequiredFontActivation, false, false, false},
        {"global auto over another mode", kOther, kActivationMode_userTemporary, kLocationType_LeftInPlace,
         kSystemFontKind_None, kActivationMode_inactive, kSystemFontKind_None, kActivationMode_globalAuto, false, true, false,
         M::kCantChangeRequiredFontActivation, false, false, false},
        {"over a server-permanent face", kOther, kActivationMode_serverPermanent, kLocationType_LeftInPlace,
         kSystemFontKind_None, kActivationMode_inactive, kSystemFontKind_None, kActivationMode_userTemporary, false, true,
         false, M::kCantChangeRequiredFontActivation, false, false, false},
        {"design mode", kNoActive, kActivationMode_invalid, kLocationType_LeftInPlace, kSystemFontKind_None,
         kActivationMode_inactive, kSystemFontKind_None, kActivationMode_designUserTemporary, false, false, false, 0, false,
         false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The registry is shared by all rows, so calls left from the row before would be counted
        // again.
        m_registry->registerCalls.clear();
        m_registry->unregisterCalls.clear();
        M::SConflict conflict;
        // The list of candidates holds face 1 alone, so the rows test the rules for the active
        // face and not a choice between candidates.
        conflict.sortedConflicts.push_back(Face(1, c.faceMode, kLocationType_LeftInPlace, c.faceKind));
        // For kNoActive the default-built activatedConflict is left as it is and stands for no
        // active face.
        if (c.active == kOther)
            conflict.activatedConflict = Face(2, c.activeMode, c.activeLocation, c.activeKind);
        else if (c.active == kSame)
            conflict.activatedConflict = Face(1, c.activeMode);
        M manager(true);
        M::TActivationMap map;
        // Starts as the opposite of the expected value, so the check fails unless the call writes
        // the output, in refused rows too.
        bool bOver = !c.overConflict;
        EXPECT_EQ(c.code, manager.ActivateFromConflict(conflict, c.mode, c.overrideSystem, c.overrideConflict, c.protect,
                                                       map, bOver));
        EXPECT_EQ(c.overConflict, bOver);
        // Where a call is expected, the path must appear exactly once, so a double registration
        // fails the row as well.
        EXPECT_EQ(c.registersF, std::count(m_registry->registerCalls.begin(), m_registry->registerCalls.end(), m_fileF) == 1);
        EXPECT_EQ(c.unregistersA,
                  std::count(m_registry->unregisterCalls.begin(), m_registry->unregisterCalls.end(), m_fileA) == 1);
        // A refusal must leave nothing to be written to the database. The remaining checks
        // describe successful calls, so the row ends here.
        if (c.code != 0)
        {
            EXPECT_TRUE(map.empty());
            continue;
        }
        if (c.registersF)
        {
            // Asserted before map[1] is used, because operator[] would add a default record for an
            // absent face.
            ASSERT_EQ(1u, map.count(1));
            EXPECT_EQ(c.mode, map[1].eMode);
            // A face just registered is marked as broadcast, while the face taken out below is
            // not.
            EXPECT_TRUE(map[1].bBroadcasted);
            EXPECT_EQ(GOSFontRegistry::MakeToken(m_fileF, 0), map[1].activationToken);
        }
        // The replaced face goes into the same map as inactive, so one write of the map stores
        // both sides of the exchange.
        if (c.unregistersA)
        {
            ASSERT_EQ(1u, map.count(2));
            EXPECT_EQ(kActivationMode_inactive, map[2].eMode);
            EXPECT_FALSE(map[2].bBroadcasted);
        }
        // Met by two rows: userTemporary changing to userPermanent on a face already active, and a
        // design mode on an inactive face. Both give a record with the special token instead of
        // one made from the file.
        if (!c.registersF && c.faceMode != c.mode)
        {
            // Recorded without an OS registration.
            ASSERT_EQ(1u, map.count(1));
            EXPECT_EQ(c.mode, map[1].eMode);
            EXPECT_EQ(M::kTokenWithoutRegistration, map[1].activationToken);
        }
        // Asking for the mode the face already has is a success with nothing to record.
        if (!c.registersF && c.faceMode == c.mode)
        {
            EXPECT_TRUE(map.empty());
        }
    }
}

// A Mac face is accepted with code 0 but leaves no registration and no record, so a caller can't
// conclude from 0 that the face is active.
TEST_F(GFontActivationConflictTest, AFaceOfAnotherPlatformSucceedsWithoutActivation)
{
    M::SConflict conflict;
    conflict.sortedConflicts.push_back(Face(1, kActivationMode_inactive));
    conflict.sortedConflicts.front().platformType = kPlatform_Mac;
    M manager(true);
    M::TActivationMap map;
    bool bOver = false;
    EXPECT_EQ(0u, manager.ActivateFromConflict(conflict, kActivationMode_userTemporary, false, false, false, map, bOver));
    EXPECT_TRUE(m_registry->registerCalls.empty());
    EXPECT_TRUE(map.empty());
    // The conflict still holds the Mac face, so the invalid mode is refused before the platform
    // rule can answer with success.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam,
              manager.ActivateFromConflict(conflict, kActivationMode_missing, false, false, false, map, bOver));
    // Without a candidate there is no face to activate, which counts as a bad argument and not as
    // an empty success.
    M::SConflict empty;
    EXPECT_EQ(CoreErrorCodes::kInvalidParam,
              manager.ActivateFromConflict(empty, kActivationMode_userTemporary, false, false, false, map, bOver));
}
