// Identification data: the keys written into documents, the older product's
// vocabulary, checksum repair, PostScript-name cleaning, and font arrays
// merged, searched and counted by PostScript name.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "GlyphSealSupport.h"
#include "PlatformStringUtils.h"
#include "PluginTraceLog.h"

namespace
{
CFStringRef CreateString(const std::string& text)
{
    // The length is passed explicitly, so the text needs no terminator. The result is a new string
    // that the caller releases, or null when the bytes are not valid UTF-8.
    return CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(text.data()),
                                   static_cast<CFIndex>(text.size()), kCFStringEncodingUTF8, false);
}

// Entries that are null or of another type come back as null, so the loops below can skip them.
// The index itself is not checked and must be within the array.
CFDictionaryRef DictionaryAt(CFArrayRef array, CFIndex i)
{
    CFTypeRef value = CFArrayGetValueAtIndex(array, i);
    return value != nullptr && CFGetTypeID(value) == CFDictionaryGetTypeID() ? static_cast<CFDictionaryRef>(value)
                                                                             : nullptr;
}

// Several callers pass the result of DictionaryAt straight in, so a null record has to come back
// as a null name.
CFStringRef NameOf(CFDictionaryRef record)
{
    return GlyphSealSupport::GetString(record, kGM_PostScriptNameKey);
}

// Two absent names do not count as equal; otherwise unnamed records would match one another. The
// comparison is exact, case included.
bool SameText(CFStringRef a, CFStringRef b)
{
    return a != nullptr && b != nullptr && CFEqual(a, b);
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The ten keys written into documents.
const std::set<std::string>& SluggableKeys()
{
    // Built on the first call and not at load, when key constants made by another file's static
    // initialisation might still be unset. The set is never deleted, so it stays usable during
    // program exit.
    static const std::set<std::string>* sKeys = []
    {
        auto* keys = new std::set<std::string>();
        for (CFStringRef key :
             {kGM_PostScriptNameKey, kGM_KindKey, kGM_FoundryKey, kGM_VersionKey, kGM_KerningChecksumKey,
              kGM_ChecksumKey, kGM_GlyphSeal_1_2_Key, kGM_OutlineFileSizeKey, kGM_OutlineFileNameKey, kGM_FamilyKey})
        {
            keys->insert(GetStdString(key));
            PLUGIN_TRACE(0, "Added key '%s' to sluggableKeysDictionary.", GetStdString(key).c_str());
        }
        PLUGIN_TRACE(0, "sluggableKeysDictionary has %d entries", static_cast<int>(keys->size()));
        return keys;
    }();
    return *sKeys;
}

// The older product's kinds; the last row maps one way only.
struct SKindRow
{
    CFStringRef older;
    CFStringRef ours;
    // True for a row used at any extent; the others apply only under kMapEverything.
    bool bothExtents;
    // False keeps the row out of the mapping back: "DFont" becomes "TrueType", but "TrueType" does
    // not become "DFont".
    bool reversible;
};
const SKindRow kKindRows[] = {
    {CFSTR("PS Pair"), CFSTR("Postscript"), true, true},
    {CFSTR("PS MM"), CFSTR("PostScript - MM"), false, true},
    {CFSTR("OpenType (TT)"), CFSTR("OpenType - TT"), false, true},
    {CFSTR("OpenType (PS)"), CFSTR("OpenType - PS"), false, true},
    {CFSTR("DFont"), CFSTR("TrueType"), false, false},
};

bool EqualIgnoringCase(CFStringRef a, CFStringRef b)
{
    // Null never equals anything, so a null kind falls through the mapping loops and is returned
    // as null.
    return a != nullptr && b != nullptr && CFStringGetLength(a) == CFStringGetLength(b) &&
           CFStringCompare(a, b, kCFCompareCaseInsensitive) == kCFCompareEqualTo;
}

// Characters removed from PostScript names.
bool IsIllegalPostScriptNameByte(char c)
{
    // strchr also finds the terminator of its list, so without the second test a zero byte would
    // count as illegal.
    return std::strchr(" ()/[]{}", c) != nullptr && c != '\0';
}
}  // namespace

// ---- keys and slug text ----

bool GlyphSealSupport::IsSluggableKey(CFStringRef key)
{
    return key != nullptr && SluggableKeys().count(GetStdString(key)) > 0;
}

