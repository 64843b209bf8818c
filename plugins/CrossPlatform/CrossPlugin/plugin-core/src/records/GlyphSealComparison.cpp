// The comparisons matching rests on: the perfect match on identification
// keys and the match on the host's XMP font fields.
#include <cctype>
#include <cstdlib>
#include <string>

#include "GlyphSealSupport.h"
#include "PlatformStringUtils.h"
#include "PluginTraceLog.h"

namespace
{
// The keys by address: the constants are made by another file's static
// initialisation, which may run after this one's.
struct SIdentificationKey
{
    const CFStringRef* key;
    // True for values compared as 32-bit numbers, where 0 stands for no value; the others are
    // compared as trimmed text, ignoring ASCII case.
    bool numeric;
};

// In the order the perfect match compares them.
const SIdentificationKey kIdentificationKeys[] = {
    {&kGM_KindKey, false},           {&kGM_FamilyKey, false},
    {&kGM_PostScriptNameKey, false}, {&kGM_FoundryKey, false},
    {&kGM_VersionKey, false},        {&kGM_PrinterFontKey, false},
    {&kGM_GlyphSeal_1_2_Key, true},  {&kGM_ChecksumKey, true},
    {&kGM_KerningChecksumKey, true}, {&kGM_OutlineFileSizeKey, false},
};

// Enough identification keys for a perfect match.
constexpr int kMinimumKeysForPerfectMatch = 3;

// White space alone gives an empty string, which KeysHaveSameValueIfDefined accepts against any
// present value. The casts matter because isspace is undefined for negative char values.
std::string Trimmed(const std::string& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

UInt32 Low32Bits(const std::string& text)
{
    // Parsing in 64 bits and then truncating makes signed and unsigned spellings of one checksum
    // equal: "-1" and "4294967295" both give 0xFFFFFFFF. Text that does not start with a number
    // gives 0.
    return static_cast<UInt32>(std::strtoll(text.c_str(), nullptr, 10));
}

std::string LowerASCII(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool EqualIgnoringASCIICase(const std::string& a, const std::string& b)
{
    // Sizes are compared first, so texts of different length cost no lowered copies.
    return a.size() == b.size() && LowerASCII(a) == LowerASCII(b);
}

// Both values present and equal ignoring ASCII case.
bool DoValuesExistAndMatch(CFDictionaryRef documentFont, CFStringRef documentKey, CFDictionaryRef libraryFont,
                           CFStringRef libraryKey)
{
    // Stricter than KeysHaveSameValueIfDefined: a value absent on either side fails, and white
    // space around the text counts.
    if (GlyphSealSupport::GetString(documentFont, documentKey) == nullptr ||
        GlyphSealSupport::GetString(libraryFont, libraryKey) == nullptr)
        return false;
    return EqualIgnoringASCIICase(GlyphSealSupport::GetStringValue(documentFont, documentKey),
                                  GlyphSealSupport::GetStringValue(libraryFont, libraryKey));
}

bool DoesXMPTypeMatchTressoryKind(const std::string& xmpType, const std::string& kind)
{
    // One XMP type can stand for several kinds: "TrueType" accepts both "OpenType - TT" and
    // "TrueType". A type not listed here, the empty one included, matches no kind.
    const std::string type = LowerASCII(xmpType);
    const std::string ours = LowerASCII(kind);
    if (type == "open type")
        return ours == "opentype - ps" || ours == "opentype - tt";
    if (type == "truetype")
        return ours == "opentype - tt" || ours == "truetype";
    if (type == "type 1" || type == "type 2" || type == "type 3" || type == "postscript")
        return ours == "postscript";
    return false;
}

bool DoesFirstNumberInXMPVersionStringMatchTressoryVersion(const std::string& xmpVersion, const std::string& version)
{
    // Only the text before the first semicolon is searched: "Version 2.035;PS 1.0" is cut to
    // "Version 2.035", in which "2.035" is found but "1.0" is not. Without a semicolon, find gives
    // npos and the whole text is kept.
    const std::string head = xmpVersion.substr(0, xmpVersion.find(';'));
    return head.find(version) != std::string::npos;
}

void TraceXMPMismatch(const std::string& xmpValue, const std::string& ourValue)
{
    OutputIndentedAndFormattedString(0, "Found mismatch when trying to match XMP '%s' with Tressory '%s'",
                                     xmpValue.c_str(), ourValue.c_str());
}
}  // namespace

// The document side decides what is compared. A key the document lacks counts as the same, with
// *defined false, while a key the document has and the library font lacks is a mismatch. Swapping
// the two fonts can therefore change the result.
bool KeysHaveSameValueIfDefined(CFDictionaryRef documentFont, CFDictionaryRef libraryFont, CFStringRef key,
                                bool numeric, bool* defined)
{
    CFStringRef documentValue = GlyphSealSupport::GetString(documentFont, key);
    if (defined != nullptr)
        *defined = documentValue != nullptr;
    if (documentValue == nullptr)
        return true;
    const std::string ours = Trimmed(GetStdString(documentValue));
    CFStringRef libraryValue = GlyphSealSupport::GetString(libraryFont, key);
    const std::string theirs = Trimmed(GetStdString(libraryValue));
    bool same = true;
    // The order of these tests matters: an absent library value must fail before the empty-text
    // test, which would otherwise let it pass.
    if (libraryValue == nullptr)
        same = false;
    else if (ours.empty() || theirs.empty())
        same = true;
    else if (numeric)
    {
        const UInt32 a = Low32Bits(ours);
        const UInt32 b = Low32Bits(theirs);
        // A zero on either side means the checksum is unknown and cannot contradict the other: 0
        // against 0x1234 passes, 0x1234 against 0x1235 does not.
        same = a == 0 || b == 0 || a == b;
        if (!same)
            OutputIndentedAndFormattedString(0, "0x%08x != 0x%08x", a, b);
    }
    else
        same = EqualIgnoringASCIICase(ours, theirs);
    if (!same)
        OutputIndentedAndFormattedString(0, "KeysHaveSameValueIfDefined found mismatch between '%s' and '%s'",
                                         ours.c_str(), theirs.c_str());
    return same;
}

bool KeyHasNonZeroValue(CFDictionaryRef record, CFStringRef key, bool numeric)
{
    CFStringRef value = GlyphSealSupport::GetString(record, key);
    if (value == nullptr || CFStringGetLength(value) == 0)
        return false;
    // With numeric set, "0" and text without a leading number both count as no value.
    return !numeric || Low32Bits(GetStdString(value)) != 0;
}

bool GlyphSealSupport::IsPerfectMatch(CFDictionaryRef documentFont, CFDictionaryRef libraryFont)
{
    if (libraryFont == nullptr)
        return false;
    // One entry can hold no more than the name, which is too little to identify a font.
    if (documentFont == nullptr || CFDictionaryGetCount(documentFont) < 2)
    {
        OutputIndentedAndFormattedString(
            0, "Source font (CFDictionaryRef 0x%08x) has %d element(s), so it must not have any GlyphSeal data.",
            static_cast<unsigned>(reinterpret_cast<uintptr_t>(documentFont)),
            documentFont != nullptr ? static_cast<int>(CFDictionaryGetCount(documentFont)) : 0);
        return false;
    }
    int definedKeys = 0;
    // The descriptive keys come before the checksums in the table, so a different family or
    // version rejects the font before an equal checksum can end the loop. Keys after that checksum
    // are not compared.
    for (const SIdentificationKey& entry : kIdentificationKeys)
    {
        bool defined = false;
        // Read through the stored address at each call. The checksum test below compares pointers,
        // so key has to be the constant itself and not an equal copy.
        const CFStringRef key = *entry.key;
        if (!KeysHaveSameValueIfDefined(documentFont, libraryFont, key, entry.numeric, &defined))
        {
            OutputIndentedAndFormattedString(0, "Found mismatch on '%s'", GetStdString(key).c_str());
            return false;
        }
        if (defined)
            ++definedKeys;
        // An equal non-zero checksum settles the identity.
        if ((key == kGM_GlyphSeal_1_2_Key || key == kGM_ChecksumKey) && KeyHasNonZeroValue(documentFont, key, true) &&
            KeyHasNonZeroValue(libraryFont, key, true))
            break;
    }
    // The minimum holds even after a checksum match. A document with name, version and an equal
    // checksum has 3 defined keys and passes; with name and checksum alone it has 2 and fails.
    if (definedKeys < kMinimumKeysForPerfectMatch)
    {
        OutputIndentedAndFormattedString(0, "source document lacks enough keys for a match.");
        return false;
    }
    OutputIndentedAndFormattedString(0, "Perfect match.");
    return true;
}

// Returns the full count, so that a caller can tell a single match from an ambiguous one.
// *outFirst is borrowed from candidates and is null when nothing matches.
CFIndex CountPerfectMatches(CFDictionaryRef documentFont, CFArrayRef candidates, CFDictionaryRef* outFirst)
{
    if (outFirst != nullptr)
        *outFirst = nullptr;
    CFIndex matches = 0;
    const CFIndex count = candidates != nullptr ? CFArrayGetCount(candidates) : 0;
    for (CFIndex i = 0; i < count; ++i)
    {
        auto candidate = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(candidates, i));
        if (candidate == nullptr || CFGetTypeID(candidate) != CFDictionaryGetTypeID() ||
            !GlyphSealSupport::IsPerfectMatch(documentFont, candidate))
            continue;
        // The increment has to run for each match, so it stands first in the condition, ahead of
        // the test of outFirst.
        if (matches++ == 0 && outFirst != nullptr)
            *outFirst = candidate;
    }
    return matches;
}

// The result is borrowed: it is returned without a retain and needs the array, or another owner,
// to keep it alive.
CFDictionaryRef GetFirstActiveMatchedFont(CFArrayRef candidates)
{
    const CFIndex count = candidates != nullptr ? CFArrayGetCount(candidates) : 0;
    for (CFIndex i = 0; i < count; ++i)
    {
        auto candidate = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(candidates, i));
        if (candidate != nullptr && CFGetTypeID(candidate) == CFDictionaryGetTypeID() &&
            GlyphSealSupport::KeyValueContains(candidate, kGM_IsActiveKey, CFSTR("1")))
            return candidate;
    }
    return nullptr;
}

