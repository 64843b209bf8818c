// The slug in XMP, on fixtures written by exempi.
#include <cstdlib>
#include <exempi/xmp.h>
#include <exempi/xmpconsts.h>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>
#include <utime.h>
#include <zlib.h>

#include "CoreErrorCodes.h"
#include "FmKillChild.h"
#include "FmTestSandbox.h"
#include "GFileSystem.h"
#include "GlyphSealSupport.h"
#include "GlyphsealXMP.h"
#include "GlyphsealXMPNamespace.h"
#include "PluginCoreTestSupport.h"
#include "TressoryGlobals.h"

namespace
{
// The smallest JPEG the toolkit's JPEG handler takes: it writes the packet
// into an APP1 segment, and allows safe updates.
const std::string kJpeg("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00\xFF\xD9", 22);

// Builds the string from four separate bytes, so zero bytes are kept and the result has a length
// of four whatever the value: 13 becomes 00 00 00 0D. PNG wants this order for chunk lengths,
// checksums and the image size.
std::string BigEndian32(std::uint32_t v)
{
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// A one-pixel PNG: its handler writes the packet in place (no safe update).
std::string Png()
{
    // The length field counts the data alone, while the checksum covers the type and the data. For
    // IHDR that means a length of 13 and a CRC over 17 bytes; mixing the two up gives a PNG that
    // readers reject.
    auto chunk = [](const std::string& type, const std::string& data)
    {
        const std::string body = type + data;
        return BigEndian32(static_cast<std::uint32_t>(data.size())) + body +
               BigEndian32(static_cast<std::uint32_t>(
                   crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
    };
    // The whole image before compression: one filter byte for the single row, then one 8-bit gray
    // sample.
    const std::string raw(2, '\0');
    // Goes in as the room in z and comes out as the number of bytes compress wrote, which is then
    // the length of the IDAT data.
    uLongf n = 64;
    unsigned char z[64];
    compress(z, &n, reinterpret_cast<const Bytef*>(raw.data()), 2);
    return "\x89PNG\r\n\x1a\n" +
           chunk("IHDR", BigEndian32(1) + BigEndian32(1) + std::string("\x08\x00\x00\x00\x00", 5)) +
           chunk("IDAT", std::string(reinterpret_cast<char*>(z), n)) + chunk("IEND", "");
}

class GlyphsealXMP : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite. Nothing else here initializes exempi, so
    // helpers such as EditXmp and RawXmp, which call it directly, rely on this and belong in tests
    // that use this fixture.
    static void SetUpTestSuite() { ASSERT_EQ(InitializeGlyphsealXMP(), 0); }
};

std::string Folder()
{
    return FmTestMakeTempFolder();
}

// Edits the file's XMP through the toolkit (smart handler, else packet
// scanning): the fixtures are exempi's own writing.
void EditXmp(const std::string& path, const std::function<void(XmpPtr)>& edit)
{
    XmpFilePtr f = xmp_files_new();
    // The packet scanner can only rewrite a packet that is already in the file, so the smart
    // handler goes first: it is the one that can add XMP to the bare kJpeg.
    if (!xmp_files_open(f, path.c_str(),
                        static_cast<XmpOpenFileOptions>(XMP_OPEN_FORUPDATE | XMP_OPEN_USESMARTHANDLER)) &&
        !xmp_files_open(f, path.c_str(),
                        static_cast<XmpOpenFileOptions>(XMP_OPEN_FORUPDATE | XMP_OPEN_USEPACKETSCANNING)))
    {
        // Cleared after the free so that the assertion below reports the failure of both attempts.
        // An ASSERT returns from this helper only; the calling test goes on.
        xmp_files_free(f);
        f = nullptr;
    }
    ASSERT_NE(f, nullptr) << path;
    // Gives null for a file without XMP, as kJpeg is at first; the edit then starts from an empty
    // document.
    XmpPtr xmp = xmp_files_get_new_xmp(f);
    if (!xmp)
        xmp = xmp_new_empty();
    edit(xmp);
    // Only hands the new XMP to the open file. The close below does the writing, so it has to come
    // after this and before the free.
    ASSERT_TRUE(xmp_files_put_xmp(f, xmp));
    xmp_free(xmp);
    xmp_files_close(f, XMP_CLOSE_NOOPTION);
    xmp_files_free(f);
}

// The index is the 1-based position the new item will have, and the caller must count it up in
// step with the appends. With index 2, a field is set at slug[2]/ followed by the prefixed key; a
// wrong index would address another item.
void AppendSlugItem(XmpPtr xmp, int index, const std::vector<std::pair<std::string, std::string>>& fields)
{
    // The first append also creates the array, as an unordered one. The null value with the struct
    // option makes an empty struct, which the loop below fills.
    xmp_append_array_item(xmp, kXMP_CORVANTA_GLYPHSEAL, "slug", XMP_PROP_VALUE_IS_ARRAY, nullptr,
                          XMP_PROP_VALUE_IS_STRUCT);
    // Keys are not checked against any list, so a test can also plant fields that the reader has
    // to skip.
    for (const auto& [key, value] : fields)
        xmp_set_property(xmp, kXMP_CORVANTA_GLYPHSEAL,
                         ("slug[" + std::to_string(index) + "]/" kXMP_GLYPHSEAL_SLUG ":" + key).c_str(), value.c_str(),
                         0);
}

// Returns a dictionary the caller must release.
CFMutableDictionaryRef Record(const std::vector<std::pair<const char*, const char*>>& fields)
{
    CFMutableDictionaryRef r =
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    for (const auto& [k, v] : fields)
    {
        CFStringRef key = CFStringCreateWithCString(nullptr, k, kCFStringEncodingUTF8);
        CFStringRef value = CFStringCreateWithCString(nullptr, v, kCFStringEncodingUTF8);
        // The dictionary retains both strings through its type callbacks, so the two references
        // made here are dropped right after.
        CFDictionarySetValue(r, key, value);
        CFRelease(key);
        CFRelease(value);
    }
    return r;
}

// The default family is 38 characters, so the 800 records of the kill test carry over 30,000 bytes
// of family names alone.
const char kFamily[] = "A Family Name Long Enough To Need Room";

// Names count from 1: Records(2, "Legacy") holds Legacy1 and Legacy2. Each record also has a
// DatabaseID, a key that must not reach the slug, so that writing tests can look for it. The
// caller releases the array.
CFMutableArrayRef Records(int count, const char* prefix = "Font", const std::string& family = kFamily)
{
    CFMutableArrayRef a = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    for (int i = 0; i < count; ++i)
    {
        const std::string name = prefix + std::to_string(i + 1);
        CFMutableDictionaryRef r =
            Record({{"PostScriptName", name.c_str()}, {"Family", family.c_str()}, {"DatabaseID", "42"}});
        CFArrayAppendValue(a, r);
        // The array holds its own reference, so releasing the array later frees the records too.
        CFRelease(r);
    }
    return a;
}

// Keeps the order of the records, so comparing with an expected list checks order as well as
// content. A null array gives an empty list.
std::vector<std::string> Names(CFArrayRef records)
{
    std::vector<std::string> names;
    for (CFIndex i = 0; records && i < CFArrayGetCount(records); ++i)
        names.push_back(GlyphSealSupport::GetStringValue(
            static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(records, i)), kGM_PostScriptNameKey));
    return names;
}

// Puts an empty array in place of a null one, so a test can count and release what it gets without
// a check. The reader's return code goes out through result, because the array alone no longer
// shows a failure. The caller releases the array.
CFMutableArrayRef ReadSlug(const std::string& path, int* result = nullptr)
{
    CFMutableArrayRef slug = nullptr;
    const int r = ReadXMPGlyphSealSlugFromFile(path, &slug);
    if (!slug)
        slug = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    if (result)
        *result = r;
    return slug;
}

// The raw XMP of a file, read by the toolkit.
XmpPtr RawXmp(const std::string& path)
{
    XmpFilePtr f = xmp_files_new();
    if (!xmp_files_open(f, path.c_str(), XMP_OPEN_READ))
    {
        xmp_files_free(f);
        return nullptr;
    }
    // This is a separate copy that outlives the closed file; the caller frees it with xmp_free.
    XmpPtr xmp = xmp_files_get_new_xmp(f);
    xmp_files_close(f, XMP_CLOSE_NOOPTION);
    xmp_files_free(f);
    return xmp;
}

// Counts by asking for items until one is missing. XMP arrays start at 1, hence n + 1: with two
// items the calls for 1 and 2 succeed, the call for 3 fails, and n stays 2.
int SlugItems(XmpPtr xmp)
{
    int n = 0;
    XmpStringPtr s = xmp_string_new();
    while (xmp_get_array_item(xmp, kXMP_CORVANTA_GLYPHSEAL, "slug", n + 1, s, nullptr))
        ++n;
    xmp_string_free(s);
    return n;
}
}  // namespace

TEST_F(GlyphsealXMP, TheNamespaceUriNeverChanges)
{
    // The URI is stored inside every document with a slug. Were it changed, slugs already written
    // would no longer be found under the new one.
    EXPECT_STREQ(kXMP_CORVANTA_GLYPHSEAL, "http://ns.corvanta.com/glyphseal/1.0/");
    EXPECT_STREQ(kXMP_ADOBE_FONTDATA, NS_TPG);
    const std::string path = Folder() + "/doc.jpg";
    WriteWholeFile(path, kJpeg);
    CFMutableArrayRef two = Records(1);
    ASSERT_EQ(WriteXMPGlyphSealSlugToFile(path, two), 0u);
    CFRelease(two);
    // Searches the bytes on disk rather than asking the toolkit, which pins the prefix as well as
    // the URI.
    EXPECT_NE(ReadWholeFile(path).find("xmlns:CorvantaGlyphSeal=\"http://ns.corvanta.com/glyphseal/1.0/\""),
              std::string::npos);
}

TEST_F(GlyphsealXMP, ReadsSlugItemsAndIgnoresFieldsOutsideTheKeys)
{
    const std::string path = Folder() + "/doc.jpg";
    WriteWholeFile(path, kJpeg);
    EditXmp(path,
            [](XmpPtr xmp)
            {
                AppendSlugItem(xmp, 1, {{"PostScriptName", "One"}, {"Family", "F1"}, {"Bogus", "x"}});
                AppendSlugItem(xmp, 2, {{"PostScriptName", "Two"}, {"GlyphSeal_1.2_Checksum", "99"}});
                AppendSlugItem(xmp, 3, {{"PostScriptName", "Three"}});
            });
    // Starts at 1 so that the 0 expected below has to come from the reader.
    int result = 1;
    CFMutableArrayRef slug = ReadSlug(path, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Names(slug), (std::vector<std::string>{"One", "Two", "Three"}));
    auto first = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(slug, 0));
    // The first item was written with three fields; Bogus is dropped and two remain.
    EXPECT_EQ(CFDictionaryGetCount(first), 2);
    EXPECT_EQ(GlyphSealSupport::GetStringValue(static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(slug, 1)),
                                               kGM_GlyphSeal_1_2_Key),
              "99");
    CFRelease(slug);
}

