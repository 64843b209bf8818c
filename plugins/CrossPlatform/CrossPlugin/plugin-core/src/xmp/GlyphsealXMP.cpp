/*
 * Reads font records out of a document's XMP metadata and writes them back, using the exempi
 * toolkit, with Core Foundation arrays of dictionaries as the form the records take in memory.
 * Reading opens a file, or parses a packet already in memory, and collects records from two
 * places: the slug array in the Corvanta namespace and the Fonts list for paged text. Writing
 * filters a copy of the records, replaces the slug in the metadata and puts the result into the
 * file, whose mode and modification date are then restored. InitializeGlyphsealXMP must have
 * succeeded first, since the property paths are built with the prefixes it registers.
 */
#include "GlyphsealXMP.h"

#include <cstdio>
#include <cstring>
#include <exempi/xmp.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "CoreErrorCodes.h"
#include "GFileSystem.h"
#include "GlyphSealSupport.h"
#include "GlyphsealXMPNamespace.h"
#include "PlatformStringUtils.h"
#include "PluginTraceLog.h"
#include "TressoryGlobals.h"

namespace
{
// Every record key, each looked up by name when a slug item is read.
const CFStringRef* const kAllGlyphSealCFKeys[] = {
#define GM_KEY(constant, text) &constant,
#include "GlyphSealKeys.def"
#undef GM_KEY
};

// The paged-text Font structure's fields and the record keys they fill.
struct SAdobeField
{
    const char* field;
    // Holds the address of the key constant, not its value, so the table does not depend on the
    // constants being initialised before it; the value is fetched when a font is read.
    const CFStringRef* key;
};
const SAdobeField kAdobeFields[] = {
    {"fontName", &kGM_PostScriptNameKey},
    {"fontFamily", &kAdobeXMPFontData_FamilyKey},
    {"fontFace", &kAdobeXMPFontData_FaceKey},
    {"fontType", &kAdobeXMPFontData_TypeKey},
    {"versionString", &kAdobeXMPFontData_VersionStringKey},
    {"composite", &kAdobeXMPFontData_CompositeKey},
    {"fontFileName", &kAdobeXMPFontData_FontFileNameKey},
};

// Owns one exempi string for the length of a scope, so an early return or continue frees it too.
// The pointer from c_str() must not outlive the object.
class CXmpString
{
public:
    CXmpString() : m_s(xmp_string_new()) {}
    ~CXmpString() { xmp_string_free(m_s); }
    operator XmpStringPtr() const { return m_s; }
    const char* c_str() const { return xmp_string_cstr(m_s); }

private:
    XmpStringPtr m_s;
};

// Null and values that are not strings give an empty string, so callers may pass an error that was
// never set or a dictionary value of unknown type.
std::string UTF8Of(CFTypeRef value)
{
    if (!value || CFGetTypeID(value) != CFStringGetTypeID())
        return {};
    auto s = static_cast<CFStringRef>(value);
    // The size is the worst case for the encoding, without a terminator; the extra byte is for the
    // NUL that CFStringGetCString writes.
    const CFIndex max = CFStringGetMaximumSizeForEncoding(CFStringGetLength(s), kCFStringEncodingUTF8) + 1;
    std::vector<char> out(static_cast<std::size_t>(max));
    return CFStringGetCString(s, out.data(), max, kCFStringEncodingUTF8) ? std::string(out.data()) : std::string();
}

// The caller owns the result and must release it. Bytes that are not valid UTF-8 give null, so
// test the result before storing it in a dictionary.
CFStringRef CreateStringFromUTF8(const char* text)
{
    return CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(text), static_cast<CFIndex>(strlen(text)),
                                   kCFStringEncodingUTF8, false);
}

