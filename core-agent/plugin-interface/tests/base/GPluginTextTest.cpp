/*
 * Checks the text and id-list helpers of PluginInterface against small tables of inputs and
 * expected results. The string-getter test also uses a stub getter that leaves the size it was
 * handed in a shared global, so a check of that global has to follow directly on the call it is
 * about.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "GPluginCommon.h"
#include "GPluginText.h"

namespace
{
TEST(GPluginText, CopyBoundedTextCutsAndTerminatesAsStrlcpy)
{
    const struct
    {
        const char* source;
        size_t size;
        const char* written;  // null: the buffer is left untouched
    } cases[] = {
        {"FontFace__postscript_name", 10, "FontFace_"},
        {"Font Library (LOCALIZE ME)", 5, "Font"},
        {"abc", 4, "abc"},
        {"abc", 3, "ab"},
        {"abc", 1, ""},
        {"abc", 0, nullptr},
        {"", 8, ""},
    };
    for (const auto& c : cases)
    {
        char buffer[64];
        std::memset(buffer, 'X', sizeof(buffer));
        // The result is the full source length even when the text is cut: the 25 characters of
        // FontFace__postscript_name with size 10 return 25, while nine characters and a null are
        // written. A result not below the size therefore tells the caller of a cut.
        EXPECT_EQ(PluginInterface::CopyBoundedText(buffer, c.source, c.size), std::strlen(c.source)) << c.source;
        if (c.written == nullptr)
            EXPECT_EQ(buffer[0], 'X') << c.source;
        else
            EXPECT_STREQ(buffer, c.written) << c.source << " in " << c.size;
        EXPECT_EQ(buffer[c.size], 'X') << "nothing past the buffer";
    }
}

TEST(GPluginText, CutUtf8TextNeverSplitsASequence)
{
    const std::string e = "\xC3\xA9";        // é, two bytes
    const std::string euro = "\xE2\x82\xAC";  // €, three bytes
    const struct
    {
        // A sequence that would cross the limit is dropped whole: 254 letters and the two-byte é
        // make 256 bytes, so a limit of 255 keeps 254 bytes, while 253 letters and é fit exactly.
        std::string text;
        size_t maxBytes;
        std::string cut;
    } cases[] = {
        {std::string(300, 'a'), 255, std::string(255, 'a')},
        {std::string(254, 'a') + e, 255, std::string(254, 'a')},
        {std::string(253, 'a') + e, 255, std::string(253, 'a') + e},
        {std::string(253, 'a') + euro, 255, std::string(253, 'a')},
        {std::string(252, 'a') + euro, 255, std::string(252, 'a') + euro},
        {"short", 255, "short"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PluginInterface::CutUtf8Text(c.text, c.maxBytes), c.cut) << c.text.size();
}

TEST(GPluginText, IdListsKeepOrderOrBecomeSets)
{
    const uint32_t values[] = {5, 1, 5, 2};
    EXPECT_EQ(PluginInterface::CreateVectorFromArray(4u, values), (std::vector<uint32_t>{5, 1, 5, 2}));
    EXPECT_EQ(PluginInterface::CreateSetFromArray(4u, values), (std::set<uint32_t>{1, 2, 5}));
    EXPECT_TRUE(PluginInterface::CreateVectorFromArray<uint32_t>(3u, nullptr).empty());
    EXPECT_TRUE(PluginInterface::CreateSetFromArray<uint32_t>(3u, nullptr).empty());
}

unsigned long gSizeSeen = 0;
void Getter(char* buffer, unsigned long size)
{
    gSizeSeen = size;
    PluginInterface::CopyBoundedText(buffer, "FontWorkgroup__id", size);
}

TEST(GPluginText, CallStringGetterHandsOutItsOwnBufferOf256Bytes)
{
    EXPECT_EQ(PluginInterface::CallStringGetter(Getter), "FontWorkgroup__id");
    EXPECT_EQ(gSizeSeen, 256u);
    char buffer[6];
    EXPECT_EQ(PluginInterface::CallStringGetter(Getter, buffer, sizeof(buffer)), "FontW");
    EXPECT_EQ(gSizeSeen, 6u);
}
}  // namespace