TEST_F(GlyphsealXMP, ReadsTheLegacyPlistOnlyWithoutSlugItems)
{
    CFMutableArrayRef two = Records(2, "Legacy");
    CFDataRef plist = CFPropertyListCreateXMLData(nullptr, two);
    ASSERT_NE(plist, nullptr);
    // The data has no terminating zero, so the text is taken by its length.
    const std::string text(reinterpret_cast<const char*>(CFDataGetBytePtr(plist)),
                           static_cast<std::size_t>(CFDataGetLength(plist)));
    CFRelease(plist);
    CFRelease(two);
    struct SCase
    {
        const char* name;
        std::string legacy;
        bool withItem;
        std::vector<std::string> names;
        int result;
    };
    // The cases separate three outcomes: a readable plist yields its records, an unreadable one
    // yields -1 and no names, and with a slug item present the result is that one item, not three
    // records.
    const SCase cases[] = {
        {"a legacy plist of two records", text, false, {"Legacy1", "Legacy2"}, 0},
        {"a legacy property that is no plist", "<plist><array><dict>", false, {}, -1},
        {"slug items win over the legacy property", text, true, {"Item"}, 0},
    };
    for (const auto& c : cases)
    {
        const std::string path = Folder() + "/doc.jpg";
        WriteWholeFile(path, kJpeg);
        EditXmp(path,
                [&](XmpPtr xmp)
                {
                    // The old format keeps the whole plist as the text of one simple property. It
                    // is set in all cases, so the third has both forms in the file at once.
                    xmp_set_property(xmp, kXMP_CORVANTA_GLYPHSEAL, kXMP_OLD_PS_GLYPHSEAL_SLUG, c.legacy.c_str(), 0);
                    if (c.withItem)
                        AppendSlugItem(xmp, 1, {{"PostScriptName", "Item"}});
                });
        int result = 1;
        CFMutableArrayRef slug = ReadSlug(path, &result);
        EXPECT_EQ(Names(slug), c.names) << c.name;
        EXPECT_EQ(result, c.result) << c.name;
        CFRelease(slug);
    }
}