// A mutable copy of records whose records hold only the keys written into
// documents, each with a text value.
CFMutableArrayRef CreateSluggableCopy(CFArrayRef records)
{
    // The caller releases the copy. Each dictionary is copied as well, so the filtering below
    // leaves the caller's records as they were.
    CFMutableArrayRef copy = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    for (CFIndex i = 0; i < CFArrayGetCount(records); ++i)
    {
        auto record = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(records, i));
        CFMutableDictionaryRef kept = CFDictionaryCreateMutableCopy(nullptr, 0, record);
        (void)GlyphSealSupport::RemoveUnsluggableKeysFromDictionary(kept);
        // Counted after the removal above, so that the two vectors match what the dictionary still
        // holds.
        const CFIndex count = CFDictionaryGetCount(kept);
        std::vector<const void*> keys(static_cast<std::size_t>(count)), values(static_cast<std::size_t>(count));
        if (count > 0)
            CFDictionaryGetKeysAndValues(kept, keys.data(), values.data());
        // Walks the snapshot of keys and values rather than the dictionary itself, which makes
        // removing entries during the loop possible.
        for (CFIndex k = 0; k < count; ++k)
            if (CFGetTypeID(values[k]) != CFStringGetTypeID())
                CFDictionaryRemoveValue(kept, keys[k]);
        CFArrayAppendValue(copy, kept);
        // The array has retained the dictionary, so this drops only the local reference.
        CFRelease(kept);
    }
    return copy;
}

// The number of items of an array property, found by walking them.
int32_t CountItems(XmpPtr xmp, const char* schema, const char* name)
{
    // XMP arrays count from 1, so item n + 1 is the next one to try. With three items the calls
    // ask for 1, 2, 3 and 4; the fourth fails and 3 is returned. A missing array fails at once and
    // gives 0.
    int32_t n = 0;
    CXmpString item;
    while (xmp_get_array_item(xmp, schema, name, n + 1, item, nullptr))
        ++n;
    return n;
}

// Tells whether the file begins with a zip local file header. A file that cannot be opened or is
// shorter than four bytes counts as not a zip.
bool StartsWithZipHeader(const std::string& path)
{
    unsigned char head[4] = {};
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool zip = ::read(fd, head, 4) == 4 && head[0] == 'P' && head[1] == 'K' && head[2] == 3 && head[3] == 4;
    ::close(fd);
    return zip;
}

bool IsRegularFile(const std::string& path)
{
    // stat follows symbolic links, so a link to a regular file passes, while a dangling link, a
    // folder or a missing path does not.
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Opens path with the smart handler, else with packet scanning; null when
// neither opens. *scanned tells which.
XmpFilePtr OpenXmpFile(const std::string& path, bool forUpdate, bool* scanned)
{
    // A FIFO or a device would hang or never end the toolkit's read.
    if (!IsRegularFile(path))
        return nullptr;
    // Update mode must be asked for at opening: SetXMPProperties can put metadata only into a file
    // opened for it.
    const XmpOpenFileOptions mode = forUpdate ? XMP_OPEN_FORUPDATE : XMP_OPEN_READ;
    XmpFilePtr file = xmp_files_new();
    if (!file)
        return nullptr;
    // xmp_files_open tells whether the file opened; xmp_files_open_new
    // hands out an object either way.
    *scanned = false;
    // The smart handler knows the file's format; packet scanning merely looks for an XMP packet
    // among the bytes, so it is tried second. The caller needs to know which one worked, because a
    // scanned file is rewritten in place.
    if (!xmp_files_open(file, path.c_str(), static_cast<XmpOpenFileOptions>(mode | XMP_OPEN_USESMARTHANDLER)))
    {
        *scanned =
            xmp_files_open(file, path.c_str(), static_cast<XmpOpenFileOptions>(mode | XMP_OPEN_USEPACKETSCANNING));
        if (!*scanned)
        {
            // A file object that never opened is only freed, not closed. On success the caller
            // must do both, close first.
            xmp_files_free(file);
            return nullptr;
        }
    }
    return file;
}
}  // namespace

namespace
{
// The records of an XMP packet's slug and paged-text font list, into
// either or both; the last read's result.
int ReadFontData(XmpPtr xmp, CFMutableArrayRef* slug, CFMutableArrayRef pagedFonts)
{
    // Stays -1 when neither list is asked for. With both, the font list decides: a slug read
    // giving 0 followed by a font read giving -1 returns -1, although the slug array has been
    // filled.
    int result = -1;
    if (slug)
        result = GetXMPProperties(xmp, slug);
    if (pagedFonts)
        result = GetAdobeXMPFontData(xmp, pagedFonts);
    return result;
}
}  // namespace