bool GlyphSealSupport::RemoveUnsluggableKeysFromDictionary(CFMutableDictionaryRef record)
{
    if (record == nullptr)
        return false;
    // Kept for the closing trace, since the removals below change the count.
    const CFIndex before = CFDictionaryGetCount(record);
    // The keys are copied out first because a dictionary must not be changed while it is being
    // walked.
    std::vector<const void*> keys(static_cast<std::size_t>(before));
    if (before > 0)
        CFDictionaryGetKeysAndValues(record, keys.data(), nullptr);
    bool removed = false;
    for (const void* key : keys)
    {
        // The cast is provisional: the type is tested before the key is used as text. A key that
        // is not a string can never be sluggable and is removed as well.
        auto text = static_cast<CFStringRef>(key);
        if (CFGetTypeID(text) == CFStringGetTypeID() && IsSluggableKey(text))
            continue;
        PLUGIN_TRACE(0, "Removing key %s", CFGetTypeID(text) == CFStringGetTypeID() ? GetStdString(text).c_str() : "?");
        CFDictionaryRemoveValue(record, key);
        removed = true;
    }
    PLUGIN_TRACE(0, "%s() returning %d; %d keys reduced to %d", "RemoveUnsluggableKeysFromDictionary", removed,
                 static_cast<int>(before), static_cast<int>(CFDictionaryGetCount(record)));
    return removed;
}

bool GlyphSealSupport::RemoveUnsluggableGlyphSealKeys(CFArrayRef records)
{
    bool changed = false;
    const CFIndex count = records != nullptr ? CFArrayGetCount(records) : 0;
    // The array is only read, but its records are edited in place, so each of them must have been
    // created mutable.
    for (CFIndex i = 0; i < count; ++i)
        if (CFDictionaryRef record = DictionaryAt(records, i))
            changed |= RemoveUnsluggableKeysFromDictionary(const_cast<CFMutableDictionaryRef>(record));
    return changed;
}

// The return value reports on the arguments only. When the serialiser yields no data, 0 comes back
// with *outText null, so a caller has to test the text too. A text that is returned belongs to the
// caller.
SInt16 GlyphSealSupport::CreateXMLGlyphSealSlug(CFArrayRef records, CFStringRef* outText)
{
    if (records == nullptr || outText == nullptr)
        return kGM_ParamError;
    PLUGIN_TRACE(0, "Entering CreateXMLGlyphSealSlug with fontData array of length %d.",
                 static_cast<int>(CFArrayGetCount(records)));
    *outText = nullptr;
    if (CFDataRef data = CFPropertyListCreateXMLData(nullptr, records))
    {
        *outText = CFStringCreateWithBytes(nullptr, CFDataGetBytePtr(data), CFDataGetLength(data),
                                           kCFStringEncodingUTF8, false);
        CFRelease(data);
    }
    PLUGIN_TRACE(0, "Exiting CreateXMLGlyphSealSlug with string of length %d.",
                 *outText != nullptr ? static_cast<int>(CFStringGetLength(*outText)) : 0);
    return 0;
}

// ---- checksums and the older vocabulary ----

bool GlyphSealSupport::FixGlyphSealChecksumsIfNeeded(CFMutableDictionaryRef record)
{
    if (record == nullptr)
        return false;
    bool changed = false;
    const std::string checksum12 = GetStringValue(record, kGM_GlyphSeal_1_2_Key);
    const std::string checksum = GetStringValue(record, kGM_ChecksumKey);
    // The copy goes one way and never overwrites a usable value. With 1.2 checksum "12345" and
    // checksum "0" or absent, the checksum becomes "12345"; with checksum "678" the record stays
    // as it is.
    if (!checksum12.empty() && checksum12 != "0" && (checksum.empty() || checksum == "0"))
    {
        PLUGIN_TRACE(0, "GlyphSeal 1.1 checksum was 0 or not provided.  Using GlyphSeal 1.2 checksum for its value.");
        CFDictionarySetValue(record, kGM_ChecksumKey, GetString(record, kGM_GlyphSeal_1_2_Key));
        changed = true;
    }
    if (CFDictionaryContainsKey(record, kGM_KerningChecksumKey))
    {
        // Read as unsigned 32-bit, so a negative value is far above the limit.
        const std::string text = GetStringValue(record, kGM_KerningChecksumKey);
        // "-1" becomes 4294967295 and is reset to "0"; 1048575, which is 0xFFFFF, is the largest
        // value kept. Text without a leading number reads as 0 and is left alone.
        const auto value = static_cast<UInt32>(std::strtoll(text.c_str(), nullptr, 10));
        if (value > 0xFFFFF)
        {
            CFDictionarySetValue(record, kGM_KerningChecksumKey, CFSTR("0"));
            changed = true;
        }
    }
    return changed;
}