TEST_F(GlyphsealXMP, ReadsThePagedTextFontsList)
{
    const std::string path = Folder() + "/doc.jpg";
    WriteWholeFile(path, kJpeg);
    EditXmp(path,
            [](XmpPtr xmp)
            {
                // The same shape as AppendSlugItem, but in the paged-text namespace with stFnt
                // fields. Here too i has to match the position of the append.
                auto item = [xmp](int i, const std::vector<std::pair<std::string, std::string>>& fields)
                {
                    xmp_append_array_item(xmp, NS_TPG, "Fonts", XMP_PROP_VALUE_IS_ARRAY, nullptr,
                                          XMP_PROP_VALUE_IS_STRUCT);
                    for (const auto& [k, v] : fields)
                        xmp_set_property(xmp, NS_TPG, ("Fonts[" + std::to_string(i) + "]/stFnt:" + k).c_str(),
                                         v.c_str(), 0);
                };
                item(1, {{"fontName", "MyriadPro-Regular"},
                         {"fontFamily", "Myriad Pro"},
                         {"fontFace", "Regular"},
                         {"fontType", "Open Type"},
                         {"versionString", "Version 2.1"},
                         {"composite", "False"},
                         {"fontFileName", "MyriadPro-Regular.otf"}});
                // Only two of the seven fields, to show that a missing field adds no entry to the
                // record.
                item(2, {{"fontName", "Minion-Bold"}, {"fontFamily", "Minion"}});
            });
    // This reader fills an array the caller made, unlike the slug reader, which hands one back
    // through a pointer.
    CFMutableArrayRef fonts = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    EXPECT_EQ(ReadAdobeXMPFontDataFromFile(path, fonts), 0);
    ASSERT_EQ(Names(fonts), (std::vector<std::string>{"MyriadPro-Regular", "Minion-Bold"}));
    auto first = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(fonts, 0));
    EXPECT_EQ(CFDictionaryGetCount(first), 7);
    EXPECT_EQ(GlyphSealSupport::GetStringValue(first, kAdobeXMPFontData_FontFileNameKey), "MyriadPro-Regular.otf");
    auto second = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(fonts, 1));
    EXPECT_EQ(CFDictionaryGetCount(second), 2);
    EXPECT_EQ(GlyphSealSupport::GetStringValue(second, kAdobeXMPFontData_FamilyKey), "Minion");
    CFRelease(fonts);

    // The merging reader: the slug's fuller record replaces the paged one.
    EditXmp(path,
            [](XmpPtr xmp) {
                // Has the same PostScriptName as the second paged font, so the merge must
                // recognize them as one font: the list below stays at two names, in the same
                // order.
                AppendSlugItem(xmp, 1,
                               {{"PostScriptName", "Minion-Bold"}, {"Family", "Minion"}, {"FontKind", "Postscript"}});
            });
    CFMutableArrayRef all = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    EXPECT_EQ(ReadAllXMPFontDataFromFile(path, all), 0);
    EXPECT_EQ(Names(all), (std::vector<std::string>{"MyriadPro-Regular", "Minion-Bold"}));
    // Only the slug record was given a kind, so finding it here proves which of the two records
    // was kept.
    EXPECT_EQ(
        GlyphSealSupport::GetStringValue(static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(all, 1)), kGM_KindKey),
        "Postscript");
    CFRelease(all);
}