int InitializeGlyphsealXMP()
{
    // The 1 here indents the trace lines that follow, and the -1 at the end takes it back. A
    // return added between the two would leave later lines one level too deep.
    OutputIndentedAndFormattedString(1, "Entering %s()", "InitializeGlyphsealXMP");
    int result = 0;
    if (!xmp_init())
    {
        OutputIndentedAndFormattedString(0, "Could not initialize XMP toolkit!");
        result = -1;
    }
    else
    {
        CXmpString prefix;
        // The toolkit may answer with another prefix when the suggested one is taken or the
        // namespace is already registered. The paths in this code have the prefix written into
        // them, so any other answer counts as failure. The returned prefix includes its colon.
        if (!xmp_register_namespace(kXMP_CORVANTA_GLYPHSEAL, kXMP_GLYPHSEAL_SLUG, prefix) ||
            std::string(prefix.c_str()) != kXMP_GLYPHSEAL_SLUG ":")
            result = -1;
        CXmpString paged;
        if (!xmp_register_namespace(kXMP_ADOBE_FONTDATA, "xmpTPg", paged) || std::string(paged.c_str()) != "xmpTPg:")
            result = -1;
    }
    OutputIndentedAndFormattedString(-1, "%s() returning %d", "InitializeGlyphsealXMP", result);
    return result;
}

// Ends what InitializeGlyphsealXMP began; the toolkit must not be used after this until it is
// initialised again.
void TerminateGlyphsealXMP()
{
    xmp_terminate();
}

// Adds the slug's records to *slug and returns 0 when at least one was merged or an older property
// list was taken over, else -1. The caller owns *slug and must go on using the pointer as it
// stands afterwards, because the array may be created or replaced here.
int GetXMPProperties(XmpPtr xmp, CFMutableArrayRef* slug)
{
    OutputIndentedAndFormattedString(1, "Entering %s()", "GetXMPProperties");
    if (!*slug)
        *slug = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    int result = -1;
    const int32_t n = CountItems(xmp, kXMP_CORVANTA_GLYPHSEAL, "slug");
    for (int32_t i = 1; i <= n; ++i)
    {
        char item[32];
        std::snprintf(item, sizeof item, "slug[%d]", i);
        CFMutableDictionaryRef record =
            CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
        // Asks for each known key by name, so fields in the document that have no key in the table
        // are ignored, and a missing field just leaves its key out of the record.
        for (const CFStringRef* key : kAllGlyphSealCFKeys)
        {
            // For the second item this gives "slug[2]/", then the slug prefix, a colon and the
            // key's text.
            const std::string path = std::string(item) + "/" kXMP_GLYPHSEAL_SLUG ":" + UTF8Of(*key);
            CXmpString value;
            if (!xmp_get_property(xmp, kXMP_CORVANTA_GLYPHSEAL, path.c_str(), value, nullptr))
                continue;
            if (CFStringRef v = CreateStringFromUTF8(value.c_str()))
            {
                CFDictionarySetValue(record, *key, v);
                CFRelease(v);
            }
        }
        if (GlyphSealSupport::MergeGlyphsealDictionaryIntoArray(slug, &record) >= 0)
            result = 0;
    }
    // The older form, a whole property list kept as the text of one property, is consulted only
    // when the slug array has no items.
    if (n == 0)
    {
        CXmpString legacy;
        if (!xmp_get_property(xmp, kXMP_CORVANTA_GLYPHSEAL, kXMP_OLD_PS_GLYPHSEAL_SLUG, legacy, nullptr))
            OutputIndentedAndFormattedString(0, "...No GlyphSeal slug found.");
        else
        {
            OutputIndentedAndFormattedString(0, "...slug:  %s", legacy.c_str());
            CFDataRef data = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(legacy.c_str()),
                                          static_cast<CFIndex>(strlen(legacy.c_str())));
            if (!data)
                OutputIndentedAndFormattedString(0, "Error:  CFDataCreate returned null.");
            else
            {
                CFStringRef error = nullptr;
                // Mutable containers are requested because the parsed array may become *slug,
                // which callers treat as a mutable array.
                CFPropertyListRef list =
                    CFPropertyListCreateFromXMLData(nullptr, data, kCFPropertyListMutableContainersAndLeaves, &error);
                if (!list)
                    OutputIndentedAndFormattedString(0, "Error from CFPropertyListCreateFromXMLData:  %s",
                                                     UTF8Of(error).c_str());
                else if (CFGetTypeID(list) == CFArrayGetTypeID() && CFArrayGetCount(static_cast<CFArrayRef>(list)) > 0)
                {
                    // The parsed array takes the place of the caller's, so records already in
                    // *slug are dropped. The retain gives *slug its own reference, and the release
                    // of list below gives up the one from parsing.
                    CFRelease(*slug);
                    *slug = static_cast<CFMutableArrayRef>(const_cast<void*>(CFRetain(list)));
                    result = 0;
                }
                if (list)
                    CFRelease(list);
                if (error)
                    CFRelease(error);
                CFRelease(data);
            }
        }
    }
    // Runs on each path, also when nothing was found, so *slug must be a valid array by this
    // point.
    GlyphSealSupport::PostProcessGlyphSealSlug(*slug);
    OutputIndentedAndFormattedString(-1, "%s(*pDocGlyphSealData length=%d ) returning %d", "GetXMPProperties",
                                     static_cast<int>(CFArrayGetCount(*slug)), result);
    return result;
}