// The result is borrowed, either a constant from the table or the argument itself, so the caller
// must not release it.
CFStringRef GlyphSealSupport::MapBrenmoravelFontTypeToTressoryFontType(CFStringRef kind, ExtentOfMapping extent)
{
    // "ps pair" becomes "Postscript" at any extent, whereas "PS MM" becomes "PostScript - MM" only
    // under kMapEverything and is otherwise returned unchanged.
    for (const SKindRow& row : kKindRows)
        if ((row.bothExtents || extent == kMapEverything) && EqualIgnoringCase(kind, row.older))
        {
            PLUGIN_TRACE(0, "MapBrenmoravelFontTypeToTressoryFontType mapping '%s' to '%s'", GetStdString(kind).c_str(),
                         GetStdString(row.ours).c_str());
            return row.ours;
        }
    return kind;
}

bool GlyphSealSupport::MapBrenmoravelFontTypeToTressoryFontType(CFMutableDictionaryRef record, ExtentOfMapping extent)
{
    CFStringRef kind = GetString(record, kGM_KindKey);
    if (kind == nullptr)
        return false;
    CFStringRef mapped = MapBrenmoravelFontTypeToTressoryFontType(kind, extent);
    // The mapping hands back the very same pointer when no row applies, so identity is enough to
    // tell that nothing changed.
    if (mapped == kind)
        return false;
    CFDictionarySetValue(record, kGM_KindKey, mapped);
    return true;
}

CFStringRef GlyphSealSupport::MapTressoryFontTypeToBrenmoravelFontType(CFStringRef kind, ExtentOfMapping extent)
{
    // The comparison ignores case, so both "Postscript" and "PostScript" give "PS Pair". The
    // result is borrowed here too.
    for (const SKindRow& row : kKindRows)
        if (row.reversible && (row.bothExtents || extent == kMapEverything) && EqualIgnoringCase(kind, row.ours))
        {
            PLUGIN_TRACE(0, "MapTressoryFontTypeToBrenmoravelFontType mapping '%s' to '%s'", GetStdString(kind).c_str(),
                         GetStdString(row.older).c_str());
            return row.older;
        }
    return kind;
}

CFStringRef GlyphSealSupport::MapBrenmoravelFoundryNameToTressoryFoundryName(CFStringRef foundry)
{
    if (foundry == nullptr)
        return nullptr;
    const std::string text = GetStdString(foundry);
    const std::string lower = Lower(text);
    if (lower == "unknown")
        return CFSTR("--");
    // A single capital letter is enough to keep the name as written. The retain gives the caller a
    // reference to release, as it would have for the newly created string below.
    if (lower != text)
        return static_cast<CFStringRef>(CFRetain(foundry));
    // All lower case, as the older product wrote it: capital initials.
    std::string mapped = text;
    bool wordStart = true;
    // Only white space starts a new word: "alpha type" becomes "Alpha Type", but "alpha-type"
    // becomes "Alpha-type". A digit uses up the word start, so "3d type" becomes "3d Type".
    for (char& c : mapped)
    {
        if (wordStart && std::isalpha(static_cast<unsigned char>(c)))
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        wordStart = std::isspace(static_cast<unsigned char>(c)) != 0;
    }
    return CreateString(mapped);
}

bool GlyphSealSupport::MapBrenmoravelFoundryNameToTressoryFoundryName(CFMutableDictionaryRef record)
{
    CFStringRef foundry = GetString(record, kGM_FoundryKey);
    if (foundry == nullptr)
        return false;
    CFStringRef mapped = MapBrenmoravelFoundryNameToTressoryFoundryName(foundry);
    bool changed = false;
    // Compared by value and not by pointer, so a name that maps to equal text leaves the record
    // untouched and is not reported as a change.
    if (mapped != nullptr && !CFEqual(mapped, foundry))
    {
        PLUGIN_TRACE(0, "In %s(), changing '%s' to '%s'", "MapBrenmoravelFoundryNameToTressoryFoundryName",
                     GetStdString(foundry).c_str(), GetStdString(mapped).c_str());
        CFDictionarySetValue(record, kGM_FoundryKey, mapped);
        changed = true;
    }
    // Released only after the dictionary has been given the value, and also when nothing was
    // changed.
    if (mapped != nullptr)
        CFRelease(mapped);
    return changed;
}

CFStringRef GlyphSealSupport::MapTressoryFoundryNameToBrenmoravelFoundryName(CFStringRef foundry)
{
    if (foundry == nullptr)
        return nullptr;
    const std::string text = GetStdString(foundry);
    // Mapping there and back does not restore inner capitals: "AlphaType" goes out as "alphatype"
    // and would come back as "Alphatype".
    const std::string mapped = text == "--" ? std::string("Unknown") : Lower(text);
    if (mapped != text)
        PLUGIN_TRACE(0, "MapTressoryFoundryNameToBrenmoravelFoundryName mapping '%s' to '%s'", text.c_str(),
                     mapped.c_str());
    // A new string even when the text did not change, so the caller releases it in either case.
    return CreateString(mapped);
}