TEST_F(GlyphsealXMP, WritingReplacesTheOldSlugAndTheLegacyPropertyWithSluggableKeysOnly)
{
    const std::string path = Folder() + "/doc.jpg";
    WriteWholeFile(path, kJpeg);
    EditXmp(path,
            [](XmpPtr xmp)
            {
                xmp_set_property(xmp, kXMP_CORVANTA_GLYPHSEAL, kXMP_OLD_PS_GLYPHSEAL_SLUG, "<plist/>", 0);
                // Three old items against two new ones: if the writer only overwrote by position,
                // Old3 would be left and the count below would be 3.
                for (int i = 1; i <= 3; ++i)
                    AppendSlugItem(xmp, i, {{"PostScriptName", "Old" + std::to_string(i)}});
            });
    CFMutableArrayRef two = Records(2);
    EXPECT_EQ(WriteXMPGlyphSealSlugToFile(path, two), 0u);
    CFRelease(two);
    // Looks at the stored XMP itself, since ReadSlug filters keys and would not show a leftover
    // property or a DatabaseID that had been written.
    XmpPtr xmp = RawXmp(path);
    ASSERT_NE(xmp, nullptr);
    EXPECT_FALSE(xmp_has_property(xmp, kXMP_CORVANTA_GLYPHSEAL, kXMP_OLD_PS_GLYPHSEAL_SLUG));
    EXPECT_EQ(SlugItems(xmp), 2);
    EXPECT_FALSE(xmp_has_property(xmp, kXMP_CORVANTA_GLYPHSEAL, "slug[1]/" kXMP_GLYPHSEAL_SLUG ":DatabaseID"));
    EXPECT_TRUE(xmp_has_property(xmp, kXMP_CORVANTA_GLYPHSEAL, "slug[2]/" kXMP_GLYPHSEAL_SLUG ":Family"));
    uint32_t options = 0;
    XmpStringPtr s = xmp_string_new();
    // The options are what matters here; they tell which kind of array the writer made.
    ASSERT_TRUE(xmp_get_property(xmp, kXMP_CORVANTA_GLYPHSEAL, "slug", s, &options));
    xmp_string_free(s);
    EXPECT_TRUE(XMP_IS_ARRAY_UNORDERED(options)) << "a bag";
    xmp_free(xmp);
    CFMutableArrayRef slug = ReadSlug(path);
    EXPECT_EQ(Names(slug), (std::vector<std::string>{"Font1", "Font2"}));
    CFRelease(slug);
}