// Copies one text property into the record under key. When the property is missing or is not valid
// UTF-8 it returns -1 and leaves the record unchanged.
int AddAdobeFontDataToDictionary(XmpPtr xmp, const std::string& propertyPath, CFStringRef key,
                                 CFMutableDictionaryRef record)
{
    CXmpString value;
    if (!xmp_get_property(xmp, kXMP_ADOBE_FONTDATA, propertyPath.c_str(), value, nullptr))
        return -1;
    OutputIndentedAndFormattedString(0, "Adobe font data '%s' = '%s'", propertyPath.c_str(), value.c_str());
    CFStringRef v = CreateStringFromUTF8(value.c_str());
    if (!v)
        return -1;
    CFDictionarySetValue(record, key, v);
    CFRelease(v);
    return 0;
}

// Merges the font list into pagedFonts, which must not be null, and returns 0 once at least one
// font was merged, else -1.
int GetAdobeXMPFontData(XmpPtr xmp, CFMutableArrayRef pagedFonts)
{
    OutputIndentedAndFormattedString(1, "Entering %s()", "GetAdobeXMPFontData");
    int result = -1;
    const int32_t n = CountItems(xmp, kXMP_ADOBE_FONTDATA, "Fonts");
    OutputIndentedAndFormattedString(0, "xmpMeta.CountArrayItems(%s, 'Fonts') returned %d", kXMP_ADOBE_FONTDATA, n);
    for (int32_t i = 1; i <= n; ++i)
    {
        CXmpString item;
        uint32_t options = 0;
        // The fields are looked up beneath the item, so an item that is not a structure has
        // nothing to offer and is skipped.
        if (!xmp_get_array_item(xmp, kXMP_ADOBE_FONTDATA, "Fonts", i, item, &options) || !XMP_IS_PROP_STRUCT(options))
            continue;
        char prefix[64];
        std::snprintf(prefix, sizeof prefix, "Fonts[%d]/" kXMP_ADOBE_FONTSTRUCT ":", i);
        CFMutableDictionaryRef record =
            CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
        // The result of each call is ignored on purpose of the format: fonts need not have all
        // fields, and the record simply holds those that were found.
        for (const auto& f : kAdobeFields)
            AddAdobeFontDataToDictionary(xmp, std::string(prefix) + f.field, *f.key, record);
        if (GlyphSealSupport::MergeGlyphsealDictionaryIntoArray(&pagedFonts, &record) >= 0)
            result = 0;
    }
    GlyphSealSupport::PostProcessGlyphSealSlug(pagedFonts);
    OutputIndentedAndFormattedString(-1, "%s(*pDocGlyphSealData length=%d ) returning %d", "GetAdobeXMPFontData",
                                     static_cast<int>(CFArrayGetCount(pagedFonts)), result);
    return result;
}