void GlyphSealSupport::MapBrenmoravelNamesToTressoryNames(CFArrayRef records, ExtentOfMapping extent)
{
    PLUGIN_TRACE(0, "Entering MapBrenmoravelNamesToTressoryNames()");
    const CFIndex count = records != nullptr ? CFArrayGetCount(records) : 0;
    for (CFIndex i = 0; i < count; ++i)
    {
        // The records are changed in place through the const array, so they have to be mutable.
        auto record = const_cast<CFMutableDictionaryRef>(DictionaryAt(records, i));
        if (record == nullptr)
            continue;
        (void)MapBrenmoravelFontTypeToTressoryFontType(record, extent);
        // Foundry names are left alone at the narrower extent, where only the kinds that map at
        // any extent are touched.
        if (extent == kMapEverything)
            (void)MapBrenmoravelFoundryNameToTressoryFoundryName(record);
    }
}

// ---- names ----

CFStringRef CreateStringStrippingIllegalCharsInPostScriptName(CFStringRef name)
{
    if (name == nullptr)
        return nullptr;
    std::string text = GetStdString(name);
    // remove_if only moves the kept bytes to the front; erase then drops the tail. "Foo (Bar)/1"
    // becomes "FooBar1".
    text.erase(std::remove_if(text.begin(), text.end(), IsIllegalPostScriptNameByte), text.end());
    // A name made up of nothing but illegal characters gives null and not an empty string, so
    // callers have a single failure to test for. Otherwise the caller releases the result.
    if (text.empty())
    {
        PLUGIN_TRACE(0, "ERROR string coverted to emptyString %s", GetStdString(name).c_str());
        return nullptr;
    }
    return CreateString(text);
}

// Proposes a shorter name to try, removing one piece per call: a prefix if there is one, otherwise
// the last suffix. When it returns false the buffer has not been written to.
bool GlyphSealSupport::PSNameMightHaveCruftAppended(const char* name, std::size_t bufferSize, char* buffer)
{
    if (name == nullptr || *name == '\0' || buffer == nullptr || bufferSize == 0)
        return false;
    // A copy of the input, so that the candidate and the trace stay right even if buffer and name
    // are the same memory.
    const std::string original(name);
    auto write = [&](const std::string& candidate)
    {
        // One byte is reserved for the terminator, and a longer candidate is cut: with bufferSize
        // 4, "Garamond" is written as "Gar".
        const std::size_t n = std::min(candidate.size(), bufferSize - 1);
        std::memmove(buffer, candidate.data(), n);
        buffer[n] = '\0';
        PLUGIN_TRACE(0, "PSNameMightHaveCruftAppended('%s', '%s')", original.c_str(), buffer);
        return true;
    };
    const std::size_t length = original.size();
    // Looks for a subset prefix or a leading space: "ABCDEF+Garamond" gives "Garamond". A
    // separator met first ends the search, so the plus sign in "AB-C+D" is not taken for the end
    // of a prefix.
    for (std::size_t i = 0; i < length; ++i)
    {
        const char c = original[i];
        if (c == '+' || (c == ' ' && i == 0))
            return write(original.substr(i + 1));
        if (c == '-' || c == '_' || c == ' ')
            break;
    }
    // Cuts at the last separator: "Garamond-Bold-Italic" gives "Garamond-Bold". Stopping at index
    // 1 keeps the result from being empty and the unsigned counter from wrapping; length is at
    // least 1 because empty names were refused above.
    for (std::size_t i = length - 1; i >= 1; --i)
    {
        const char c = original[i];
        if (c == '-' || c == '_' || c == ' ')
            return write(original.substr(0, i));
    }
    PLUGIN_TRACE(0, "PSNameMightHaveCruftAppended('%s', '%s')", original.c_str(), "");
    return false;
}

CFStringRef GlyphSealSupport::ResolveMMFontName(CFStringRef name)
{
    const std::string text = GetStdString(name);
    const std::size_t length = text.size();
    bool sawMM = false;
    // The name is cut at the first underscore that follows "MM_" or "MM-": "MyriadMM_400_600"
    // gives "MyriadMM" and "MyriadMM-It_400_600" gives "MyriadMM-It". An underscore before the MM
    // marker is passed over.
    for (std::size_t i = 0; i + 2 < length; ++i)
    {
        if (text[i] == 'M' && text[i + 1] == 'M' && (text[i + 2] == '_' || text[i + 2] == '-'))
            sawMM = true;
        if (sawMM && text[i] == '_')
            return CreateString(text.substr(0, i));
    }
    PLUGIN_TRACE(0, "GlyphSealSupport::ResolveMMFontName.  Not a Multiple Master font name.");
    return nullptr;
}

