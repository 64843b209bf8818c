#include "GimpActivation.h"

#include <exempi/xmp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>
#include <unordered_set>
#include <vector>

#include "AgentLibraryFaces.h"
#include "CPFInterface.h"
#include "CoreErrorCodes.h"
#include "DocumentFontActivation.h"
#include "DocumentFontSequence.h"
#include "FontActivationTracker.h"
#include "FontManagerInterface.h"
#include "FontParser.h"
#include "GlyphSealSupport.h"
#include "GlyphsealXMP.h"
#include "GimpSvgFonts.h"
#include "GimpTextFonts.h"
#include "GimpXcfRecord.h"
#include "GimpXmlBounds.h"
#include "GlyphsealXMPNamespace.h"
#include "HostFontResolver.h"
#include "NamedFileFonts.h"
#include "NonXMPFontScan.h"
#include "OneTrackedDocument.h"
#include "ParserRecords.h"
#include "PlatformStringUtils.h"
#include "PluginTraceLog.h"
#include "TressoryGlobals.h"

namespace GimpActivation
{
namespace
{
CFMutableArrayRef NewArray()
{
    return CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
}

void AppendAll(CFArrayRef from, CFMutableArrayRef to)
{
    for (CFIndex i = 0; i < CFArrayGetCount(from); ++i)
        CFArrayAppendValue(to, CFArrayGetValueAtIndex(from, i));
}

// The names an Illustrator or PDF body gives its font dictionaries.
void ReadNonXMPFontDataFromFile(const std::string& path, CFMutableArrayRef records)
{
    std::vector<std::string> names;
    NonXMPFontScan::GetFontNamesFromNonXMPSectionOfAdobeDocument(path, names);
    ParserRecords::AppendRecordsOfNewNames(names, records);
}

// The record text the extension writes takes under a kilobyte a face, so
// an image of a thousand faces fits; reading a property list takes some
// thirty times its size in memory, so a larger record is not read.
constexpr std::size_t kMaxRecordBytes = 1u << 20;

// The record the extension attached to an XCF image (XCF has no XMP), read
// from the file: a new array, or null without one. A record over
// kMaxRecordBytes is not read, and records past kMaxDocumentFonts are
// passed over.
CFMutableArrayRef ReadXcfRecord(const std::string& path)
{
    const std::string text = GimpXcfRecord::ReadImageParasite(path, kRecordParasite, kMaxRecordBytes);
    if (text.empty())
        return nullptr;
    CFDataRef data =
        CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(text.data()), static_cast<CFIndex>(text.size()));
    if (data == nullptr)
        return nullptr;
    CFPropertyListRef list = CFPropertyListCreateFromXMLData(nullptr, data, kCFPropertyListMutableContainers, nullptr);
    CFRelease(data);
    CFMutableArrayRef records = nullptr;
    if (list != nullptr && CFGetTypeID(list) == CFArrayGetTypeID())
    {
        records = NewArray();
        // Only records that name a face count; anything else in the text is skipped.
        const CFIndex count = CFArrayGetCount(static_cast<CFArrayRef>(list));
        for (CFIndex i = 0; i < count && CFArrayGetCount(records) < CFIndex{ParserRecords::kMaxDocumentFonts}; ++i)
        {
            CFTypeRef value = CFArrayGetValueAtIndex(static_cast<CFArrayRef>(list), i);
            if (value != nullptr && CFGetTypeID(value) == CFDictionaryGetTypeID() &&
                GlyphSealSupport::GetString(static_cast<CFDictionaryRef>(value), kGM_PostScriptNameKey) != nullptr)
                CFArrayAppendValue(records, value);
        }
    }
    if (list != nullptr)
        CFRelease(list);
    return records;
}

// The fonts a plain SVG's text asks for by family and properties, as the
// library names them; a font the library lacks keeps the name its first
// family would conventionally have, to be reported missing.
void AppendSvgTextFonts(const std::vector<GimpSvgFonts::SSvgFont>& fonts, CFMutableArrayRef records)
{
    if (fonts.empty())
        return;
    const FontLookupPass pass;
    AgentLibraryFaces libraryFaces(FontManagerInterface::GetCurrentWorkgroupID());
    HostFontResolver resolver(libraryFaces);
    std::vector<std::string> names;
    for (const GimpSvgFonts::SSvgFont& font : fonts)
    {
        std::string name = resolver.ResolveCss(font.families, font.weight, font.style, font.stretch);
        OutputIndentedAndFormattedString(0, "SVG text font '%s' weight '%s' style '%s' stretch '%s': '%s'",
                                         font.families.c_str(), font.weight.c_str(), font.style.c_str(),
                                         font.stretch.c_str(), name.c_str());
        if (!name.empty())
            names.push_back(name);
    }
    ParserRecords::AppendRecordsOfNewNames(names, records);
}

void ReadXcfTextFonts(const std::string& path, CFMutableArrayRef records)
{
    const std::set<std::string> names = PostScriptNamesOf(GimpXcfRecord::ReadTextLayerFonts(path));
    ParserRecords::AppendRecordsOfNewNames(std::vector<std::string>(names.begin(), names.end()), records);
}

void ScanEmbeddedObjectsForFonts(const std::string& path, CFMutableArrayRef records)
{
    CFStringRef text = ParserRecords::CreateStringFromUTF8(path);
    if (text == nullptr)
        return;
    std::vector<CFStringRef> files;
    FontParser::ExtractEmbeddedFilesFromFile(text, files);
    CFRelease(text);
    NamedFileFonts::SOptions options;
    options.xmp = NamedFileFonts::EXmp::kPagedFonts;
    NamedFileFonts named(options);
    for (CFStringRef file : files)
    {
        CFMutableArrayRef found = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
        if (named.Read(ParserRecords::UTF8Of(file), found))
            ParserRecords::AppendRecordsWithNewPostScriptNames(found, records);
        CFRelease(found);
        CFRelease(file);
    }
}

// The core's XMP writer, given no records, takes the slug out of the
// metadata but leaves the file as it was; a file saved with identification
// data off must lose the record it carried, so the metadata without it is
// put back here. The file's mode and modification date are kept, as the
// writer keeps them.
uint32_t RemoveFileRecord(const std::string& path)
{
    CFMutableArrayRef slug = nullptr;
    (void)ReadXMPGlyphSealSlugFromFile(path, &slug);
    const bool carried = slug != nullptr && CFArrayGetCount(slug) > 0;
    if (slug != nullptr)
        CFRelease(slug);
    if (!carried)
        return 0;
    OutputIndentedAndFormattedString(1, "Entering %s('%s')", "RemoveFileRecord", path.c_str());
    uint32_t result = CoreErrorCodes::kUnknownError;
    const uint64_t date = CorvantaFileUtils::GetFileModificationDate(path.c_str());
    struct stat before = {};
    XmpFilePtr file = date != 0 && ::stat(path.c_str(), &before) == 0
                          ? xmp_files_open_new(path.c_str(), static_cast<XmpOpenFileOptions>(XMP_OPEN_FORUPDATE |
                                                                                             XMP_OPEN_USESMARTHANDLER))
                          : nullptr;
    if (file != nullptr)
    {
        XmpFileFormatOptions handler = static_cast<XmpFileFormatOptions>(0);
        (void)xmp_files_get_file_info(file, nullptr, nullptr, nullptr, &handler);
        if (XmpPtr xmp = xmp_files_get_new_xmp(file))
        {
            (void)xmp_delete_property(xmp, kXMP_CORVANTA_GLYPHSEAL, kXMP_OLD_PS_GLYPHSEAL_SLUG);
            (void)xmp_delete_property(xmp, kXMP_CORVANTA_GLYPHSEAL, "slug");
            if (xmp_files_can_put_xmp(file, xmp) && xmp_files_put_xmp(file, xmp))
                result = 0;
            xmp_free(xmp);
        }
        const XmpCloseFileOptions close =
            (handler & XMP_FMT_ALLOW_SAFE_UPDATE) ? XMP_CLOSE_SAFEUPDATE : XMP_CLOSE_NOOPTION;
        if (!xmp_files_close(file, close))
            result = CoreErrorCodes::kUnknownError;
        xmp_files_free(file);
        ::chmod(path.c_str(), before.st_mode & 07777);
        (void)CorvantaFileUtils::SetFileModificationDate(path.c_str(), date);
    }
    OutputIndentedAndFormattedString(-1, "%s() returning %d", "RemoveFileRecord", static_cast<int>(result));
    return result;
}
}  // namespace