TEST_F(GlyphsealXMP, AnEmptyArrayOrNoArrayWritesNothing)
{
    struct SCase
    {
        const char* name;
        bool empty;
        std::uint32_t result;
    };
    // Both cases must leave the file alone, but the return codes differ: an empty array is an
    // error, while a null one counts as nothing to do and gives 0.
    const SCase cases[] = {{"an empty array", true, CoreErrorCodes::kUnknownError}, {"no array", false, 0}};
    for (const auto& c : cases)
    {
        const std::string path = Folder() + "/doc.jpg";
        WriteWholeFile(path, kJpeg);
        // Gives the file a slug that could be lost, so an unchanged file means more than one that
        // had no slug to begin with.
        EditXmp(path, [](XmpPtr xmp) { AppendSlugItem(xmp, 1, {{"PostScriptName", "Kept"}}); });
        const std::string before = ReadWholeFile(path);
        CFMutableArrayRef none = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
        EXPECT_EQ(WriteXMPGlyphSealSlugToFile(path, c.empty ? none : nullptr), c.result) << c.name;
        CFRelease(none);
        // Compared inside EXPECT_TRUE so that a failure does not print the binary contents of both
        // files.
        EXPECT_TRUE(ReadWholeFile(path) == before) << c.name;
    }
}