// The name stays as it is when it is not a multiple-master instance or is not valid UTF-8.
void GlyphSealSupport::ResolveMMFontString(std::string& name)
{
    CFStringRef text = CreateString(name);
    if (text == nullptr)
        return;
    if (CFStringRef base = ResolveMMFontName(text))
    {
        name = GetStdString(base);
        CFRelease(base);
    }
    CFRelease(text);
}

void GlyphSealSupport::ResolveDictionaryMMFontName(CFMutableDictionaryRef record)
{
    CFStringRef name = GetString(record, kGM_PostScriptNameKey);
    if (name == nullptr)
        return;
    if (CFStringRef base = ResolveMMFontName(name))
    {
        PLUGIN_TRACE(0, "GlyphSealSupport::ResolveDictionaryMMFontName changing '%s' to '%s'",
                     GetStdString(name).c_str(), GetStdString(base).c_str());
        // The old name is traced before this call, because replacing the value may free the string
        // that name points to.
        CFDictionarySetValue(record, kGM_PostScriptNameKey, base);
        CFRelease(base);
    }
}

// ---- arrays of records ----

GlyphSealNameIndex::GlyphSealNameIndex(CFArrayRef fonts)
{
    // The index stores hashes and positions, not the strings. It stays valid while records keep
    // their places: one may be replaced by another of the same name, but an insertion or removal
    // in the middle would make later positions wrong.
    for (CFIndex i = 0; fonts != nullptr && i < CFArrayGetCount(fonts); ++i)
        Appended(fonts, i);
}

CFIndex GlyphSealNameIndex::Find(CFArrayRef fonts, CFStringRef name) const
{
    if (fonts == nullptr || name == nullptr)
        return -1;
    // Different names can share a hash, so each stored position is checked against the actual name
    // in fonts. Positions were added in array order, which makes the first hit the earliest
    // record.
    const auto found = mPlaces.find(CFHash(name));
    if (found != mPlaces.end())
        for (const CFIndex at : found->second)
            if (SameText(NameOf(DictionaryAt(fonts, at)), name))
                return at;
    return -1;
}

void GlyphSealNameIndex::Appended(CFArrayRef fonts, CFIndex at)
{
    // Has to be called once for each record appended to the array, or Find will miss it. Records
    // without a name are not indexed and so can never be found.
    if (CFStringRef name = NameOf(DictionaryAt(fonts, at)))
        mPlaces[CFHash(name)].push_back(at);
}

namespace
{
// Appends the stripped name's record unless contains finds the name there.
template <typename TContains>
bool AppendStrippedName(CFStringRef postScriptName, CFMutableArrayRef fonts, TContains contains)
{
    if (fonts == nullptr)
    {
        PLUGIN_TRACE(0, "*** ERROR:  NULL fontsArray passed to AddFontToArray");
        return false;
    }
    if (postScriptName == nullptr)
    {
        PLUGIN_TRACE(0, "*** ERROR:  NULL cfPostScriptName passed to AddFontToArray");
        return false;
    }
    // Stripping comes before the lookup because the stripped form is what gets stored. Otherwise
    // "Foo Bar" would be added again beside an existing "FooBar".
    CFStringRef stripped = CreateStringStrippingIllegalCharsInPostScriptName(postScriptName);
    if (stripped == nullptr)
        return false;
    bool added = false;
    if (!contains(stripped))
        if (CFMutableDictionaryRef record = GlyphSealSupport::CreateGlyphSealDictionary(stripped))
        {
            CFArrayAppendValue(fonts, record);
            CFRelease(record);
            added = true;
        }
    CFRelease(stripped);
    return added;
}
}  // namespace

// Each call searches the array from the start unless allowDuplicates is set; the overload taking
// an index avoids that when many names are added.
bool GlyphSealSupport::AddFontToArray(CFStringRef postScriptName, CFMutableArrayRef fonts, bool allowDuplicates)
{
    return AppendStrippedName(
        postScriptName, fonts,
        [&](CFStringRef stripped)
        { return !allowDuplicates && DoesArrayContainFontWithPostScriptName(fonts, stripped, nullptr); });
}