CFMutableArrayRef CreateFileFontRecords(const std::string& path)
{
    CPFInterface* cpf = TressoryGlobals::GetSharedCPFInterface();
    CFMutableArrayRef fonts = NewArray();
    // An SVG is read once, by libxml2 within the bounds it is checked for
    // first, for its text's fonts and its metadata's XMP packet: the XMP
    // toolkit's SVG handler would parse the whole file again, in time that
    // grows with the square of a long attribute value (an embedded photo).
    // A file libxml2 refuses, as GIMP's loader then does, names nothing.
    const bool svg = NonXMPFontScan::FileExtensionIs(path, "svg");
    CFMutableArrayRef adobe = NewArray();
    CFMutableArrayRef slug = nullptr;
    if (svg)
    {
        const int fd = GimpXmlBounds::OpenWithinBounds(path);
        if (fd < 0)
        {
            CFRelease(adobe);
            return fonts;
        }
        std::string packet;
        const std::vector<GimpSvgFonts::SSvgFont> textFonts = GimpSvgFonts::ReadTextFontsWithinBounds(fd, &packet, GimpSvgFonts::FolderOf(path));
        ::close(fd);
        (void)ReadAllXMPFontDataFromPacket(packet, &slug, adobe);
        AppendSvgTextFonts(textFonts, adobe);
    }
    else if (NonXMPFontScan::FileExtensionIs(path, "xcf"))
    {
        slug = ReadXcfRecord(path);
        if (slug == nullptr)
            (void)ReadXMPGlyphSealSlugFromFile(path, &slug);
    }
    else
        (void)ReadAllXMPFontDataFromFile(path, &slug, adobe);
    // GIMP renders an XCF's text layers as it loads it: without a record
    // their fonts are what the file needs active first.
    if ((slug == nullptr || CFArrayGetCount(slug) == 0) && NonXMPFontScan::FileExtensionIs(path, "xcf"))
        ReadXcfTextFonts(path, adobe);
    if (slug == nullptr || CFArrayGetCount(slug) == 0)
        ReadNonXMPFontDataFromFile(path, adobe);
    ParserRecords::AppendRecordsWithNewPostScriptNames(slug, fonts);
    ParserRecords::AppendRecordsWithNewPostScriptNames(adobe, fonts);
    if (cpf != nullptr && cpf->GetSupportEmbeddedObjects())
        ScanEmbeddedObjectsForFonts(path, fonts);
    if (slug != nullptr)
        CFRelease(slug);
    CFRelease(adobe);
    return fonts;
}