// Orders two library fonts by which one agrees with the document on key: -1 for fontRef1, 1 for
// fontRef2. It gives 0 when both or neither agree, and when the document has no such value, so a
// caller can go on to another key.
int KeyValueStringMatch(CFDictionaryRef documentFont, CFDictionaryRef fontRef1, CFDictionaryRef fontRef2,
                        CFStringRef key)
{
    if (documentFont == nullptr || fontRef1 == nullptr || fontRef2 == nullptr || key == nullptr)
        return 0;
    CFStringRef wanted = GlyphSealSupport::GetString(documentFont, key);
    if (wanted == nullptr)
        return 0;
    const bool first = GlyphSealSupport::KeyValueIs(fontRef1, key, wanted);
    const bool second = GlyphSealSupport::KeyValueIs(fontRef2, key, wanted);
    return first == second ? 0 : (first ? -1 : 1);
}

bool GlyphSealSupport::IsXMPMatch(CFDictionaryRef documentFont, CFDictionaryRef libraryFont)
{
    if (documentFont == nullptr || libraryFont == nullptr || CFDictionaryGetCount(documentFont) < 2)
        return false;
    // The checks continue after a mismatch, so the trace shows each field that differs and not
    // just the first.
    bool match = true;
    if (!DoValuesExistAndMatch(documentFont, kGM_PostScriptNameKey, libraryFont, kGM_PostScriptNameKey))
    {
        OutputIndentedAndFormattedString(0, "Found mismatch on '%s'", "PostScriptName");
        match = false;
    }
    if (!DoValuesExistAndMatch(documentFont, kAdobeXMPFontData_FamilyKey, libraryFont, kGM_FamilyKey))
    {
        TraceXMPMismatch(GetStringValue(documentFont, kAdobeXMPFontData_FamilyKey),
                         GetStringValue(libraryFont, kGM_FamilyKey));
        match = false;
    }
    const std::string type = GetStringValue(documentFont, kAdobeXMPFontData_TypeKey);
    const std::string kind = GetStringValue(libraryFont, kGM_KindKey);
    if (!DoesXMPTypeMatchTressoryKind(type, kind))
    {
        TraceXMPMismatch(type, kind);
        match = false;
    }
    const std::string xmpVersion = GetStringValue(documentFont, kAdobeXMPFontData_VersionStringKey);
    const std::string version = GetStringValue(libraryFont, kGM_VersionKey);
    // Presence is tested before the search because an empty version would be found in any text.
    if (GetString(documentFont, kAdobeXMPFontData_VersionStringKey) == nullptr ||
        GetString(libraryFont, kGM_VersionKey) == nullptr ||
        !DoesFirstNumberInXMPVersionStringMatchTressoryVersion(xmpVersion, version))
    {
        TraceXMPMismatch(xmpVersion, version);
        match = false;
    }
    return match;
}

bool GlyphSealSupport::XMPFontFieldsInFontRefMatchATressoryFontFields(CFDictionaryRef documentFont,
                                                                      CFArrayRef candidates, CFDictionaryRef* outMatch)
{
    // Holds the latest match, which is handed out only when it was the sole one. Two fonts that
    // fit the XMP fields equally well give false and a null *outMatch, since nothing here can
    // choose between them.
    CFDictionaryRef found = nullptr;
    int matches = 0;
    const CFIndex count = candidates != nullptr ? CFArrayGetCount(candidates) : 0;
    for (CFIndex i = 0; i < count; ++i)
    {
        auto candidate = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(candidates, i));
        if (candidate != nullptr && CFGetTypeID(candidate) == CFDictionaryGetTypeID() &&
            IsXMPMatch(documentFont, candidate))
        {
            found = candidate;
            ++matches;
        }
    }
    const bool one = matches == 1;
    if (outMatch != nullptr)
        *outMatch = one ? found : nullptr;
    return one;
}