// Either output may be null to skip that list. Returns -1 when the file does not open or has no
// XMP, else the result of ReadFontData.
int ReadAllXMPFontDataFromFile(const std::string& path, CFMutableArrayRef* slug, CFMutableArrayRef pagedFonts)
{
    OutputIndentedAndFormattedString(1, "Entering %s(fullPath=%s, ...)", "ReadAllXMPFontDataFromFile", path.c_str());
    int result = -1;
    bool scanned = false;
    // OpenXmpFile does not set scanned when it refuses a path, hence the initial value above.
    XmpFilePtr file = path.empty() ? nullptr : OpenXmpFile(path, false, &scanned);
    if (file)
    {
        XmpPtr xmp = xmp_files_get_new_xmp(file);
        // No packet and no error: the file has no XMP, as most have not.
        if (!xmp && xmp_get_error() == 0)
            OutputIndentedAndFormattedString(0, "%s():  the file has no XMP", "ReadAllXMPFontDataFromFile");
        else if (!xmp)
            OutputIndentedAndFormattedString(0, "Caught an XMP exception in %s():  '%d'", "ReadAllXMPFontDataFromFile",
                                             xmp_get_error());
        else
        {
            result = ReadFontData(xmp, slug, pagedFonts);
            xmp_free(xmp);
        }
        // The file was opened for reading, so closing has nothing to write back. The metadata
        // object is separate from the file object and has its own free above.
        xmp_files_close(file, XMP_CLOSE_NOOPTION);
        xmp_files_free(file);
    }
    OutputIndentedAndFormattedString(-1, "%s() returning %d", "ReadAllXMPFontDataFromFile", result);
    return result;
}

// Does the same for a packet already in memory. Empty packets and those above kMaxXMPPacketBytes
// are turned away before the parser sees them.
int ReadAllXMPFontDataFromPacket(const std::string& packet, CFMutableArrayRef* slug, CFMutableArrayRef pagedFonts)
{
    if (packet.empty() || packet.size() > kMaxXMPPacketBytes)
        return -1;
    XmpPtr xmp = xmp_new(packet.data(), packet.size());
    if (!xmp)
    {
        OutputIndentedAndFormattedString(0, "%s():  the packet does not parse:  '%d'", "ReadAllXMPFontDataFromPacket",
                                         xmp_get_error());
        return -1;
    }
    const int result = ReadFontData(xmp, slug, pagedFonts);
    xmp_free(xmp);
    return result;
}

int ReadXMPGlyphSealSlugFromFile(const std::string& path, CFMutableArrayRef* slug)
{
    return ReadAllXMPFontDataFromFile(path, slug, nullptr);
}

int ReadAdobeXMPFontDataFromFile(const std::string& path, CFMutableArrayRef pagedFonts)
{
    return ReadAllXMPFontDataFromFile(path, nullptr, pagedFonts);
}

// Collects both lists into one array, paged-text fonts first and slug records second. The result
// is the slug's alone: a file with a font list but no slug returns -1 although records has gained
// fonts. Null records or an empty path gives 0 without touching the file.
int ReadAllXMPFontDataFromFile(const std::string& path, CFMutableArrayRef records)
{
    OutputIndentedAndFormattedString(1, "Entering %s('%s')", "ReadAllXMPFontDataFromFile", path.c_str());
    int result = 0;
    if (records && !path.empty())
    {
        CFMutableArrayRef paged = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
        // Separate arrays are needed because reading an older slug can replace the array it is
        // given; reading straight into records would lose what the caller had there.
        CFMutableArrayRef slug = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
        ReadAdobeXMPFontDataFromFile(path, paged);
        result = ReadXMPGlyphSealSlugFromFile(path, &slug);
        if (CFArrayGetCount(paged) > 0)
            GlyphSealSupport::MergeFontsIntoFontsArray(&paged, records);
        if (CFArrayGetCount(slug) > 0)
            GlyphSealSupport::MergeFontsIntoFontsArray(&slug, records);
        // The merge was handed the address of this pointer and could have changed it, so it is
        // tested before the release.
        if (paged)
            CFRelease(paged);
        if (slug)
            CFRelease(slug);
    }
    OutputIndentedAndFormattedString(-1, "Exiting %s('%s')", "ReadAllXMPFontDataFromFile", path.c_str());
    return result;
}

