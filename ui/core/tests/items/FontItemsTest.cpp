// The font and family items' own rules: a family's values derived from its
// fonts, the pictures of activation states and font types, and the
// activation-toggle decisions.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ActivationImagesCache.h"
#include "FontListConstants.h"
#include "FontManagerAlgorithms.h"
#include "FontProxies.h"
#include "GUserDefaults.h"
#include "LibraryProxies.h"

namespace
{
// A test font as plain values, so a case can copy one and change a single member. A font left at
// its defaults has mode 0, platform 2 and location 1; MakeFont turns the values into a real
// FontProxy.
struct SFont
{
    TSInt32 mode = 0;
    TSInt32 platform = 2;
    TSInt32 location = 1;
    TSInt32 kind = 0;
    bool favorite = false;
    std::string version;
    TItemDate added;
    // On by default because a family given even one uncached font keeps its old derived values,
    // which would hide what a case wants to see.
    bool cached = true;
};

// The arguments run mode, platform, location, kind, so F(6, 2, 8, 1) is mode 6 at location 8 with
// kind 1. Favourite, version, date and cached have no argument and are set on the result.
SFont F(TSInt32 mode, TSInt32 platform = 2, TSInt32 location = 1, TSInt32 kind = 0)
{
    SFont font;
    font.mode = mode;
    font.platform = platform;
    font.location = location;
    font.kind = kind;
    return font;
}

// The default id of 1 suits a font used alone. Items of one kind are equal when their ids are, so
// fonts that share a list need different ids.
std::shared_ptr<FontProxy> MakeFont(const SFont& spec, TUInt32 id = 1)
{
    auto font = std::make_shared<FontProxy>();
    font->setCoreAgentID(id);
    font->setActivationMode(spec.mode);
    font->setFontPlatformType(spec.platform);
    // The item ignores a location type of 0, so a spec with location 0 leaves the new item's own
    // starting value. The cases with an unknown location depend on that.
    font->setLocationType(spec.location);
    font->setSystemFontKind(spec.kind);
    font->setIsFavorite(spec.favorite);
    font->setVersion(spec.version);
    font->setDateAdded(spec.added);
    font->setAvailable(true);
    font->setCached(spec.cached);
    return font;
}

// Numbers the fonts 1, 2, 3 in the order given. The order is kept because some derived values
// depend on it: a missing version first and a missing version last give different results.
TFontProxyList MakeFonts(const std::vector<SFont>& specs)
{
    TFontProxyList fonts;
    TUInt32 id = 1;
    for (const SFont& spec : specs)
        fonts.push_back(MakeFont(spec, id++));
    return fonts;
}

// A null picture becomes "none", since a std::string can't be built from a null pointer. It also
// makes the checks compare the text of the names rather than their addresses.
std::string Name(const char* image)
{
    return image != nullptr ? image : "none";
}
}  // namespace

