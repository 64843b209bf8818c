// The identification record written into files GIMP exported: PSD files
// take it in their XMP and lose it when written without records, the
// large-document PSB form and other files are left as they are.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

#include "FmTestSandbox.h"
#include "GimpActivation.h"
#include "GlyphSealSupport.h"
#include "GlyphsealXMP.h"
#include "TressoryGlobals.h"

namespace
{
// A 1 x 1 RGB image in the PSD layout: header, empty colour-mode, resource
// and layer sections, raw image data.
std::string MinimalPsd(int version)
{
    std::string psd = "8BPS";
    // Appends the low bytes of value, highest first, since numbers in a PSD are big-endian: put(3,
    // 2) adds 00 03.
    auto put = [&](unsigned value, int bytes)
    {
        for (int i = bytes - 1; i >= 0; --i)
            psd += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    put(static_cast<unsigned>(version), 2);
    // Six reserved bytes, which the format wants zero, then three channels, height 1, width 1, 8
    // bits per channel and colour mode 3, which is RGB.
    put(0, 6);
    put(3, 2);
    put(1, 4);
    put(1, 4);
    put(8, 2);
    put(3, 2);
    put(0, 4);
    put(0, 4);
    // The length field of the layer section is 8 bytes wide in version 2 (PSB) and 4 in version 1;
    // the wrong width would shift the image data behind it.
    put(0, version == 2 ? 8 : 4);
    // Compression 0 means raw, so one byte for each of the three channels completes the single
    // pixel.
    put(0, 2);
    psd += std::string("\x10\x20\x30", 3);
    return psd;
}

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

CFMutableArrayRef OneRecord(const char* postScriptName)
{
    CFMutableArrayRef records = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    CFStringRef name = CFStringCreateWithCString(nullptr, postScriptName, kCFStringEncodingUTF8);
    CFMutableDictionaryRef record = GlyphSealSupport::CreateGlyphSealDictionary(name);
    CFArrayAppendValue(records, record);
    // The array's callbacks retain what is appended, so the local references are dropped here and
    // the record lives as long as the array, which the caller must release.
    CFRelease(record);
    CFRelease(name);
    return records;
}

CFIndex SlugCount(const std::string& path)
{
    // A slug left null counts as 0, so the count alone does not tell a failed read from a file
    // without a record.
    CFMutableArrayRef slug = nullptr;
    (void)ReadXMPGlyphSealSlugFromFile(path, &slug);
    const CFIndex count = slug != nullptr ? CFArrayGetCount(slug) : 0;
    if (slug != nullptr)
        CFRelease(slug);
    return count;
}

class GimpFileRecord : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // XMP support.
        ASSERT_EQ(InitializeGlyphsealXMP(), 0);
        TressoryGlobals::IdentifyPluginHostApp(CFSTR("GIMP2.10"));
    }
    void TearDown() override
    {
        TressoryGlobals::IdentifyPluginHostApp(nullptr);
        TerminateGlyphsealXMP();
    }
};
}  // namespace

TEST_F(GimpFileRecord, OnlyPsdFilesTakeTheRecord)
{
    const std::string folder = FmTestMakeTempFolder("record");
    const struct
    {
        // pic.xcf gets the same version 1 bytes as pic.psd, so its row shows that the file name
        // counts and not just the content.
        const char* name;
        int version;
        bool written;
    } cases[] = {
        {"pic.psd", 1, true}, {"pic.PSD", 1, true}, {"big.PSB", 2, false}, {"big.psb", 2, false}, {"pic.xcf", 1, false},
    };
    CFMutableArrayRef records = OneRecord("DejaVuSans-Bold");
    for (const auto& c : cases)
    {
        const std::string path = folder + "/" + c.name;
        // The temporary stream closes at the end of the statement, so the file is complete before
        // stat and Read look at it.
        std::ofstream(path, std::ios::binary) << MinimalPsd(c.version);
        struct stat before = {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);
        const std::string bytes = Read(path);
        // Files left alone also give 0: skipping one is not an error.
        EXPECT_EQ(GimpActivation::WriteFileRecord(path, records), 0u) << c.name;
        if (c.written)
        {
            EXPECT_EQ(SlugCount(path), 1) << c.name;
        }
        else
        {
            struct stat after = {};
            ASSERT_EQ(::stat(path.c_str(), &after), 0);
            EXPECT_EQ(Read(path), bytes) << c.name << " is left as it was";
            EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec) << c.name;
        }
    }
    CFRelease(records);
}

TEST_F(GimpFileRecord, WritingNoRecordsTakesTheFilesRecordOut)
{
    const std::string folder = FmTestMakeTempFolder("record");
    const struct
    {
        const char* name;
        int version;
        // Whether the file carries a record before the removal.
        bool recorded;
        // Whether the removal changes the file's bytes.
        bool changed;
    } cases[] = {
        {"slugged.psd", 1, true, true},
        {"plain.psd", 1, false, false},
        {"big.psb", 2, false, false},
    };
    CFMutableArrayRef records = OneRecord("DejaVuSans-Bold");
    for (const auto& c : cases)
    {
        const std::string path = folder + "/" + c.name;
        std::ofstream(path, std::ios::binary) << MinimalPsd(c.version);
        if (c.recorded)
        {
            ASSERT_EQ(GimpActivation::WriteFileRecord(path, records), 0u) << c.name;
        }
        // Confirms the starting state, so that a count of 0 after the removal proves something for
        // slugged.psd.
        ASSERT_EQ(SlugCount(path), c.recorded ? 1 : 0) << c.name;
        // A date in the past, which a write must not move.
        struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
        // Set after the preparing write, which could move the date itself. Element 0 is the access
        // time and element 1 the modification time.
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        const std::string bytes = Read(path);
        EXPECT_EQ(GimpActivation::WriteFileRecord(path, nullptr), 0u) << c.name;
        EXPECT_EQ(SlugCount(path), 0) << c.name;
        EXPECT_EQ(Read(path) != bytes, c.changed) << c.name;
        struct stat after = {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_mtim.tv_sec, 1000000000) << c.name << " keeps its modification date";
    }
    CFRelease(records);
}
