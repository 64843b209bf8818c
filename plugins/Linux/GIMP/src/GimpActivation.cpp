/*
 * Gathers the fonts a file names into one list of records without repeated PostScript names,
 * matches them to library fonts and activates them on behalf of a document identifier.
 * ActivateFileFonts collects and hands the list to ActivateFonts, which enters each newly matched
 * font in the three maps below; CloseDocumentFonts takes the entries out again and deactivates
 * fonts whose last holder has gone. The maps are shared by all documents, so both functions must
 * change them in step. The remaining functions turn font records into property-list text or write
 * them into a file.
 */
#include "GimpActivation.h"

#include <uuid/uuid.h>

#include <map>
#include <set>
#include <vector>

#include "CPFInterface.h"
#include "FontManagerInterface.h"
#include "FontParser.h"
#include "GlyphSealSupport.h"
#include "GlyphsealXMP.h"
#include "NonXMPFontScan.h"
#include "ParserRecords.h"
#include "PluginTraceLog.h"
#include "TressoryGlobals.h"

namespace GimpActivation
{
namespace
{
// The library fonts each document holds open, and how many documents hold
// each font: a font shared by two documents stays active until both close.
std::map<std::string, std::set<long>> sDocumentFonts;
// Keyed by font ID. With font 7 held by two documents the count is 2; the first close makes it 1
// and the font stays, the second makes it 0 and the font goes.
std::map<long, int> sHolders;
// Holds one retained record per held font, from its first holder to its last close, because
// deactivation is asked for with records rather than IDs.
std::map<long, CFDictionaryRef> sFontRecords;

void AppendNamesAsRecords(const std::vector<std::string>& names, CFMutableArrayRef records)
{
    for (const std::string& name : names)
    {
        CFStringRef text = ParserRecords::CreateStringFromUTF8(name);
        if (text == nullptr)
            continue;
        // The search covers records appended earlier in this loop too, so the names "A", "A" and
        // "" add a single record.
        if (!name.empty() && ParserRecords::IndexOfPostScriptName(records, text) < 0)
        {
            CFMutableDictionaryRef record = ParserRecords::CreateRecordWithPostScriptName(name);
            CFArrayAppendValue(records, record);
            CFRelease(record);
        }
        CFRelease(text);
    }
}

// Appends the records of from whose PostScript names records lacks.
void MergeByPostScriptName(CFArrayRef from, CFMutableArrayRef records)
{
    const CFIndex count = from != nullptr ? CFArrayGetCount(from) : 0;
    for (CFIndex i = 0; i < count; ++i)
    {
        auto record = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(from, i));
        // A record without a PostScript name is dropped here. A null source array counts as empty.
        CFStringRef name = GlyphSealSupport::GetString(record, kGM_PostScriptNameKey);
        if (name != nullptr && ParserRecords::IndexOfPostScriptName(records, name) < 0)
            CFArrayAppendValue(records, record);
    }
}

// The names an Illustrator or PDF body gives its font dictionaries.
void ReadNonXMPFontDataFromFile(const std::string& path, CFMutableArrayRef records)
{
    std::vector<std::string> names;
    NonXMPFontScan::GetFontNamesFromNonXMPSectionOfAdobeDocument(path, names);
    AppendNamesAsRecords(names, records);
}

// Collects the fonts of the files placed in the document. Each file's XMP font list is tried
// first, and its parser runs only when that read returns an error.
void ScanEmbeddedObjectsForFonts(const std::string& path, CFMutableArrayRef records)
{
    CFStringRef text = ParserRecords::CreateStringFromUTF8(path);
    if (text == nullptr)
        return;
    std::vector<CFStringRef> files;
    FontParser::ExtractEmbeddedFilesFromFile(text, files);
    CFRelease(text);
    for (CFStringRef file : files)
    {
        const std::string placed = ParserRecords::UTF8Of(file);
        CFMutableArrayRef found = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
        if (ReadAdobeXMPFontDataFromFile(placed, found) != 0)
            if (FontParser* parser =
                    FontParser::CreateParserWithFile(file, true, FontParser::GetDefaultSystemPathStyle()))
            {
                parser->Parse();
                if (parser->GetError() == 0)
                    parser->GetObsoleteGlyphsealData(false, found);
                delete parser;
            }
        MergeByPostScriptName(found, records);
        CFRelease(found);
        // The strings in the vector are owned by this function, so each is released once its file
        // is done.
        CFRelease(file);
    }
}
}  // namespace

std::string NewDocumentIdentifier()
{
    uuid_t uuid;
    uuid_generate(uuid);
    // A UUID's text is 36 characters plus the terminating null.
    char text[37];
    uuid_unparse_lower(uuid, text);
    return text;
}

int32_t ActivateFileFonts(const std::string& path, const std::string& identifier, CFArrayRef* outActivated)
{
    OutputIndentedAndFormattedString(1, "Entering AutoActivateDocument('%s', ...)", path.c_str());
    CPFInterface* cpf = TressoryGlobals::GetSharedCPFInterface();
    CFMutableArrayRef fonts = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    CFMutableArrayRef adobe = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    CFMutableArrayRef slug = nullptr;
    (void)ReadAdobeXMPFontDataFromFile(path, adobe);
    (void)ReadXMPGlyphSealSlugFromFile(path, &slug);
    // The body is scanned for font names only when the file carries no identification record or an
    // empty one.
    if (slug == nullptr || CFArrayGetCount(slug) == 0)
        ReadNonXMPFontDataFromFile(path, adobe);
    // Order decides which record survives: for a name found in both lists the identification
    // record's entry is kept, and the later one is passed over.
    MergeByPostScriptName(slug, fonts);
    MergeByPostScriptName(adobe, fonts);
    if (cpf != nullptr && cpf->GetSupportEmbeddedObjects())
        ScanEmbeddedObjectsForFonts(path, fonts);
    const int32_t activated = ActivateFonts(fonts, identifier, nullptr);
    if (outActivated != nullptr)
    {
        // The caller receives the whole gathered list, including fonts the library did not match.
        // The extra reference keeps it alive after the release below.
        CFRetain(fonts);
        *outActivated = fonts;
    }
    if (slug != nullptr)
        CFRelease(slug);
    CFRelease(adobe);
    CFRelease(fonts);
    OutputIndentedAndFormattedString(-1, "Exiting AutoActivateDocument('%s', ...)", path.c_str());
    return activated;
}