TEST(FamilyItems, DerivedValuesFollowTheFonts)
{
    struct SCase
    {
        const char* name;
        std::vector<SFont> fonts;
        TSInt32 state;
        // 1 when all the fonts are favourites, -1 when only some are, 0 when none is.
        TSInt64 favorite;
        // The version the fonts agree on, or "--" when they differ.
        std::string version;
        TSInt32 kind;
    };
    SFont perm = F(4), temp = F(3), windows = F(4, 0), pfb = F(4, 1), missing = F(7), off = F(0), offPermanent = F(8);
    SFont fav = perm;
    fav.favorite = true;
    SFont v1 = perm, v2 = perm, none = perm;
    v1.version = "1.0";
    v2.version = "2.0";
    // These three differ from one another in one value at a time: sysOff has mode 0 instead of 6,
    // and sysOutside has location 1 instead of 8. A changed result can therefore be put down to
    // that value.
    SFont sys = F(6, 2, 8, 1), sysOff = F(0, 2, 8, 1), sysOutside = F(6, 2, 1, 1);
    // The typekit font has the permanent mode 4, yet its family's state is 6 and not 2: location
    // 11 is looked at before the mode.
    SFont server = F(5), typekit = F(4, 2, 11);
    // The version cases show that order counts. For {none, v1} the empty version is replaced by
    // the next font's and the result is "1.0"; for {v1, none} the later empty version counts as a
    // different one and gives "--". Modes 0 and 8 are both inactive, so mixing them gives 0 and
    // not the mixed state 4. One inactive font among required system fonts changes the state to 4
    // but leaves the kind at 1, while one font outside location 8 drops the kind to 0.
    const std::vector<SCase> cases = {
        {"no fonts", {}, 0, 0, "", 0},
        {"one permanent, one temporary", {perm, temp}, 4, 0, "", 0},
        {"two Mac resource-fork fonts", {windows, windows}, -101, 0, "", 0},
        {"a Mac resource-fork and a missing font", {windows, missing}, -10001, 0, "", 0},
        {"two PFB Type 1 fonts, stored as made for Windows", {pfb, pfb}, 2, 0, "", 0},
        {"modes 0 and 8", {off, offPermanent}, 0, 0, "", 0},
        {"all missing", {missing, missing}, 1, 0, "", 0},
        {"all server", {server}, 5, 0, "", 0},
        {"all Typekit whatever their mode", {typekit, typekit}, 6, 0, "", 0},
        {"all favourites", {fav, fav}, 2, 1, "", 0},
        {"one favourite of two", {fav, perm}, 2, -1, "", 0},
        {"versions 1.0 and 1.0", {v1, v1}, 2, 0, "1.0", 0},
        {"versions 1.0 and 2.0", {v1, v2}, 2, 0, "--", 0},
        {"no version, then 1.0", {none, v1}, 2, 0, "1.0", 0},
        {"1.0, then no version", {v1, none}, 2, 0, "--", 0},
        {"required system fonts, all active as system", {sys, sys}, 2, 0, "", 1},
        {"one of them inactive", {sys, sysOff}, 4, 0, "", 1},
        {"one outside the system font folders", {sys, sysOutside}, 2, 0, "", 0},
    };
    for (const SCase& c : cases)
    {
        // A new family for each case, because derived values can outlive a change of fonts and
        // would leak into the next case.
        FamilyProxy family;
        // Handing over the fonts is enough to derive the values; no separate recalculation is
        // needed here.
        family.setFontsInFamily(MakeFonts(c.fonts), GDictionary());
        EXPECT_EQ(c.state, family.familyActivationState()) << c.name;
        EXPECT_EQ(c.favorite, family.favoriteState()) << c.name;
        // The yes-or-no form is true only for 1, so a partly favourite family, at -1, reads as not
        // favourite.
        EXPECT_EQ(c.favorite == 1, family.isFavorite()) << c.name;
        EXPECT_EQ(c.version, family.version()) << c.name;
        EXPECT_EQ(c.kind, family.systemFontKind()) << c.name;
    }
}

// While any font is uncached its values can't be relied on, so the family keeps what it derived
// last instead of showing a half-known state.
TEST(FamilyItems, AnUncachedFontKeepsTheDerivedValues)
{
    FamilyProxy family;
    SFont perm = F(4);
    perm.favorite = true;
    family.setFontsInFamily(MakeFonts({perm, perm}), GDictionary());
    // The starting state has to be 2 here, or finding 2 again after the second call would prove
    // nothing.
    ASSERT_EQ(2, family.familyActivationState());
    SFont uncached = F(3);
    uncached.cached = false;
    // Neither new font is a favourite and both have mode 3, so a real recalculation would move the
    // favourite state from 1 to 0. One uncached font of the two is enough to stop it.
    family.setFontsInFamily(MakeFonts({F(3), uncached}), GDictionary());
    EXPECT_EQ(2, family.familyActivationState());
    EXPECT_EQ(1, family.favoriteState());
}