bool GlyphSealSupport::AddFontToArray(CFStringRef postScriptName, CFMutableArrayRef fonts, GlyphSealNameIndex& index)
{
    const bool added = AppendStrippedName(postScriptName, fonts,
                                          [&](CFStringRef stripped) { return index.Find(fonts, stripped) >= 0; });
    // The index is told only of a real append, so a rejected name does not get a second position.
    if (added)
        index.Appended(fonts, CFArrayGetCount(fonts) - 1);
    return added;
}

// Names are taken as they are: nothing is stripped and duplicates are kept. Names that are not
// valid UTF-8 are skipped, so the result can be shorter than names and the positions need not
// agree. The caller releases the array.
CFMutableArrayRef GlyphSealSupport::CreateFontArrayFromVectorOfPostscriptNames(const std::vector<std::string>& names)
{
    CFMutableArrayRef fonts = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    for (const std::string& name : names)
    {
        CFStringRef text = CreateString(name);
        if (text == nullptr)
            continue;
        if (CFMutableDictionaryRef record = CreateGlyphSealDictionary(text))
        {
            CFArrayAppendValue(fonts, record);
            CFRelease(record);
        }
        CFRelease(text);
    }
    return fonts;
}

CFMutableArrayRef GlyphSealSupport::CreateFontArrayFromFontMatchArray(CFArrayRef fonts)
{
    // No input gives null, whereas fonts that have no match at all give an empty array.
    if (fonts == nullptr || CFArrayGetCount(fonts) == 0)
        return nullptr;
    CFMutableArrayRef matched = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    // Records without a match leave no gap, so an index into the result does not correspond to one
    // in fonts.
    for (CFIndex i = 0; i < CFArrayGetCount(fonts); ++i)
        if (CFDictionaryRef record = DictionaryAt(fonts, i))
            if (CFTypeRef match = CFDictionaryGetValue(record, kGM_MatchedFontKey))
                CFArrayAppendValue(matched, match);
    return matched;
}

bool GlyphSealSupport::DoesArrayContainFontWithPostScriptName(CFArrayRef fonts, CFStringRef name, CFIndex* outIndex)
{
    // A null array or name makes the count 0 and the result false. *outIndex is written only on
    // success, so a caller should preset it.
    const CFIndex count = fonts != nullptr && name != nullptr ? CFArrayGetCount(fonts) : 0;
    for (CFIndex i = 0; i < count; ++i)
        if (SameText(NameOf(DictionaryAt(fonts, i)), name))
        {
            if (outIndex != nullptr)
                *outIndex = i;
            return true;
        }
    return false;
}

bool GlyphSealSupport::DoesArrayContainFontWithDatabaseID(CFArrayRef fonts, long fontID, CFIndex* outIndex)
{
    // An ID of 0 means no ID, so it is never searched for.
    const CFIndex count = fonts != nullptr && fontID != 0 ? CFArrayGetCount(fonts) : 0;
    for (CFIndex i = 0; i < count; ++i)
    {
        CFDictionaryRef record = DictionaryAt(fonts, i);
        // A record without the key is passed over before its number is read, so a missing ID is
        // not mistaken for a value.
        if (record != nullptr && GetString(record, kGM_DatabaseIDKey) != nullptr &&
            GetDecimalValue(record, kGM_DatabaseIDKey) == fontID)
        {
            if (outIndex != nullptr)
                *outIndex = i;
            return true;
        }
    }
    return false;
}

CFDictionaryRef GlyphSealSupport::GetGlyphSealDictionaryFromArrayWithPostscriptName(CFArrayRef fonts, CFStringRef name,
                                                                                    CFIndex* outIndex)
{
    const CFIndex count = fonts != nullptr && name != nullptr ? CFArrayGetCount(fonts) : 0;
    const std::string wanted = GetStdString(name);
    for (CFIndex i = 0; i < count; ++i)
    {
        CFDictionaryRef record = DictionaryAt(fonts, i);
        CFStringRef recordName = NameOf(record);
        if (recordName == nullptr)
            continue;
        // An exact name fits any kind of font; the looser rule below is tried for multiple-master
        // records only. The first record that fits by either rule wins, so the order of the array
        // matters.
        bool found = CFEqual(recordName, name);
        if (!found && (KeyValueIs(record, kGM_KindKey, CFSTR("PostScript - MM")) ||
                       KeyValueIs(record, kGM_KindKey, CFSTR("PostScript - Multiple Master"))))
        {
            const std::string base = GetStdString(recordName);
            // The record's name must be followed by an underscore in the wanted name: record
            // "MyriadMM" fits "MyriadMM_400_600" but not "MyriadMMX_400". The size test keeps the
            // index of that underscore within the text.
            found = !base.empty() && wanted.size() > base.size() && wanted.compare(0, base.size(), base) == 0 &&
                    wanted[base.size()] == '_';
            if (found)
                PLUGIN_TRACE(0, "...Special case for MM:  matching GlyphSeal data for PS name");
        }
        if (found)
        {
            if (outIndex != nullptr)
                *outIndex = i;
            return record;
        }
    }
    return nullptr;
}

