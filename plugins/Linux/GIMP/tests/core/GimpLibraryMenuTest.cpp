// The library submenu built from the agent's library records.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FontManagerInterface.h"
#include "GimpLibraryMenu.h"
#include "GlyphSealSupport.h"

namespace
{
CFMutableArrayRef Libraries(std::size_t count, const std::string& name = "Lib")
{
    CFMutableArrayRef libraries = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    for (std::size_t i = 0; i < count; ++i)
    {
        CFMutableDictionaryRef library =
            CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
        // A single library keeps name as it is, so a test can check one exact label; several get a
        // number, as in Lib1 and Lib2. IDs count from 1 in the same order.
        const std::string text = count == 1 ? name : name + std::to_string(i + 1);
        CFStringRef value = CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
        CFDictionarySetValue(library, kGM_WorkgroupNameKey, value);
        CFRelease(value);
        (void)GlyphSealSupport::SetDecimalValue(library, kGM_WorkgroupIDKey, static_cast<long>(i + 1));
        CFArrayAppendValue(libraries, library);
        CFRelease(library);
    }
    return libraries;
}

std::string Mark(const std::string& label)
{
    return std::string(kCurrentLibraryMark) + label;
}
}  // namespace

TEST(GimpLibraryMenu, OneProcedurePerLibraryTheCurrentOneMarked)
{
    CFMutableArrayRef two = Libraries(2);
    EXPECT_EQ(BuildLibraryItems(two, 2, "All Libraries"),
              (std::vector<SGimpLibraryItem>{{"corvanta-library-1", "Lib1", 1},
                                             {"corvanta-library-2", Mark("Lib2"), 2},
                                             {"corvanta-library-all", "All Libraries", kAllWorkgroupID}}));
    // With kAllWorkgroupID as the current ID, the mark moves to the last entry.
    EXPECT_EQ(BuildLibraryItems(two, kAllWorkgroupID, "All Libraries").back().label, Mark("All Libraries"));
    // An empty label for all libraries leaves that entry out, so just the two libraries remain.
    EXPECT_EQ(BuildLibraryItems(two, 1, "").size(), 2u) << "no all-libraries entry without the permission";
    CFRelease(two);

    CFMutableArrayRef underscore = Libraries(1, "My_Fonts");
    // Underscores are doubled because GTK reads a single one in a menu label as the mnemonic
    // marker. The current ID 0 matches no library here, as the IDs start at 1, so the label
    // carries no mark.
    EXPECT_EQ(BuildLibraryItems(underscore, 0, "").front().label, "My__Fonts");
    CFRelease(underscore);
    // A null list gives no entries, even though a label for all libraries is passed.
    EXPECT_TRUE(BuildLibraryItems(nullptr, 0, "All Libraries").empty());
}

TEST(GimpLibraryMenu, AtMostAHundredEntriesAndTheAllEntryOnlyWithTwoFree)
{
    // The limit is 100 entries. 98 libraries leave two places free, so the entry for all is added
    // and makes 99; 99 leave one free and it is left out; 130 are cut to 100.
    const struct
    {
        std::size_t libraries;
        std::size_t entries;
        bool all;
    } cases[] = {{97, 98, true}, {98, 99, true}, {99, 99, false}, {100, 100, false}, {130, 100, false}};
    for (const auto& c : cases)
    {
        CFMutableArrayRef libraries = Libraries(c.libraries);
        const auto items = BuildLibraryItems(libraries, 0, "All Libraries");
        EXPECT_EQ(items.size(), c.entries) << c.libraries;
        EXPECT_EQ(items.back().libraryID == kAllWorkgroupID, c.all) << c.libraries;
        CFRelease(libraries);
    }
}

TEST(GimpLibraryMenu, ProcedureNamesGiveBackTheirLibrary)
{
    int32_t id = 0;
    EXPECT_TRUE(LibraryIDOfProcedure("corvanta-library-42", &id));
    EXPECT_EQ(id, 42);
    EXPECT_TRUE(LibraryIDOfProcedure("corvanta-library-all", &id));
    EXPECT_EQ(id, kAllWorkgroupID);
    // An empty suffix, digits followed by a letter and a different prefix are refused.
    for (const char* other : {"corvanta-library-", "corvanta-library-4x", "corvanta-collect-fonts"})
        EXPECT_FALSE(LibraryIDOfProcedure(other, &id)) << other;
}