TEST(FamilyItems, DatesAndSharedValues)
{
    SFont a = F(4), b = F(4);
    // The first font has the later date, so a family that simply took its first font's date would
    // give 2000 instead of the earliest, 1000.
    a.added = 2000;
    b.added = 1000;
    FamilyProxy family;
    const TFontProxyList fonts = MakeFonts({a, b});
    // Seals 7 and 8 disagree, so the family has no seal to share: its value is absent and its text
    // is empty, rather than one font's seal standing for both.
    fonts[0]->setGlyphSeal(7);
    fonts[1]->setGlyphSeal(8);
    family.setLocationType(1);
    family.setFontsInFamily(fonts, GDictionary());
    EXPECT_EQ(TItemDate(1000), family.dateAdded());
    EXPECT_FALSE(family.glyphSeal());
    EXPECT_EQ("", family.glyphSealString());
    // A mixed location type leaves the known one.
    fonts[1]->setLocationType(2);
    // The family isn't told when one of its fonts changes, so the test asks for the recalculation.
    // The fonts now have locations 1 and 2, and the family stays at 1.
    family.recalculateState();
    EXPECT_EQ(1, family.locationType());
}

// A family remembers the view state its fonts were fetched for. uiStateMatches tells whether those
// fonts still serve another state or must be fetched again.
TEST(FamilyItems, FontsAreKeptPerFamilyView)
{
    // Builds a state with the search text inside the family-view part and the sort column beside
    // it. view(1) has "x1" sorted by menuName, view(2) has "x2" sorted by type.
    auto view = [](TUInt32 set)
    {
        GDictionaryPtr part = GDictionary::Make();
        part->Set("kQuickSearchTextKey", GDictValue::String("x" + std::to_string(set)));
        GDictionary state;
        state.Set(FontList::kFamilyViewKey, GDictValue::Dictionary(part));
        state.Set(FontList::kCurrentColumnBeingSortedKey, GDictValue::String(set == 1 ? "menuName" : "type"));
        return state;
    };
    FamilyProxy family;
    family.setFontsInFamily(MakeFonts({F(4)}), view(1));
    GDictionary resorted = view(1);
    // Only the sort column changes, from menuName to version. It lies outside the family-view
    // part, so the fonts still match: sorting again needs no new fetch.
    resorted.Set(FontList::kCurrentColumnBeingSortedKey, GDictValue::String("version"));
    EXPECT_TRUE(family.uiStateMatches(resorted));
    EXPECT_FALSE(family.uiStateMatches(view(2)));
    // A state with no family-view part doesn't count as a match for one that has it.
    EXPECT_FALSE(family.uiStateMatches(GDictionary()));
    // Flushed with its fonts, it holds none until asked again.
    family.setCached(true);
    // The argument asks for the fonts to be dropped as well, so afterwards the family both needs a
    // refresh and reports that it has none.
    family.proxyCacheControllerFlushingCacheClearingFonts(true);
    EXPECT_TRUE(family.needsRefresh());
    EXPECT_FALSE(family.hasFontsInFamily());
}

TEST(FontItems, IdentityCopiesAndNames)
{
    FontProxy font;
    font.setCoreAgentID(5);
    font.setDateAdded(123);
    font.setLocationType(3);
    // A location type of 0 means not known and must not wipe the known 3.
    font.setLocationType(0);
    EXPECT_EQ(3, font.locationType());
    const auto copy = font.copy();
    EXPECT_TRUE(copy->isEqual(font));
    EXPECT_EQ(TItemDate(123), copy->dateAdded());
    FontProxy other;
    other.setCoreAgentID(5);
    // Same id, different name: equality goes by id, so the two are still equal.
    other.setFullName("different");
    EXPECT_TRUE(other.isEqual(font));
    FamilyProxy family;
    // The id is the same but the item is a family, so the kind of item is part of identity too.
    family.setCoreAgentID(5);
    EXPECT_FALSE(family.isEqual(font));
    EXPECT_EQ("", font.getBestDisplayName());
    font.setFullName("Full");
    // The PostScript name wins over the full name, although the full name was set first. With
    // neither, the result above is an empty string.
    font.setPostScriptName("PS");
    EXPECT_EQ("PS", font.getBestDisplayName());
    EXPECT_EQ("", font.glyphSealString());
    // This value is 2^32 + 5. The text shows only the low 32 bits, hence "5" and not "4294967301".
    font.setGlyphSeal(0x100000005ULL);
    EXPECT_EQ("5", font.glyphSealString());
    LineSeparatorProxy separator;
    EXPECT_EQ(3.0, separator.rowHeight());
    // A separator has no title or picture at all: both are null, which a caller must tell apart
    // from an empty string.
    EXPECT_EQ(nullptr, separator.title());
    EXPECT_EQ(nullptr, separator.imageForCell());
}