// Replaces the slug in xmp with records and puts it into the open file. Values must be text, since
// UTF8Of turns others into empty strings; CreateSluggableCopy sees to that for the caller below.
std::uint32_t SetXMPProperties(CFArrayRef records, XmpFilePtr file, XmpPtr xmp)
{
    OutputIndentedAndFormattedString(1, "Entering %s(docGlyphSealData=0x%08x, ...)", "SetXMPProperties",
                                     static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(records)));
    std::uint32_t result = CoreErrorCodes::kUnknownError;
    // Both the older single property and the array go first. Otherwise the new items would be
    // appended behind the old ones, and fonts would pile up with each write.
    xmp_delete_property(xmp, kXMP_CORVANTA_GLYPHSEAL, kXMP_OLD_PS_GLYPHSEAL_SLUG);
    xmp_delete_property(xmp, kXMP_CORVANTA_GLYPHSEAL, "slug");
    if (!records)
        result = 0;
    else
    {
        const CFIndex n = CFArrayGetCount(records);
        if (n > 0)
            OutputIndentedAndFormattedString(0, "Creating XMP entries for %d fonts.", static_cast<int>(n));
        for (CFIndex i = 0; i < n; ++i)
        {
            // Appends an empty structure, creating the array when it is not there; the loop below
            // then fills in its fields.
            xmp_append_array_item(xmp, kXMP_CORVANTA_GLYPHSEAL, "slug", XMP_PROP_VALUE_IS_ARRAY, nullptr,
                                  XMP_PROP_VALUE_IS_STRUCT);
            char item[32];
            // The item just appended is addressed by its position from 1, so record 0 becomes
            // "slug[1]". This holds only because the array was deleted above.
            std::snprintf(item, sizeof item, "slug[%d]", static_cast<int>(i + 1));
            auto record = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(records, i));
            const CFIndex count = CFDictionaryGetCount(record);
            std::vector<const void*> keys(static_cast<std::size_t>(count)), values(static_cast<std::size_t>(count));
            if (count > 0)
                CFDictionaryGetKeysAndValues(record, keys.data(), values.data());
            for (CFIndex k = 0; k < count; ++k)
            {
                const std::string path = std::string(item) + "/" kXMP_GLYPHSEAL_SLUG ":" + UTF8Of(keys[k]);
                xmp_set_property(xmp, kXMP_CORVANTA_GLYPHSEAL, path.c_str(), UTF8Of(values[k]).c_str(), 0);
            }
            // Tried after each record instead of once at the end, so that a packet with little
            // room keeps as many fonts as fit. With room for two of three, the puts for fonts 1
            // and 2 succeed, the third is refused, the file keeps two, and the result is
            // kDiskFull.
            if (xmp_files_can_put_xmp(file, xmp))
            {
                xmp_files_put_xmp(file, xmp);
                result = 0;
            }
            else
            {
                OutputIndentedAndFormattedString(0, "WARNING: no room to write Glyphseal data for font %d of %d.",
                                                 static_cast<int>(i + 1), static_cast<int>(n));
                result = GFileSystem::kDiskFull;
            }
        }
    }
    OutputIndentedAndFormattedString(-1, "%s() returning %d", "SetXMPProperties", static_cast<int>(result));
    return result;
}