std::set<std::string> PostScriptNamesOf(const std::vector<std::string>& descriptions)
{
    // Faces of the vault are not active yet: the library names them.
    const FontLookupPass pass;
    AgentLibraryFaces libraryFaces(FontManagerInterface::GetCurrentWorkgroupID());
    HostFontResolver resolver(libraryFaces);
    // A layer's markup names its fonts again span after span: each distinct
    // description is matched once, and the library asked about all of them
    // together.
    std::vector<std::string> distinct;
    std::unordered_set<std::string_view> listed;
    for (const std::string& description : descriptions)
        if (listed.insert(description).second)
            distinct.push_back(description);
    GimpTextFonts::PrepareResolver(resolver, distinct);
    const GimpTextFonts::SFontconfigFamilies families;
    std::set<std::string> names;
    for (const std::string& description : distinct)
    {
        const std::string name = GimpTextFonts::PostScriptNameForFontDescription(description, &resolver, &families);
        if (!name.empty())
            names.insert(name);
    }
    return names;
}

OneTrackedDocument* TrackDocument(const std::string& path, int64_t handle)
{
    auto* document = new OneTrackedDocument();
    document->SetIdentifier(FontActivationTracker::GenerateUniqueIdentifier());
    document->SetDocumentHandle(handle);
    if (AllTrackedDocuments::AddDocument(document, path) != document)
    {
        document->SetDocumentFilePath(path);
        AllTrackedDocuments::GetDocumentList()->push_back(document);
    }
    return document;
}