// A list row's values in one call: each given value is set, an absent one
// and a location type of 0 leave the item's value as it was.
TEST(FontItems, AListRowSetsTheValuesItGives)
{
    FontProxy font;
    font.setActivationMode(4);
    font.setIsFavorite(true);
    font.setLocationType(3);
    font.setListRowValues(std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(4, font.activationMode());
    EXPECT_TRUE(font.isFavorite());
    EXPECT_EQ(3, font.locationType());
    // Mode 0 and favourite false are real values and are set. Only for the location does 0 mean
    // the same as absent, so it stays 3.
    font.setListRowValues(0, false, 0);
    EXPECT_EQ(0, font.activationMode());
    EXPECT_FALSE(font.isFavorite());
    EXPECT_EQ(3, font.locationType());
    // The absent mode leaves the 0 set by the call before, not the original 4.
    font.setListRowValues(std::nullopt, true, 1);
    EXPECT_EQ(0, font.activationMode());
    EXPECT_TRUE(font.isFavorite());
    EXPECT_EQ(1, font.locationType());
}

// The added-by and date-added dictionaries are made only when first read;
// each item must still have its own, never null, and a copy its own copies.
TEST(FontItems, EachItemHasItsOwnAddedByAndDateAddedDictionaries)
{
    FontProxy first;
    FontProxy second;
    // The first read makes the dictionary, so these checks come before anything has been stored.
    ASSERT_NE(nullptr, first.addedByValues());
    ASSERT_NE(nullptr, first.dateAddedValues());
    EXPECT_EQ(0u, first.addedByValues()->Count());
    // A second read must return the same dictionary. If each read made a new one, entries added
    // through the returned pointer would be lost.
    EXPECT_EQ(first.addedByValues(), first.addedByValues());
    first.addedByValues()->Set("kim", GDictValue::UInt32(1));
    first.dateAddedValues()->Set("2020", GDictValue::UInt32(2));
    // The second item is untouched. A shared empty dictionary used as the default would show "kim"
    // here.
    EXPECT_EQ(0u, second.addedByValues()->Count());
    EXPECT_EQ(0u, second.dateAddedValues()->Count());
    EXPECT_NE(first.addedByValues(), first.dateAddedValues());

    // The copy starts with the same entries in dictionaries of its own, so removing "kim" from the
    // copy leaves it in the original.
    const auto copy = first.copy();
    EXPECT_TRUE(copy->addedByValues()->Contains("kim"));
    EXPECT_TRUE(copy->dateAddedValues()->Contains("2020"));
    copy->addedByValues()->Remove("kim");
    EXPECT_TRUE(first.addedByValues()->Contains("kim"));

    const GDictionaryPtr set = GDictionary::Make();
    FamilyProxy family;
    // The setter keeps the very dictionary it's given, not a copy of it, so later changes through
    // either pointer are seen by both.
    family.setDateAddedValues(set);
    EXPECT_EQ(set, family.dateAddedValues());
    // Nobody has read this family's added-by dictionary yet, so copying must cope with one that
    // hasn't been made; the copy still gives an empty one, not null.
    EXPECT_EQ(0u, family.copy()->addedByValues()->Count());
}

// What a list keeps of an item is current while the change count stays:
// every kind of change moves it, reads and ignored changes leave it.
TEST(FontItems, EveryChangeMovesTheChangeCountAndReadsLeaveIt)
{
    auto font = std::make_shared<FontProxy>();
    FamilyProxy family;
    struct SCase
    {
        const char* name;
        // The steps run in table order on the same font, so a step starts from what the earlier
        // ones left.
        std::function<void()> step;
        bool changes;
    };
    // Setting the same name twice still moves the count: a setter doesn't compare with the old
    // value first. The steps that must not move it are the ones that set nothing, such as a
    // location type of 0 or a row whose values are all absent or 0, and plain reads.
    const SCase cases[] = {
        {"a field", [&] { font->setMenuAKADisplayName("Face"); }, true},
        {"the same value again", [&] { font->setMenuAKADisplayName("Face"); }, true},
        {"a font's own field", [&] { font->setIsFavorite(true); }, true},
        {"cached", [&] { font->setCached(true); }, true},
        {"not cached", [&] { font->proxyCacheControllerSetToNotCached(); }, true},
        {"filled", [&] { font->coreAgentControllerChangingToCached(); }, true},
        {"marked for refresh", [&] { font->setNeedsRefresh(); }, true},
        {"available", [&] { font->setAvailable(true); }, true},
        {"location type", [&] { font->setLocationType(3); }, true},
        {"location type 0, ignored", [&] { font->setLocationType(0); }, false},
        {"a list row's mode", [&] { font->setListRowValues(2, std::nullopt, std::nullopt); }, true},
        {"a list row's favourite", [&] { font->setListRowValues(std::nullopt, false, std::nullopt); }, true},
        {"a list row's location", [&] { font->setListRowValues(std::nullopt, std::nullopt, 4); }, true},
        {"a list row with nothing to set", [&] { font->setListRowValues(std::nullopt, std::nullopt, 0); }, false},
        {"added-by values", [&] { font->setAddedByValues(GDictionary::Make()); }, true},
        {"date-added values", [&] { font->setDateAddedValues(GDictionary::Make()); }, true},
        {"reads",
         [&]
         {
             (void)font->menuAKADisplayName();
             (void)font->cached();
             (void)font->available();
             (void)font->addedByValues();
             (void)font->getBestDisplayName();
         },
         false},
    };
    for (const SCase& c : cases)
    {
        // Read again before each step, so a step is judged alone and not by the changes before it.
        const std::uint32_t before = font->changeCount();
        c.step();
        EXPECT_EQ(c.changes, font->changeCount() != before) << c.name;
    }

    // The family's own list of fonts counts as well: filling and clearing it move the family's
    // count, while reading it doesn't.
    std::uint32_t before = family.changeCount();
    family.setFontsInFamily({font}, GDictionary());
    EXPECT_NE(before, family.changeCount());
    before = family.changeCount();
    (void)family.fontsInFamily();
    EXPECT_EQ(before, family.changeCount());
    family.clearFontsInFamily();
    EXPECT_NE(before, family.changeCount());
}

// A change lost to a concurrent one could leave the count at a value a
// reader already saw with older values: changes on several threads all count.
TEST(FontItems, ChangesOnSeveralThreadsAllCount)
{
    FontProxy font;
    const std::uint32_t before = font.changeCount();
    constexpr int kChanges = 20000;
    std::vector<std::thread> threads;
    // The four threads call four different setters, because every path that changes the item has
    // to step the one shared count without losing a step.
    threads.emplace_back(
        [&]
        {
            for (int i = 0; i < kChanges; ++i)
                font.setVersion(std::to_string(i));
        });
    threads.emplace_back(
        [&]
        {
            for (int i = 0; i < kChanges; ++i)
                font.setCached(i % 2 == 0);
        });
    threads.emplace_back(
        [&]
        {
            for (int i = 0; i < kChanges; ++i)
                font.setNeedsRefresh(i % 2 == 0);
        });
    threads.emplace_back(
        [&]
        {
            for (int i = 0; i < kChanges; ++i)
                font.setAvailable(i % 2 == 0);
        });
    // All threads must end before the count is read, and a std::thread destroyed while still
    // joinable would end the program.
    for (std::thread& thread : threads)
        thread.join();
    // Each call counts exactly once, even when it repeats a value: 4 threads of 20000 calls give
    // 80000. A single lost step would leave 79999.
    EXPECT_EQ(before + std::uint32_t(4 * kChanges), font.changeCount());
}

// Lists and previews differ for inactive fonts: a list leaves the cell empty, a preview draws the
// inactive picture. A null entry means that nothing is drawn.
TEST(ActivationImages, PicturesOfFontsInListsAndPreviews)
{
    struct SCase
    {
        const char* name;
        SFont font;
        const char* list;
        const char* hover;
        const char* preview;
        const char* previewHover;
    };
    // Some values outrank the mode. Platform 0 gives cannotUseFont even at mode 4, and location 11
    // gives the protected picture even at mode 0. Location 3 picks the temporarily-added pictures,
    // so mode 0 there still shows something in a list. The protected, unusable, missing and
    // unknown-location pictures have no hover form.
    const std::vector<SCase> cases = {
        {"inactive vault font", F(0, 2, 1), nullptr, "ActivationDeactHover", "ActivationDeact", "ActivationDeactHover"},
        {"inactive permanent mode 8", F(8, 2, 1), nullptr, "ActivationDeactHover", "ActivationDeact",
         "ActivationDeactHover"},
        {"inactive Typekit font", F(0, 2, 11), "ActiveProtectedSystem", nullptr, "ActiveProtectedSystem", nullptr},
        {"Mac resource-fork font", F(4, 0, 1), "cannotUseFont", nullptr, "cannotUseFont", nullptr},
        {"PFB Type 1 font, stored as made for Windows", F(4, 1, 1), "ActivationPerm", "ActivationPermHover",
         "ActivationPerm", "ActivationPermHover"},
        {"active temporarily added font", F(3, 2, 3), "ActivationTempAdded", "ActivationTempAddedHover",
         "ActivationTempAdded", "ActivationTempAddedHover"},
        {"inactive temporarily added font", F(0, 2, 3), "ActivationTempAddDeact", "ActivationTempAddDeactHover",
         "ActivationTempAddDeact", "ActivationTempAddDeactHover"},
        {"permanent", F(4, 2, 1), "ActivationPerm", "ActivationPermHover", "ActivationPerm", "ActivationPermHover"},
        {"temporary", F(3, 2, 1), "ActivationTemp", "ActivationTempHover", "ActivationTemp", "ActivationTempHover"},
        {"plug-in auto", F(1, 2, 1), "ActivationNonuser", "ActivationNonuserHover", "ActivationNonuser",
         "ActivationNonuserHover"},
        {"server permanent", F(5, 2, 1), "ActiveProtectedSystem", nullptr, "ActiveProtectedSystem", nullptr},
        {"system font", F(6, 2, 8), "ActiveProtectedSystem", nullptr, "ActiveProtectedSystem", nullptr},
        {"missing", F(7, 2, 1), "FontMissing", nullptr, "FontMissing", nullptr},
        {"inactive with unknown location", F(0, 2, 0), "ActivationSystem", nullptr, "ActivationSystem", nullptr},
        {"mode past 8", F(9, 2, 1), nullptr, "ActivationDeactHover", nullptr, "ActivationDeactHover"},
    };
    for (const SCase& c : cases)
    {
        const auto font = MakeFont(c.font);
        EXPECT_EQ(Name(c.list), Name(ActivationImagesCache::activationImageForFontList(font.get()))) << c.name;
        EXPECT_EQ(Name(c.hover), Name(ActivationImagesCache::hoverImageForFontList(font.get()))) << c.name;
        EXPECT_EQ(Name(c.preview), Name(ActivationImagesCache::activationImageForPreviewCell(*font))) << c.name;
        EXPECT_EQ(Name(c.previewHover), Name(ActivationImagesCache::hoverImageForPreviewCell(*font))) << c.name;
    }
}

TEST(ActivationImages, PicturesOfFamiliesContainersAndBadges)
{
    struct SFamilyCase
    {
        const char* name;
        TSInt32 state;
        TSInt32 location;
        TSInt32 kind;
        bool available;
        const char* list;
        const char* hover;
    };
    // A family's location and kind can outrank its state. State 6 draws nothing at location 1 but
    // the protected picture at location 11. Kind 1 at location 8 is protected even at state 0,
    // while kind 3 there follows its state. An unavailable family is drawn as inactive although
    // its state is 2.
    const std::vector<SFamilyCase> families = {
        {"mixed", 4, 1, 0, true, "ActivationMixed", "ActivationMixedHover"},
        {"state 6 in the vault", 6, 1, 0, true, nullptr, "ActivationDeactHover"},
        {"state 6 of Typekit", 6, 11, 0, true, "ActiveProtectedSystem", nullptr},
        {"required system fonts", 0, 8, 1, true, "ActiveProtectedSystem", nullptr},
        {"optional system fonts, permanent", 2, 8, 3, true, "ActivationPerm", "ActivationPermHover"},
        {"unavailable", 2, 1, 0, false, nullptr, "ActivationDeactHover"},
        {"inactive of unknown location", 0, 0, 0, true, nullptr, "ActivationDeactHover"},
    };
    for (const SFamilyCase& c : families)
    {
        FamilyProxy family;
        // The state is set by hand on a family without fonts, which allows combinations that would
        // be awkward to reach through real fonts.
        family.setFamilyActivationState(c.state);
        family.setLocationType(c.location);
        family.setSystemFontKind(c.kind);
        family.setAvailable(c.available);
        EXPECT_EQ(Name(c.list), Name(ActivationImagesCache::activationImageForFontList(&family))) << c.name;
        EXPECT_EQ(Name(c.hover), Name(ActivationImagesCache::hoverImageForFontList(&family))) << c.name;
    }
    // A container has only its state to go by, so 6 gives no picture here; there is no location to
    // turn it into the protected one.
    const std::vector<std::pair<TSInt32, const char*>> states = {
        {0, nullptr},          {1, "FontMissing"},      {2, "ActivationPerm"},
        {3, "ActivationTemp"}, {4, "ActivationMixed"},  {5, "ActiveProtectedSystem"},
        {6, nullptr},          {-101, "cannotUseFont"}, {-10001, "ActivationBad"}};
    for (const auto& [state, picture] : states)
        EXPECT_EQ(Name(picture), Name(ActivationImagesCache::activationImageForWorkgroup(state))) << state;

    struct SBadge
    {
        TSInt32 type;
        TSInt32 location;
        const char* badge;
    };
    // Location comes before type: type 4 is OpenType at location 1 but corrupt at 12, and type 0,
    // which has no badge of its own, still gets the corrupt one there.
    const std::vector<SBadge> badges = {
        {9, 1, "FontTrueType"},   {1, 1, "FontTrueType"}, {0, 1, nullptr},        {4, 1, "FontOpenType"},
        {8, 1, "FontPostScript"}, {4, 12, "FontCorrupt"}, {0, 12, "FontCorrupt"}, {1, 11, "SetPaneWorkgroupTypekit"}};
    for (const SBadge& b : badges)
        EXPECT_EQ(Name(b.badge), Name(ActivationImagesCache::badgeForFontType(b.type, b.location)))
            << b.type << " at " << b.location;
    // Equal names are one picture: the hover rule compares identities.
    EXPECT_EQ(ActivationImagesCache::getCachedPlugInAutoActiveImage(),
              ActivationImagesCache::getCachedGlobalAutoActiveImage());
    EXPECT_EQ(ActivationImagesCache::getCachedServerPermActiveImage(),
              ActivationImagesCache::getCachedSystemActiveImage());
}

TEST(ActivationRules, ClicksAskForTheseModes)
{
    // These are the shared standard defaults, so whatever a case stores stays until it's removed.
    GUserDefaults& defaults = GUserDefaults::Standard();
    struct SCase
    {
        const char* name;
        bool permanentDefault;
        TSInt32 mode;
        TSInt32 location;
        TSInt32 click;
        // The mode asked for by the reverse click, the one that picks the other kind of
        // activation.
        TSInt32 reverse;
    };
    // For an inactive font the default decides: 3 then 4, or 4 then 3 when permanent is the
    // default. An active font goes to 0 on a click, and on a reverse click to the other kind, 3 to
    // 4 or 4 to 3, whatever the default. A temporarily added font, at location 3, can only be
    // turned off, and so can modes 1, 2 and 5.
    const std::vector<SCase> cases = {
        {"inactive, default temporary", false, 0, 1, 3, 4},
        {"inactive, default permanent", true, 0, 1, 4, 3},
        {"missing, unknown modes", false, 7, 1, 3, 4},
        {"invalid mode", false, -1, 1, 3, 4},
        {"temporary in the vault", false, 3, 1, 0, 4},
        {"temporarily added in place", false, 3, 3, 0, 0},
        {"design temporary", false, 10, 1, 0, 4},
        {"permanent", false, 4, 1, 0, 3},
        {"design permanent", true, 11, 1, 0, 3},
        {"plug-in auto", false, 1, 1, 0, 0},
        {"global auto", false, 2, 1, 0, 0},
        {"server permanent", false, 5, 1, 0, 0},
    };
    for (const SCase& c : cases)
    {
        // Both branches touch the key, so no case inherits the previous one's default. An absent
        // key means temporary.
        if (c.permanentDefault)
            defaults.SetString(FontManagerAlgorithms::kDefaultFontActivationKey,
                               FontManagerAlgorithms::kPermanentActivation);
        else
            defaults.Remove(FontManagerAlgorithms::kDefaultFontActivationKey);
        EXPECT_EQ(c.click, FontManagerAlgorithms::nextActivationModeFromMode(c.mode, false, c.location)) << c.name;
        EXPECT_EQ(c.reverse, FontManagerAlgorithms::nextActivationModeFromMode(c.mode, true, c.location)) << c.name;
    }
    // The set checks below expect a click to give 3, which needs the temporary default; tests run
    // later also find the key gone.
    defaults.Remove(FontManagerAlgorithms::kDefaultFontActivationKey);

    // A mixed set, state 4, is treated like an inactive one. State 1 gives 3 for both clicks, and
    // state 5 stays at 5 instead of being turned off.
    const std::vector<std::tuple<TSInt32, TSInt32, TSInt32>> sets = {{0, 3, 4}, {4, 3, 4}, {1, 3, 3}, {2, 0, 0},
                                                                     {3, 0, 4}, {5, 5, 5}, {6, 0, 0}, {-101, 0, 0}};
    for (const auto& [state, click, reverse] : sets)
    {
        EXPECT_EQ(click, FontManagerAlgorithms::nextSetActivationModeFromState(state, false)) << state;
        EXPECT_EQ(reverse, FontManagerAlgorithms::nextSetActivationModeFromState(state, true)) << state;
    }

    // Only locations 0 and 11 refuse, and the direction makes no difference.
    for (TSInt32 location = 0; location <= 12; ++location)
        for (bool activate : {false, true})
            EXPECT_EQ(location != 0 && location != 11,
                      FontManagerAlgorithms::canActivateOrDeactivate(activate, location))
                << location;

    // Each entry is the library type, whether it may be activated, and whether it may be
    // deactivated. Type 100 is the only one here where the two differ: it can be turned off but
    // not on. Values such as -1, 99 and 101 are refused both ways.
    const std::vector<std::tuple<TSInt32, bool, bool>> libraries = {
        {0, true, true},    {1, true, true},    {4, true, true},    {5, false, false},  {6, false, false},
        {7, true, true},    {9, false, false},  {11, true, true},   {12, false, false}, {99, false, false},
        {-1, false, false}, {100, false, true}, {101, false, false}};
    for (const auto& [type, activate, deactivate] : libraries)
    {
        EXPECT_EQ(activate, FontManagerAlgorithms::canActivateOrDeactivateForWorkgroupType(true, type)) << type;
        EXPECT_EQ(deactivate, FontManagerAlgorithms::canActivateOrDeactivateForWorkgroupType(false, type)) << type;
    }
}