// Returns the result of SetXMPProperties, or kUnknownError when the file could not be opened for
// update.
std::uint32_t WriteXMPGlyphSealSlugToFile(const std::string& path, CFArrayRef records)
{
    OutputIndentedAndFormattedString(1, "Entering %s(fullPath=%s, docGlyphSealData=0x%08x)",
                                     "WriteXMPGlyphSealSlugToFile", path.c_str(),
                                     static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(records)));
    std::uint32_t result = CoreErrorCodes::kUnknownError;
    // Taken before the file is opened, because writing changes it. A date of 0 means there is
    // nothing to restore later, and the file is left alone.
    const uint64_t date = CorvantaFileUtils::GetFileModificationDate(path.c_str());
    struct stat before;
    bool scanned = false;
    XmpFilePtr file = nullptr;
    if (date != 0 && ::stat(path.c_str(), &before) == 0)
        file = OpenXmpFile(path, true, &scanned);
    // An in-place packet rewrite inside a zip member breaks its checksum.
    if (file && scanned && StartsWithZipHeader(path))
    {
        xmp_files_close(file, XMP_CLOSE_NOOPTION);
        xmp_files_free(file);
        file = nullptr;
    }
    if (file)
    {
        XmpFileFormatOptions handler = static_cast<XmpFileFormatOptions>(0);
        xmp_files_get_file_info(file, nullptr, nullptr, nullptr, &handler);
        // A file without metadata yields null here and starts from an empty object, so that a slug
        // can still be added where the handler allows it.
        XmpPtr xmp = xmp_files_get_new_xmp(file);
        if (!xmp)
            xmp = xmp_new_empty();
        if (records)
        {
            CFMutableArrayRef copy = CreateSluggableCopy(records);
            result = SetXMPProperties(copy, file, xmp);
            CFRelease(copy);
        }
        else
            result = SetXMPProperties(nullptr, file, xmp);
        xmp_free(xmp);
        // A safe update is requested only when the file's handler says it supports one. If no
        // handler information comes back, the value stays 0 and the plain close is used.
        const XmpCloseFileOptions close =
            (handler & XMP_FMT_ALLOW_SAFE_UPDATE) ? XMP_CLOSE_SAFEUPDATE : XMP_CLOSE_NOOPTION;
        // The toolkit writes the changes to disk when it closes the file, so the mode and the date
        // have to be restored after this call.
        if (!xmp_files_close(file, close))
            OutputIndentedAndFormattedString(0, "Caught an XMP exception in %s():  '%d'", "WriteXMPGlyphSealSlugToFile",
                                             xmp_get_error());
        xmp_files_free(file);
        // A safe update makes a new file: it gets the old one's mode back.
        ::chmod(path.c_str(), before.st_mode & 07777);
        CorvantaFileUtils::SetFileModificationDate(path.c_str(), date);
    }
    OutputIndentedAndFormattedString(-1, "%s() returning %d", "WriteXMPGlyphSealSlugToFile", static_cast<int>(result));
    return result;
}

// Decides by the host application and the file's extension, without looking into the file. A host
// not named below leaves the list empty, so the answer is false.
bool IsXMPAllowedInThisFile(const std::string& path, bool)
{
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos)
        return false;
    // Keeps the dot, as the lists do: "Cover.PSD" becomes ".PSD" and then ".psd". With a dot only
    // in a folder name, the rest of the path is included and matches nothing.
    std::string extension = path.substr(dot);
    // Lowers ASCII letters only, so the outcome does not depend on the locale.
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    std::vector<std::string> allowed;
    if (TressoryGlobals::HostAppIsInCopy())
        allowed = {".icml", ".icmt", ".incx"};
    else if (TressoryGlobals::HostAppIsIllustrator())
        allowed = {".ai"};
    else if (TressoryGlobals::HostAppIsPhotoshop())
        allowed = {".psd"};
    // GIMP has no host type of its own: it is known by its name.
    else if (TressoryGlobals::GetPluginHostApp() == "GIMP2.10")
        allowed = {".psd"};
    for (const auto& a : allowed)
        if (extension == a)
            return true;
    return false;
}

void replaceAll(std::string& text, const std::string& search, const std::string& replacement)
{
    // An empty search text is found at every position, so the loop below would never end.
    if (search.empty())
        return;
    // The search resumes behind the inserted text, so a replacement that contains the search text
    // is not replaced again. Replacing "a" with "ab" in "a-a" gives "ab-a", goes on from position
    // 2 and ends with "ab-ab".
    for (std::size_t at = text.find(search); at != std::string::npos; at = text.find(search, at + replacement.size()))
        text.replace(at, search.size(), replacement);
}