// The result follows the order of fonts. A slug record replaces the font's own record whole, not
// key by key; slug records that no font asks for are left out, as are fonts without a name. The
// caller releases the new array.
CFMutableArrayRef GlyphSealSupport::CombineGlyphSealSlugsWithFontArray(CFArrayRef slug, CFArrayRef fonts)
{
    if (slug == nullptr || fonts == nullptr)
        return nullptr;
    CFMutableArrayRef combined = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    for (CFIndex i = 0; i < CFArrayGetCount(fonts); ++i)
    {
        CFDictionaryRef record = DictionaryAt(fonts, i);
        CFStringRef name = NameOf(record);
        if (name == nullptr)
            continue;
        CFDictionaryRef slugRecord = GetGlyphSealDictionaryFromArrayWithPostscriptName(slug, name, nullptr);
        if (slugRecord != nullptr)
            PLUGIN_TRACE(0, "Merging in this GlyphSeal slug data:");
        CFArrayAppendValue(combined, slugRecord != nullptr ? slugRecord : record);
    }
    return combined;
}

CFIndex GlyphSealSupport::RemoveUniqueFontsFromFontArray(CFMutableArrayRef fonts, CFArrayRef other)
{
    CFIndex removed = 0;
    // Runs from the end so that a removal does not shift the entries still to be visited.
    for (CFIndex i = fonts != nullptr ? CFArrayGetCount(fonts) - 1 : -1; i >= 0; --i)
    {
        CFStringRef name = NameOf(DictionaryAt(fonts, i));
        if (name == nullptr)
        {
            PLUGIN_TRACE(0, "WARNING: ignoring entry %d in arrayToTrim because it does not contain a postscript name.",
                         static_cast<int>(i));
            continue;
        }
        // With other null no name is ever found, so each named record is removed; records without
        // a name always stay.
        if (!DoesArrayContainFontWithPostScriptName(other, name, nullptr))
        {
            CFArrayRemoveValueAtIndex(fonts, i);
            ++removed;
        }
    }
    return removed;
}

// The number of keys stands for how complete a record is; the values are not looked at. A null
// record ranks below any other.
int CompareGlyphSealInfo(CFDictionaryRef record1, CFDictionaryRef record2)
{
    if (record1 == record2)
        return 0;
    if (record2 == nullptr)
        return 1;
    if (record1 == nullptr)
        return -1;
    const CFIndex a = CFDictionaryGetCount(record1);
    const CFIndex b = CFDictionaryGetCount(record2);
    return a > b ? 1 : (a < b ? -1 : 0);
}

// Takes over the caller's reference to *source: once merged, the array is released and the pointer
// cleared. If an argument is null nothing is released, so the source still belongs to the caller.
void GlyphSealSupport::MergeFontsIntoFontsArray(CFMutableArrayRef* source, CFMutableArrayRef destination)
{
    if (destination == nullptr || source == nullptr || *source == nullptr)
        return;
    CFMutableArrayRef from = *source;
    const CFIndex count = CFArrayGetCount(from);
    PLUGIN_TRACE(0, "%s() merging %d fonts with the %d already in dstFontArray", "MergeFontsIntoFontsArray",
                 static_cast<int>(count), static_cast<int>(CFArrayGetCount(destination)));
    GlyphSealNameIndex places(destination);
    for (CFIndex i = 0; i < count; ++i)
    {
        CFDictionaryRef record = DictionaryAt(from, i);
        CFStringRef name = NameOf(record);
        if (name == nullptr)
        {
            PLUGIN_TRACE(0, "WARNING: ignoring entry %d in srcFontArray because it does not contain a postscript name.",
                         static_cast<int>(i));
            continue;
        }
        const std::string text = GetStdString(name);
        // The index covers the records appended during this loop too, so two source records with
        // one name end up as a single entry, the one with more keys.
        const CFIndex at = places.Find(destination, name);
        if (at < 0)
        {
            PLUGIN_TRACE(
                0, "Appending entry %d in srcFontArray (for '%s') because dstFontArray has no such postscript name.",
                static_cast<int>(i), text.c_str());
            CFArrayAppendValue(destination, record);
            places.Appended(destination, CFArrayGetCount(destination) - 1);
            continue;
        }
        const int comparison = CompareGlyphSealInfo(record, DictionaryAt(destination, at));
        if (comparison > 0)
        {
            PLUGIN_TRACE(0,
                         "Replacing entry %d in dstFontArray (for '%s') because srcFontArray has "
                         "more complete info for that font.",
                         static_cast<int>(at), text.c_str());
            // The new record has the same name at the same position, so places needs no update.
            CFArraySetValueAtIndex(destination, at, record);
        }
        else if (comparison < 0)
            PLUGIN_TRACE(0,
                         "Ignoring entry %d in srcFontArray (for '%s') because dstFontArray "
                         "already has more complete info for that font.",
                         static_cast<int>(i), text.c_str());
        else
            PLUGIN_TRACE(0,
                         "Ignoring entry %d in srcFontArray (for '%s') because dstFontArray "
                         "already has identical info for that font.",
                         static_cast<int>(i), text.c_str());
    }
    CFRelease(from);
    *source = nullptr;
}