int32_t ActivateFonts(CFArrayRef fonts, const std::string& identifier, bool* outCanExport)
{
    FontManagerInterface* manager = FontManagerInterface::GetFontManager();
    // Returning here leaves *outCanExport unwritten and makes no entry for the document.
    if (manager == nullptr || fonts == nullptr || !FontManagerInterface::AutoActivationIsReady())
        return 0;
    const SInt32 library = FontManagerInterface::GetCurrentWorkgroupID();
    CFMutableArrayRef matched = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    // The lookup creates the document's entry even if nothing matches, so a later
    // CloseDocumentFonts finds it.
    std::set<long>& held = sDocumentFonts[identifier];
    std::vector<long> added;
    for (CFIndex i = 0; i < CFArrayGetCount(fonts); ++i)
    {
        auto record = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(fonts, i));
        const std::string name = GlyphSealSupport::GetStringValue(record, kGM_PostScriptNameKey);
        FontManagerInterface::TFontIDs ids;
        // Of several library fonts with the same PostScript name, the first ID returned is used.
        if (name.empty() || manager->FontIDsForPostScriptName(name.c_str(), library, ids) != 0 || ids.empty())
            continue;
        const long id = static_cast<long>(ids.front());
        // A font held from an earlier call is not counted again, so activating the same document
        // repeatedly does not raise its holder count.
        if (held.count(id) != 0)
            continue;
        CFMutableDictionaryRef font =
            GlyphSealSupport::CreateGlyphSealDictionary(GlyphSealSupport::GetString(record, kGM_PostScriptNameKey));
        (void)GlyphSealSupport::SetDecimalValue(font, kGM_DatabaseIDKey, id);
        CFArrayAppendValue(matched, font);
        CFRelease(font);
        // Kept parallel to matched: entry i of both describes the same font, which the loop after
        // activation relies on.
        added.push_back(id);
    }
    int32_t activated = 0;
    if (CFArrayGetCount(matched) > 0)
    {
        CFMutableArrayRef done = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
        (void)manager->ActivateFontsByID(matched, identifier.c_str(), nullptr, done, nullptr, nullptr, nullptr);
        activated = static_cast<int32_t>(CFArrayGetCount(done));
        for (CFIndex i = 0; i < CFArrayGetCount(matched); ++i)
        {
            const long id = added[static_cast<std::size_t>(i)];
            held.insert(id);
            if (sHolders[id]++ == 0)
            {
                // The first holder's record is kept and needs its own reference, since matched is
                // released at the end of this function.
                sFontRecords[id] = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(matched, i));
                CFRetain(sFontRecords[id]);
            }
        }
        CFRelease(done);
    }
    if (outCanExport != nullptr)
        *outCanExport = manager->CanExportFromWorkgroup(matched);
    CFRelease(matched);
    return activated;
}

void CloseDocumentFonts(const std::string& identifier, bool deactivateClosed)
{
    auto document = sDocumentFonts.find(identifier);
    if (document == sDocumentFonts.end())
    {
        OutputIndentedAndFormattedString(0, "No entry in FontActivationTracker::m_mDocuments for '%s'",
                                         identifier.c_str());
        return;
    }
    FontManagerInterface* manager = FontManagerInterface::GetFontManager();
    // Without deactivation the holder counts and records are still cleared; only the call to the
    // font manager is left out.
    const bool deactivate = deactivateClosed && manager != nullptr;
    CFMutableArrayRef closing = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    for (long id : document->second)
        if (--sHolders[id] == 0)
        {
            // The array takes its own reference, so the record must be appended before the map's
            // reference is released.
            CFArrayAppendValue(closing, sFontRecords[id]);
            CFRelease(sFontRecords[id]);
            sFontRecords.erase(id);
            sHolders.erase(id);
        }
    if (deactivate && CFArrayGetCount(closing) > 0)
        (void)manager->DeactivateFonts(closing, nullptr, nullptr, nullptr, nullptr);
    CFRelease(closing);
    sDocumentFonts.erase(document);
}

CFMutableArrayRef CreateIdentificationRecords(CFArrayRef fonts)
{
    if (fonts == nullptr)
        return nullptr;
    // The new array refers to the same record objects, not copies, so a change to a mutable record
    // shows in both arrays.
    CFMutableArrayRef records = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    for (CFIndex i = 0; i < CFArrayGetCount(fonts); ++i)
        CFArrayAppendValue(records, CFArrayGetValueAtIndex(fonts, i));
    return records;
}

std::string CreateRecordText(CFArrayRef records)
{
    if (records == nullptr)
        return std::string();
    CFDataRef data = CFPropertyListCreateXMLData(nullptr, records);
    if (data == nullptr)
        return std::string();
    // The data has no terminating null, so its length is passed explicitly.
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
    return WriteXMPGlyphSealSlugToFile(path, records);
}
}  // namespace GimpActivation