TEST_F(GlyphsealXMP, RecordsThatDoNotFitThePacketAreLeftOutWithDiskFull)
{
    // A packet that packet scanning rewrites in place, sized for the slug of
    // two records: a record is far larger than the padding and than any
    // difference of layout between this packet and the writer's.
    const std::string family(600, 'f');
    XmpPtr xmp = xmp_new_empty();
    for (int i = 1; i <= 2; ++i)
        AppendSlugItem(xmp, i, {{"PostScriptName", "Font" + std::to_string(i)}, {"Family", family}});
    XmpStringPtr packet = xmp_string_new();
    // The packet gets 40 bytes of padding. Records three to five would need 1,800 bytes for their
    // family names alone, so not even one more fits.
    ASSERT_TRUE(xmp_serialize(xmp, packet, 0, 40));
    const std::string path = Folder() + "/doc.dat";
    // Plain text around the packet, in a file of no known format, leaves packet scanning as the
    // way in.
    WriteWholeFile(path, "HEADER\n" + std::string(xmp_string_cstr(packet)) + "\nTRAILER\n");
    xmp_string_free(packet);
    xmp_free(xmp);

    CFMutableArrayRef five = Records(5, "Font", family);
    // The error does not mean that nothing was written: the records that fit are stored, and the
    // code reports that others were left out.
    EXPECT_EQ(WriteXMPGlyphSealSlugToFile(path, five), GFileSystem::kDiskFull);
    CFRelease(five);
    CFMutableArrayRef slug = ReadSlug(path);
    // The records kept are the first ones, in their order.
    EXPECT_EQ(Names(slug), (std::vector<std::string>{"Font1", "Font2"}));
    CFRelease(slug);
    const std::string text = ReadWholeFile(path);
    // The packet has to keep its exact size and place. The 7 bytes before it and the 9 after it
    // would be shifted or overwritten if it grew.
    EXPECT_EQ(text.substr(0, 7), "HEADER\n");
    EXPECT_EQ(text.substr(text.size() - 9), "\nTRAILER\n");
}

TEST_F(GlyphsealXMP, WritingKeepsModeAndModificationDate)
{
    // The two formats take different ways of writing, a safe update for the JPEG and an update in
    // place for the PNG, and each could lose the mode or the date in its own way.
    for (const char* name : {"doc.jpg", "doc.png"})
    {
        const std::string path = Folder() + "/" + name;
        WriteWholeFile(path, std::string(name) == "doc.jpg" ? kJpeg : Png());
        // An unusual mode, so a file created anew with default permissions would not match it by
        // chance.
        ASSERT_EQ(chmod(path.c_str(), 0604), 0);
        struct utimbuf times = {978307200, 978307200};  // 2001-01-01
        ASSERT_EQ(utime(path.c_str(), &times), 0);
        CFMutableArrayRef one = Records(1);
        EXPECT_EQ(WriteXMPGlyphSealSlugToFile(path, one), 0u) << name;
        CFRelease(one);
        struct stat st;
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        // The mask removes the file type bits and leaves the permissions, including the setuid,
        // setgid and sticky bits.
        EXPECT_EQ(st.st_mode & 07777, 0604u) << name;
        EXPECT_EQ(st.st_mtime, 978307200) << name;
        CFMutableArrayRef slug = ReadSlug(path);
        EXPECT_EQ(Names(slug), (std::vector<std::string>{"Font1"})) << name;
        CFRelease(slug);
    }
}

TEST_F(GlyphsealXMP, AZipContainerOnlyPacketScanningTakesIsRefusedUnchanged)
{
    const std::string folder = Folder();
    const std::string picture = folder + "/Pictures/photo.jpg";
    ASSERT_EQ(mkdir((folder + "/Pictures").c_str(), 0700), 0);
    WriteWholeFile(picture, kJpeg);
    // The picture carries its own packet with a slug. Scanning the container would come upon this
    // one, although it describes the photo and not the document.
    EditXmp(picture, [](XmpPtr xmp) { AppendSlugItem(xmp, 1, {{"PostScriptName", "Inside"}}); });
    WriteWholeFile(folder + "/mimetype", "application/vnd.oasis.opendocument.text");
    const std::string odt = folder + "/doc.odt";
    // Stored without compression (-0), so the packet stays readable inside the container. Changing
    // it there would break the checksum the zip keeps for the picture. The cd makes the entry
    // names relative to the folder.
    ASSERT_EQ(std::system(("cd '" + folder + "' && zip -q -0 -X doc.odt mimetype Pictures/photo.jpg").c_str()), 0);
    const std::string before = ReadWholeFile(odt);
    CFMutableArrayRef two = Records(2);
    EXPECT_EQ(WriteXMPGlyphSealSlugToFile(odt, two), CoreErrorCodes::kUnknownError);
    CFRelease(two);
    // The return code alone is not enough: the file must also be the same byte for byte, and unzip
    // then tests the checksum of each entry.
    EXPECT_TRUE(ReadWholeFile(odt) == before);
    EXPECT_EQ(std::system(("unzip -tq '" + odt + "' >/dev/null").c_str()), 0);
}