// Returns the record's place in the array and takes over the caller's reference, clearing the
// pointer. On null arguments it returns -1 and the caller keeps the reference.
CFIndex GlyphSealSupport::MergeGlyphsealDictionaryIntoArray(CFMutableArrayRef* array, CFMutableDictionaryRef* record)
{
    if (array == nullptr || *array == nullptr || record == nullptr || *record == nullptr)
        return -1;
    PLUGIN_TRACE(1,
                 "Entering %s(pDocGlyphSealData (CFArrayGetCount=%d), documentFontRef "
                 "(CFDictionaryGetCount=%d))",
                 "MergeGlyphsealDictionaryIntoArray", static_cast<int>(CFArrayGetCount(*array)),
                 static_cast<int>(CFDictionaryGetCount(*record)));
    CFIndex at = -1;
    // A record without a name is never found here, so it is always appended.
    if (DoesArrayContainFontWithPostScriptName(*array, NameOf(*record), &at))
    {
        // Only a record with strictly more keys replaces the present one; on a tie the array keeps
        // what it has.
        if (CFDictionaryGetCount(DictionaryAt(*array, at)) < CFDictionaryGetCount(*record))
            CFArraySetValueAtIndex(*array, at, *record);
    }
    else
    {
        at = CFArrayGetCount(*array);
        CFArrayAppendValue(*array, *record);
    }
    // Released on each path past the argument check, even when the array kept its own record and
    // this one was dropped.
    CFRelease(*record);
    *record = nullptr;
    PLUGIN_TRACE(-1, "%s() returning %d", "MergeGlyphsealDictionaryIntoArray", static_cast<int>(at));
    return at;
}

CFIndex GlyphSealSupport::CountActiveFonts(CFArrayRef fonts)
{
    CFIndex active = 0;
    const CFIndex count = fonts != nullptr ? CFArrayGetCount(fonts) : 0;
    for (CFIndex i = 0; i < count; ++i)
    {
        CFDictionaryRef record = DictionaryAt(fonts, i);
        CFTypeRef match = record != nullptr ? CFDictionaryGetValue(record, kGM_MatchedFontKey) : nullptr;
        // The font itself is not asked whether it is active, only the font matched to it. The type
        // is checked because the value is about to be used as a dictionary.
        if (match != nullptr && CFGetTypeID(match) == CFDictionaryGetTypeID() &&
            KeyValueIs(static_cast<CFDictionaryRef>(match), kGM_IsActiveKey, CFSTR("1")))
            ++active;
    }
    return active;
}

bool GlyphSealSupport::AllFontsResolved(CFArrayRef problemFonts, CFMutableArrayRef resolvedOut)
{
    // With a null or empty array nothing is unresolved, so the result is true.
    bool all = true;
    const CFIndex count = problemFonts != nullptr ? CFArrayGetCount(problemFonts) : 0;
    for (CFIndex i = 0; i < count; ++i)
    {
        CFDictionaryRef record = DictionaryAt(problemFonts, i);
        if (record != nullptr && CFDictionaryContainsKey(record, kGM_MatchedFontKey))
        {
            // Resolved records are collected even when the overall answer turns out false, so
            // resolvedOut can hold a part of the list. Records are added to whatever it already
            // contains.
            if (resolvedOut != nullptr)
                CFArrayAppendValue(resolvedOut, record);
            continue;
        }
        // The loop goes on after the first unresolved font, so the rest are still collected or
        // traced.
        all = false;
        PLUGIN_TRACE(0, "This font was skipped:  '%s' -- host app's Find Fonts dialog will be displayed",
                     GetStringValue(record, kGM_PostScriptNameKey).c_str());
    }
    return all;
}