OneTrackedDocument* FindPendingDocument(const std::string& path)
{
    for (OneTrackedDocument* document : *AllTrackedDocuments::GetDocumentList())
        if (document->GetDocumentHandle() == 0 && document->GetDocumentFilePath() == path)
            return document;
    return nullptr;
}

int32_t ActivateFonts(CFArrayRef fonts, OneTrackedDocument* document, CFMutableArrayRef activated)
{
    CPFInterface* cpf = TressoryGlobals::GetSharedCPFInterface();
    if (cpf == nullptr || FontManagerInterface::GetFontManager() == nullptr ||
        TressoryGlobals::GetSharedFontActivationTracker() == nullptr || fonts == nullptr || document == nullptr ||
        CFArrayGetCount(fonts) == 0 || !FontManagerInterface::AutoActivationIsReady())
        return 0;
    SDocumentFontSequence how;
    how.identifier = document->GetIdentifier();
    how.document = document;
    how.useGlyphSeal = cpf->GetEnabledGlyphSeal();
    how.pickBestMatch = cpf->GetPickBestMatch();
    how.showRestrictedFonts = true;
    how.activated = activated;
    const int32_t count = static_cast<int32_t>(OpenDocumentFonts(fonts, how).activated);
    for (CFIndex i = 0; activated != nullptr && i < CFArrayGetCount(activated); ++i)
    {
        const auto record = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(activated, i));
        // The library's word for a Type 1 face, for a face GIMP's view does
        // not list yet.
        const bool type1 = GlyphSealSupport::KeyValueIs(record, kGM_KindKey, CFSTR("PostScript"));
        FontManagerInterface::TellOnceOfUndrawnType1Face(
            "GIMP", GlyphSealSupport::GetStringValue(record, kGM_PostScriptNameKey), std::string(),
            type1 ? "Type 1" : "");
    }
    return count;
}

void CloseDocument(OneTrackedDocument* document)
{
    if (document != nullptr)
        AllTrackedDocuments::RemoveClosedDocument(document);
}

CFMutableArrayRef CreateIdentificationRecords(CFArrayRef fonts)
{
    if (fonts == nullptr)
        return nullptr;
    CFMutableArrayRef records = NewArray();
    AppendAll(fonts, records);
    return records;
}

std::string CreateRecordText(CFArrayRef records)
{
    if (records == nullptr)
        return std::string();
    CFDataRef data = CFPropertyListCreateXMLData(nullptr, records);
    if (data == nullptr)
        return std::string();
    std::string text(reinterpret_cast<const char*>(CFDataGetBytePtr(data)),
                     static_cast<std::size_t>(CFDataGetLength(data)));
    CFRelease(data);
    return text;
}

uint32_t WriteFileRecord(const std::string& path, CFArrayRef records)
{
    // PSB files, the large-document form, are left as they are.
    if (NonXMPFontScan::FileExtensionIs(path, "PSB") || !IsXMPAllowedInThisFile(path, false))
        return 0;
    return records != nullptr ? WriteXMPGlyphSealSlugToFile(path, records) : RemoveFileRecord(path);
}
}  // namespace GimpActivation
