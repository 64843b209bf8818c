// The rule of which fonts a library may take, as a table of cases.

#include <gtest/gtest.h>

#include "GLibraryFontsPreflight.h"

namespace
{
typedef GLibraryFontsPreflight P;

// One call of KeepAllowedFonts: its inputs, the code it must return and the ids it must leave.
struct SCase
{
    const char* name;
    EWorkgroupType library;
    P::TFontLocations fonts;
    TUInt32 code;
    // The ids in the order of the input, not sorted: fonts 3, 1, 2 must come back as 3, 1, 2.
    std::vector<TUInt32> allowed;
};
}  // namespace

// For a personal library, fonts it may not take are dropped, and a code comes back just when
// nothing is left: of fonts 1 to 4 in the second case, vault font 2 remains and the code is 0. The
// Google master is stricter: one vault font refuses the whole list, and Google font 1 beside it is
// not kept either.
TEST(GLibraryFontsPreflightTest, KeepsWhatTheLibraryMayTake)
{
    const SCase cases[] = {
        {"vault and in-place fonts stay, in order", kWorkgroupType_LocalPersonal,
         {{3, kLocationType_Vault}, {1, kLocationType_LeftInPlace}, {2, kLocationType_LeftInPlaceCorrupt}}, 0,
         {3, 1, 2}},
        {"system and Typekit fonts go quietly beside others", kWorkgroupType_LocalPersonal,
         {{1, kLocationType_SystemUser}, {2, kLocationType_Vault}, {3, kLocationType_Typekit},
          {4, kLocationType_System}},
         0, {2}},
        {"only system fonts", kWorkgroupType_LocalPersonal,
         {{1, kLocationType_SystemUnknown}, {2, kLocationType_SystemNetwork}}, P::kCannotAddSystemFontsToWorkgroup,
         {}},
        {"only Typekit fonts", kWorkgroupType_LocalPersonal, {{1, kLocationType_Typekit}},
         P::kCannotAddTypekitFontsToWorkgroup, {}},
        {"system before Typekit when both are all there is", kWorkgroupType_LocalPersonal,
         {{1, kLocationType_Typekit}, {2, kLocationType_SystemLocal}}, P::kCannotAddSystemFontsToWorkgroup, {}},
        {"the Google master takes Google fonts", kWorkgroupType_MasterGoogle,
         {{1, kLocationType_Google}, {2, kLocationType_Google}}, 0, {1, 2}},
        {"one other font refuses the list for the Google master", kWorkgroupType_MasterGoogle,
         {{1, kLocationType_Google}, {2, kLocationType_Vault}}, P::kCannotAddNonGoogleFontsToWorkgroup, {}},
        {"a system font too", kWorkgroupType_MasterGoogle, {{1, kLocationType_System}},
         P::kCannotAddNonGoogleFontsToWorkgroup, {}},
        {"nothing given, nothing to refuse", kWorkgroupType_LocalPersonal, {}, 0, {}},
    };
    for (const SCase& c : cases)
    {
        // Starts with a stale id, so the call has to replace the list, also when it refuses or is
        // given no fonts.
        std::vector<TUInt32> allowed = {99};
        EXPECT_EQ(c.code, P::KeepAllowedFonts(c.library, c.fonts, allowed)) << c.name;
        EXPECT_EQ(c.allowed, allowed) << c.name;
    }
}