// The child half of the kill test: writes large slugs over and over.
TEST_F(GlyphsealXMP, DISABLED_ChildWritesLargeSlugs)
{
    // Set by the parent test for the child process. The DISABLED_ prefix keeps this endless test
    // out of ordinary runs.
    const char* path = std::getenv("FM_XMP_KILL_PATH");
    ASSERT_NE(path, nullptr);
    // Built once before the loop, so that the loop spends its time in the writer. The count of 800
    // differs from the parent's 3, which lets the parent tell the new file from the old.
    CFMutableArrayRef many = Records(800, "New");
    FmChildReady();
    for (;;)
        WriteXMPGlyphSealSlugToFile(path, many);
}

TEST_F(GlyphsealXMP, AWriterKilledAtRandomLeavesTheOldOrTheNewFile)
{
    // The fixed seed repeats the same random numbers in every run, though where in a write the
    // kill lands still depends on the machine.
    std::mt19937 rng(20261220);
    // Five rounds unless FM_KILL_ROUNDS gives another number, for longer runs.
    const int rounds = std::getenv("FM_KILL_ROUNDS") ? std::atoi(std::getenv("FM_KILL_ROUNDS")) : 5;
    for (int round = 0; round < rounds; ++round)
    {
        const std::string path = Folder() + "/doc.jpg";
        WriteWholeFile(path, kJpeg);
        CFMutableArrayRef old = Records(3, "Old");
        ASSERT_EQ(WriteXMPGlyphSealSlugToFile(path, old), 0u);
        CFRelease(old);
        FmRunChildAndKill("GlyphsealXMP.DISABLED_ChildWritesLargeSlugs", {"FM_XMP_KILL_PATH=" + path}, 400000, rng);
        int result = 1;
        CFMutableArrayRef slug = ReadSlug(path, &result);
        EXPECT_EQ(result, 0) << "round " << round;
        const CFIndex n = slug ? CFArrayGetCount(slug) : 0;
        // Three records mean that no new write had taken effect, 800 that at least one had. Any
        // other count is a mixture of both or a cut-off file.
        EXPECT_TRUE(n == 3 || n == 800) << "round " << round << ": " << n << " records";
        if (slug)
            CFRelease(slug);
    }
}

TEST_F(GlyphsealXMP, XmpIsAllowedInTheHostsOwnDocumentKinds)
{
    struct SCase
    {
        const char* host;
        const char* path;
        bool allowed;
    };
    // The pairs show that the extension is compared without regard to case, that the same kind can
    // be allowed in one host and refused in another (story.icml in InCopy and InDesign), and that
    // GIMP2.10 is accepted for psd where GIMP2 is not.
    const SCase cases[] = {
        {"InCopy", "/d/story.ICML", true},   {"InCopy", "/d/story.icmt", true},  {"InCopy", "/d/doc.indd", false},
        {"InCopy", "/d/noextension", false}, {"Illustrator", "/d/art.AI", true}, {"Illustrator", "/d/art.psd", false},
        {"Photoshop", "/d/pic.psd", true},   {"InDesign", "/d/doc.indd", false}, {"InDesign", "/d/story.icml", false},
        {"GIMP2.10", "/d/pic.PSD", true},    {"GIMP2.10", "/d/pic.xcf", false},  {"GIMP2", "/d/pic.psd", false},
    };
    for (const auto& c : cases)
    {
        CFStringRef host = CFStringCreateWithCString(nullptr, c.host, kCFStringEncodingUTF8);
        // The host is global state that the check below reads, so it has to be set before each
        // call.
        TressoryGlobals::IdentifyPluginHostApp(host);
        CFRelease(host);
        EXPECT_EQ(IsXMPAllowedInThisFile(c.path, true), c.allowed) << c.host << " " << c.path;
    }
    // Clears the host again, so that later tests in the process do not run as the last one in the
    // table.
    TressoryGlobals::IdentifyPluginHostApp(nullptr);
}

TEST(GlyphsealXMPText, ReplaceAllSearchesOnAfterEachReplacement)
{
    std::string text = "a-b-c";
    // The replacement contains the search text. A search that started again from the beginning
    // would find its own output and not end; going on behind each replacement turns the two dashes
    // into two pairs.
    replaceAll(text, "-", "--");
    EXPECT_EQ(text, "a--b--c");
    // An empty search text matches at every position, so it has to be treated as nothing to
    // replace.
    replaceAll(text, "", "x");
    EXPECT_EQ(text, "a--b--c");
}
