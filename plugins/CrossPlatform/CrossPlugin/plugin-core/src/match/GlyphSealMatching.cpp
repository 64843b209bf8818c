/*
 * Finds the font library's records for a document's fonts, orders the candidates from best to
 * worst, and sorts document fonts into matched and problem lists. Look-ups go by name through
 * FontManagerInterface; each record that is kept gets its id and activation flags written in, and
 * the best-match order later reads those flags. GetGlyphSealData leaves the preferred candidate at
 * index 0, and its callers rely on that position. Records are Core Foundation dictionaries changed
 * in place, so the document's arrays must hold mutable ones. A dropped link shows up as
 * kErrorTressoryNotRunning, which ends the loops over fonts, while other errors concern a single
 * font.
 */
#include "GlyphSealMatching.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "CPFInterface.h"
#include "GlyphSealSupport.h"
#include "PlatformStringUtils.h"
#include "PluginTraceLog.h"

namespace
{
// Names are looked up in buffers of this size, as the library stores them.
constexpr std::size_t kFontNameBufferSize = 128;

// Yields the link only while it is connected, so one null test covers both a missing and a
// disconnected manager. Callers turn null into kErrorTressoryNotRunning.
FontManagerInterface* ConnectedLink()
{
    FontManagerInterface* link = FontManagerInterface::GetFontManager();
    return link != nullptr && link->IsFontManagerConnected() ? link : nullptr;
}

// The result is borrowed from the array and must not be released. An entry that is null or of
// another type gives nullptr, but the index itself must be in range because CFArrayGetValueAtIndex
// does not check it for the caller.
CFDictionaryRef DictionaryAt(CFArrayRef array, CFIndex i)
{
    CFTypeRef value = CFArrayGetValueAtIndex(array, i);
    return value != nullptr && CFGetTypeID(value) == CFDictionaryGetTypeID() ? static_cast<CFDictionaryRef>(value)
                                                                             : nullptr;
}

// The caller owns the string. Bytes that are not valid UTF-8 give null, so the result has to be
// tested before it is stored in a dictionary.
CFStringRef CreateString(const std::string& text)
{
    return CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(text.data()),
                                   static_cast<CFIndex>(text.size()), kCFStringEncodingUTF8, false);
}

// A value that cannot be stored is only traced; the record is still used without that key.
void SetDecimal(CFMutableDictionaryRef record, CFStringRef key, long value, const char* label)
{
    if (GlyphSealSupport::SetDecimalValue(record, key, value))
        PLUGIN_TRACE(0, "Added %s:  %d", label, static_cast<int>(value));
    else
        PLUGIN_TRACE(0, "Failed to add %s:  %d", label, static_cast<int>(value));
}

// Sorts a retained copy of the pointers and writes them back into the same array, so the caller's
// array reference stays valid.
void SortByBestMatch(CFMutableArrayRef fonts, CFDictionaryRef documentFont, const char* name)
{
    // The extra retains matter during the write-back, because setting a slot releases what it
    // held. Turning [A, B] into [B, A] first puts B in slot 0 and drops the array's hold on A; the
    // retain taken here keeps A alive until slot 1 receives it.
    const CFIndex count = CFArrayGetCount(fonts);
    PLUGIN_TRACE(0, "...Sorting a %d-element array of GlyphSeal data for '%s'.", static_cast<int>(count), name);
    std::vector<const void*> values;
    for (CFIndex i = 0; i < count; ++i)
        values.push_back(CFRetain(CFArrayGetValueAtIndex(fonts, i)));
    // Candidates the order cannot tell apart keep the library's order.
    std::stable_sort(values.begin(), values.end(),
                     [&](const void* a, const void* b)
                     {
                         // Only "less than" counts as true; equal and greater both give false, as
                         // a strict ordering for std::stable_sort expects. The document font
                         // travels as the untyped context pointer and is cast back in the
                         // callback.
                         return PickBestMatchCallBack(a, b,
                                                      const_cast<void*>(static_cast<const void*>(documentFont))) ==
                                kCFCompareLessThan;
                     });
    for (CFIndex i = 0; i < count; ++i)
    {
        // The array takes its own reference here, so the one taken for sorting can be dropped
        // straight after.
        CFArraySetValueAtIndex(fonts, i, values[static_cast<std::size_t>(i)]);
        CFRelease(values[static_cast<std::size_t>(i)]);
    }
}

// One lookup of the retry loop: -1 nothing found, 0 go on stripping, 1 stop.
int LookUpCandidate(const char* name, TypeOfFontName kind, bool* outExcluded, SInt32 workgroupID,
                    CFDictionaryRef documentFont, CFMutableArrayRef* outFonts, SInt16* result)
{
    // The look-up fills a local array, so the caller's array stays untouched unless something
    // usable is found.
    CFMutableArrayRef found = nullptr;
    *result = GetGlyphSealDataForFontName(name, kind, outExcluded, workgroupID, &found);
    if (*result != 0 || found == nullptr)
    {
        if (found != nullptr)
            CFRelease(found);
        return -1;
    }
    const CFIndex count = CFArrayGetCount(found);
    if (count == 0)
    {
        CFRelease(found);
        return 0;
    }
    // Sorting happens before the array is handed over, so a caller that stops on 1 already has the
    // preferred record at index 0.
    if (count > 1)
        SortByBestMatch(found, documentFont, name);
    // Ownership of found passes to the caller, and the array it replaces is released first to
    // avoid a leak.
    if (*outFonts != nullptr)
        CFRelease(*outFonts);
    *outFonts = found;
    return 1;
}

// Versions compared as texts with runs of digits by value ("10" above "9").
int CompareNumerically(const std::string& a, const std::string& b)
{
    // For "1.10" and "1.9" the runs "1" and "1" tie, the dots tie, and then "10" meets "9": two
    // digits beat one, so the result is 1. A plain text comparison would put "1.9" higher.
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size())
    {
        if (std::isdigit(static_cast<unsigned char>(a[i])) && std::isdigit(static_cast<unsigned char>(b[j])))
        {
            std::size_t ei = i;
            std::size_t ej = j;
            while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei])))
                ++ei;
            while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej])))
                ++ej;
            std::string da = a.substr(i, ei - i);
            std::string db = b.substr(j, ej - j);
            // Leading zeros are dropped so that "007" and "7" tie. For a run of zeros alone,
            // find_first_not_of returns npos, std::min cuts that to the length, and the run
            // becomes empty, which equals any other run of zeros.
            da.erase(0, std::min(da.find_first_not_of('0'), da.size()));
            db.erase(0, std::min(db.find_first_not_of('0'), db.size()));
            // Without leading zeros the longer run is the larger number, and runs of equal length
            // compare correctly as text. Nothing is converted to an integer, so a very long run
            // cannot overflow.
            if (da.size() != db.size())
                return da.size() < db.size() ? -1 : 1;
            if (da != db)
                return da < db ? -1 : 1;
            // Both positions jump past their whole runs, which may differ in length when one had
            // leading zeros.
            i = ei;
            j = ej;
            continue;
        }
        // Bytes are compared as unsigned, so those above 127 sort after ASCII whether or not char
        // is signed.
        if (a[i] != b[j])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
        ++i;
        ++j;
    }
    // One text is used up and all before it tied, so the one with something left is higher:
    // "1.2.1" is above "1.2".
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

// A number at the start of the text after blanks, or 0.
double VersionNumber(const std::string& text)
{
    // strtod stops at the first character that cannot belong to the number, so "1.5 beta" gives
    // 1.5. Text that starts with a word gives 0, which CompareVersions takes as no usable number.
    return std::strtod(text.c_str(), nullptr);
}

// Traces the reason and turns the choice into a sort result: "less than" puts the first record
// ahead. It cannot express a tie, so callers use it only once a rule has decided.
CFComparisonResult Decide(bool firstGoesFirst, const char* trace)
{
    PLUGIN_TRACE(0, "%s", trace);
    return firstGoesFirst ? kCFCompareLessThan : kCFCompareGreaterThan;
}

// A flag decides when one record says "1" and the other "0".
CFComparisonResult CompareFlag(CFDictionaryRef f1, CFDictionaryRef f2, CFStringRef key, const char* trace)
{
    // Both values are tested explicitly because a missing key is neither "1" nor "0". A record
    // without the flag therefore leaves the question open instead of losing to one that has it.
    const bool one1 = GlyphSealSupport::KeyValueIs(f1, key, CFSTR("1"));
    const bool one2 = GlyphSealSupport::KeyValueIs(f2, key, CFSTR("1"));
    const bool zero1 = GlyphSealSupport::KeyValueIs(f1, key, CFSTR("0"));
    const bool zero2 = GlyphSealSupport::KeyValueIs(f2, key, CFSTR("0"));
    if (one1 && zero2)
        return Decide(true, trace);
    if (one2 && zero1)
        return Decide(false, trace);
    return kCFCompareEqualTo;
}

// OpenType is matched as part of the kind text, the other kinds as the whole text. The choice
// compares the constant's pointer, so callers must pass kGM_Kind_OpenType itself and not an equal
// string.
bool IsKind(CFDictionaryRef record, CFStringRef kind)
{
    return kind == kGM_Kind_OpenType ? GlyphSealSupport::KeyValueContains(record, kGM_KindKey, kind)
                                     : GlyphSealSupport::KeyValueIs(record, kGM_KindKey, kind);
}

// Format: OpenType before Postscript or TrueType; then Postscript before
// TrueType.
CFComparisonResult CompareKinds(CFDictionaryRef f1, CFDictionaryRef f2)
{
    // Two records of the same kind, or a record whose kind is none of the three, pass all four
    // tests undecided and leave the choice to the later rules.
    const char* trace = "Choice based on kGM_KindKey.";
    const bool open1 = IsKind(f1, kGM_Kind_OpenType);
    const bool open2 = IsKind(f2, kGM_Kind_OpenType);
    const bool ps1 = IsKind(f1, kGM_Kind_Postscript);
    const bool ps2 = IsKind(f2, kGM_Kind_Postscript);
    const bool tt1 = IsKind(f1, kGM_Kind_TrueType);
    const bool tt2 = IsKind(f2, kGM_Kind_TrueType);
    if (open1 && (ps2 || tt2))
        return Decide(true, trace);
    if (open2 && (ps1 || tt1))
        return Decide(false, trace);
    if (ps1 && tt2)
        return Decide(true, trace);
    if (ps2 && tt1)
        return Decide(false, trace);
    return kCFCompareEqualTo;
}

// A record with a version goes ahead of one without, and otherwise the higher version goes first.
// Numbers are tried before texts.
CFComparisonResult CompareVersions(CFDictionaryRef f1, CFDictionaryRef f2)
{
    const char* trace = "Choice based on kGM_VersionKey.";
    const bool has1 = GlyphSealSupport::GetString(f1, kGM_VersionKey) != nullptr;
    const bool has2 = GlyphSealSupport::GetString(f2, kGM_VersionKey) != nullptr;
    if (has1 != has2)
        return Decide(has1, trace);
    if (!has1)
        return kCFCompareEqualTo;
    const std::string v1 = GlyphSealSupport::GetStringValue(f1, kGM_VersionKey);
    const std::string v2 = GlyphSealSupport::GetStringValue(f2, kGM_VersionKey);
    const double n1 = VersionNumber(v1);
    const double n2 = VersionNumber(v2);
    // When both texts start with a nonzero number, those numbers alone decide, and equal ones end
    // the comparison: "1.10" and "1.1" both read as 1.1 and tie here, without going on to the text
    // comparison.
    if (n1 != 0 && n2 != 0)
    {
        if (n1 != n2)
            return Decide(n1 > n2, trace);
        return kCFCompareEqualTo;
    }
    // Reached when at least one text has no leading number or reads as zero. "Version 10" and
    // "Version 9" both read as 0, and the digit runs then put "Version 10" first.
    const int texts = CompareNumerically(v1, v2);
    if (texts != 0)
        return Decide(texts > 0, trace);
    return kCFCompareEqualTo;
}

// Reads the activity flags that the look-up wrote into the records. An active record goes ahead of
// an inactive one; two inactive ones, or two active system fonts, are left to the later rules.
CFComparisonResult CompareActivity(CFDictionaryRef f1, CFDictionaryRef f2)
{
    const bool active1 = GlyphSealSupport::KeyValueIs(f1, kGM_IsActiveKey, CFSTR("1"));
    const bool active2 = GlyphSealSupport::KeyValueIs(f2, kGM_IsActiveKey, CFSTR("1"));
    if (active1 && active2)
    {
        PLUGIN_TRACE(0, "...Two active fonts - one must be a system font.");
        if (!GlyphSealSupport::KeyValueIs(f1, kGM_IsSystemKey, CFSTR("1")))
            return Decide(true, "...Choosing non-system fontRef1 since user has explicitly overridden system version.");
        if (!GlyphSealSupport::KeyValueIs(f2, kGM_IsSystemKey, CFSTR("1")))
            return Decide(false,
                          "...Choosing non-system fontRef2 since user has explicitly overridden system version.");
        return kCFCompareEqualTo;
    }
    if (active1)
        return Decide(true, "...Choosing fontRef1 because it's active and fontRef2 isn't.");
    if (active2)
        return Decide(false, "...Choosing fontRef2 because it's active and fontRef1 isn't.");
    return kCFCompareEqualTo;
}

// Asks the library for the current activation of both fonts, for pairs the stored flags could not
// separate. Both records need a nonzero database id, since the returned states are keyed by it.
CFComparisonResult CompareLibraryActivation(CFDictionaryRef f1, CFDictionaryRef f2)
{
    const long id1 = GlyphSealSupport::GetDecimalValue(f1, kGM_DatabaseIDKey);
    const long id2 = GlyphSealSupport::GetDecimalValue(f2, kGM_DatabaseIDKey);
    FontManagerInterface* link = FontManagerInterface::GetFontManager();
    if (id1 == 0 || id2 == 0 || link == nullptr)
        return kCFCompareEqualTo;
    const void* pair[] = {f1, f2};
    // The array holds its own references to the two records, so releasing it after the call leaves
    // f1 and f2 as they were.
    CFArrayRef fonts = CFArrayCreate(nullptr, pair, 2, &kCFTypeArrayCallBacks);
    const FontManagerInterface::TFontStates states = link->GetFontIsActivated(fonts);
    CFRelease(fonts);
    auto a = states.find(static_cast<unsigned long>(id1));
    auto b = states.find(static_cast<unsigned long>(id2));
    // A failed call gives no states and decides nothing.
    if (a == states.end() || b == states.end() || a->second == b->second)
        return kCFCompareEqualTo;
    return a->second ? kCFCompareLessThan : kCFCompareGreaterThan;
}

// A case-sensitive search within the foundry text, so longer names that contain the word count
// too.
bool HasAdobeFoundry(CFDictionaryRef record)
{
    return GlyphSealSupport::GetStringValue(record, kGM_FoundryKey).find("Adobe") != std::string::npos;
}
}  // namespace

// ---- the lookup ----

namespace
{
// Does the actual reading: counts the fonts of that name, fetches each one's info and GlyphSeal
// record, and collects the usable records. The result reports the count call, not the single
// fonts, so 0 can come with no array at all when no record was kept. Callers must allow for a null
// *outFonts on success.
SInt16 ReadGlyphSealDataForFontName(const char* name, TypeOfFontName kind, bool* outExcluded, SInt32 workgroupID,
                                    CFMutableArrayRef* outFonts)
{
    PLUGIN_TRACE(1, "Entering %s('%s', workgroupID=%d, ...)", "GetGlyphSealDataForFontName",
                 name != nullptr ? name : "NULL", static_cast<int>(workgroupID));
    // This value stands when an argument is null or there is no link, because nothing below then
    // overwrites it.
    SInt16 result = kGM_ParamError;
    FontManagerInterface* link = FontManagerInterface::GetFontManager();
    if (name != nullptr && outFonts != nullptr && link != nullptr)
    {
        SInt32 count = 0;
        // CountNamedFonts fills in the token, the calls for the single fonts pass it back, and
        // EndGetGlyphSealInfo receives it at the end. Every way out of the loop is a break or a
        // normal end, so that closing call is still reached.
        void* token = nullptr;
        result = static_cast<SInt16>(link->CountNamedFonts(name, kind, workgroupID, &count, &token));
        CFMutableArrayRef found = nullptr;
        // The link counts fonts from 1, so the index runs up to and including count.
        for (SInt32 index = 1; result == 0 && index <= count; ++index)
        {
            FontOrSetInfoRec info;
            const SInt32 infoResult = link->GetNamedFontInfo(name, kind, workgroupID, index, token, &info);
            // Losing the library ends the walk; any other failure skips just this font.
            if (infoResult == kErrorTressoryNotRunning)
                break;
            if (infoResult != 0 || info.fontInfo == nullptr)
            {
                if (info.fontInfo != nullptr)
                    CFRelease(info.fontInfo);
                continue;
            }
            CFMutableDictionaryRef record = nullptr;
            const SInt32 sealResult =
                link->CopyGlyphSealRecord(static_cast<UInt32>(info.fontID), info.fontInfo, &record);
            // The name is copied out before fontInfo is released, because the traces below still
            // need it.
            const std::string fontName = GlyphSealSupport::GetStringValue(info.fontInfo, kGM_PostScriptNameKey);
            CFRelease(info.fontInfo);
            if (sealResult != 0)
            {
                PLUGIN_TRACE(0, "...GetGlyphSealInfo returned %d for %s (databaseID %d).", static_cast<int>(sealResult),
                             fontName.c_str(), static_cast<int>(info.fontID));
                if (sealResult == kErrorTressoryNotRunning)
                    break;
                continue;
            }
            if (record == nullptr)
            {
                PLUGIN_TRACE(0,
                             "...GetGlyphSealInfo returned %d but no GlyphSeal info for %s "
                             "(databaseID %d).",
                             static_cast<int>(sealResult), fontName.c_str(), static_cast<int>(info.fontID));
                continue;
            }
            const long type = GlyphSealSupport::GetDecimalValue(record, kGM_WorkgroupTypeKey);
            // The flag is only ever set to true here and never cleared, so the caller must
            // initialise it. It lets a caller tell "nothing found" from "found but left out".
            if (link->IsRemoteWorkgroupTypeDisabled(static_cast<SInt32>(type)))
            {
                if (outExcluded != nullptr)
                    *outExcluded = true;
                PLUGIN_TRACE(0, "Excluding version with checksum %d because it's remote and we're running standalone.",
                             static_cast<int>(GlyphSealSupport::GetDecimalValue(record, kGM_GlyphSeal_1_2_Key)));
                CFRelease(record);
                continue;
            }
            // State 3 is stored as temporary and active, state 2 as active only, and any other
            // state as neither. For state 3 the record thus gets kGM_IsTempKey 1, kGM_IsActiveKey
            // 1 and kGM_ActivationStateKey 3. CompareActivity and the temp-flag rule depend on
            // these keys.
            const SInt16 state = info.activationState;
            SetDecimal(record, kGM_DatabaseIDKey, info.fontID, "kGM_DatabaseIDKey");
            SetDecimal(record, kGM_IsTempKey, state == 3 ? 1 : 0, "kGM_IsTempKey");
            SetDecimal(record, kGM_IsActiveKey, state == 2 || state == 3 ? 1 : 0, "kGM_IsActiveKey");
            SetDecimal(record, kGM_ActivationStateKey, state, "kGM_ActivationStateKey");
            // The array is made with the first kept record, so "no match" is reported as no array
            // and not as an empty one.
            if (found == nullptr)
                found = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
            // Appending retains the record, so this function's own reference is given up right
            // after.
            CFArrayAppendValue(found, record);
            CFRelease(record);
        }
        // The caller's earlier array is replaced only when there are new records; otherwise it
        // stays in place.
        if (found != nullptr)
        {
            if (*outFonts != nullptr)
                CFRelease(*outFonts);
            *outFonts = found;
        }
        (void)link->EndGetGlyphSealInfo(token);
    }
    PLUGIN_TRACE(-1, "%s() returning %d", "GetGlyphSealDataForFontName", static_cast<int>(result));
    return result;
}
}  // namespace

// The entry point for look-ups by name. Null arguments go straight to the reader, which answers
// kGM_ParamError, so NamedRecords is called only with a real name and a real out-pointer.
SInt16 GetGlyphSealDataForFontName(const char* name, TypeOfFontName kind, bool* outExcluded, SInt32 workgroupID,
                                   CFMutableArrayRef* outFonts)
{
    if (name == nullptr || outFonts == nullptr)
        return ReadGlyphSealDataForFontName(name, kind, outExcluded, workgroupID, outFonts);
    // The read is passed as a callback with its own pointers for the flag and the array. It
    // captures name by reference, so it must not be run after this call returns.
    return FontLookupPass::NamedRecords(kind, name, workgroupID, outExcluded, outFonts,
                                        [&](bool* excluded, CFMutableArrayRef* fonts)
                                        { return ReadGlyphSealDataForFontName(name, kind, excluded, workgroupID, fonts); });
}

// Looks a document font up by its exact name first, then by shortened forms of it until something
// is found. The status is that of the last look-up made, so it can be 0 with no candidates, and
// the array has to be checked as well.
SInt16 GetGlyphSealData(CFDictionaryRef documentFont, TypeOfFontName kind, bool* outExcluded, SInt32 workgroupID,
                        CFMutableArrayRef* outFonts)
{
    PLUGIN_TRACE(1, "Entering GetGlyphSealData()");
    SInt16 result = kGM_ParamError;
    CFStringRef name = GlyphSealSupport::GetString(
        documentFont, kind == kTypeOfFontName_FamilyName ? kGM_FamilyKey : kGM_PostScriptNameKey);
    // Treats a missing array as zero matches, since the look-up leaves the pointer null when
    // nothing was kept.
    auto countOf = [&] { return outFonts != nullptr && *outFonts != nullptr ? CFArrayGetCount(*outFonts) : 0; };
    if (name != nullptr && outFonts != nullptr)
    {
        char buffer[kFontNameBufferSize] = {};
        // The buffer must also hold the terminator, so a name of more than 127 UTF-8 bytes fails
        // here and gets no exact look-up.
        if (!CFStringGetCString(name, buffer, sizeof buffer, kCFStringEncodingUTF8))
            result = -1;
        else
        {
            result = GetGlyphSealDataForFontName(buffer, kind, outExcluded, workgroupID, outFonts);
            // The look-up returns the library's order; this sort is what puts the preferred record
            // at index 0 for the callers.
            if (result == 0 && countOf() > 1)
                SortByBestMatch(*outFonts, documentFont, buffer);
        }
        if (countOf() == 0)
        {
            char stripped[kFontNameBufferSize] = {};
            std::memcpy(stripped, buffer, sizeof stripped);
            // The same buffer is input and output, so each round carries on from the shorter name
            // the last one left. The loop ends when nothing more can be taken off or when a
            // candidate is found.
            while (GlyphSealSupport::PSNameMightHaveCruftAppended(stripped, sizeof stripped, stripped))
            {
                // Each shortened name is tried as a PostScript name, then as a family name, then
                // as a family name with spaces. An outcome of -1 moves on to the next reading, 0
                // goes directly to a shorter name, and 1 ends the search.
                int outcome = LookUpCandidate(stripped, kTypeOfFontName_PostScriptName, outExcluded, workgroupID,
                                              documentFont, outFonts, &result);
                if (outcome == 0)
                    continue;
                if (outcome == 1)
                    break;
                outcome = LookUpCandidate(stripped, kTypeOfFontName_FamilyName, outExcluded, workgroupID, documentFont,
                                          outFonts, &result);
                if (outcome == 0)
                    continue;
                if (outcome == 1)
                    break;
                // PostScript names cannot contain spaces but family names can, so "Sample-Sans" is
                // also tried as "Sample Sans".
                std::string spaced(stripped);
                std::replace(spaced.begin(), spaced.end(), '-', ' ');
                if (LookUpCandidate(spaced.c_str(), kTypeOfFontName_FamilyName, outExcluded, workgroupID, documentFont,
                                    outFonts, &result) == 1)
                    break;
            }
        }
    }
    PLUGIN_TRACE(-1, "Exiting GetGlyphSealData with data for %d match(es).", static_cast<int>(countOf()));
    return result;
}

// ---- the best-match order ----

CFComparisonResult PickBestMatchCallBack(const void* fontRef1, const void* fontRef2, void* context)
{
    // Rules run from strongest to weakest, and each is asked only while the earlier ones tie:
    // activity, the document's kind and foundry, general format, foundry, version, and last the
    // temp and vault flags. Changing their order changes which font a document gets.
    auto f1 = static_cast<CFDictionaryRef>(fontRef1);
    auto f2 = static_cast<CFDictionaryRef>(fontRef2);
    auto documentFont = static_cast<CFDictionaryRef>(context);
    if (f1 == nullptr || f2 == nullptr)
        return kCFCompareEqualTo;
    CFComparisonResult order = CompareActivity(f1, f2);
    if (order == kCFCompareEqualTo)
        order = CompareLibraryActivation(f1, f2);
    // The document's own kind and foundry come before the general preferences; otherwise
    // CompareKinds would put OpenType first whatever the document used. Without a document font
    // both rules are skipped.
    if (order == kCFCompareEqualTo && documentFont != nullptr)
    {
        // A negative answer favours the first record, a positive one the second, and 0 leaves the
        // pair undecided.
        const int kind = KeyValueStringMatch(documentFont, f1, f2, kGM_KindKey);
        if (kind != 0)
            order = Decide(kind < 0, "Choosing a same-named font with the same type according to GlyphSeal.");
    }
    if (order == kCFCompareEqualTo && documentFont != nullptr)
    {
        const int foundry = KeyValueStringMatch(documentFont, f1, f2, kGM_FoundryKey);
        if (foundry != 0)
            order = Decide(foundry < 0, "Choice based on kGM_FoundryKey.");
    }
    if (order == kCFCompareEqualTo)
        order = CompareKinds(f1, f2);
    // Applies only when exactly one of the two has this foundry; if both or neither do, it says
    // nothing.
    if (order == kCFCompareEqualTo && HasAdobeFoundry(f1) != HasAdobeFoundry(f2))
        order = Decide(HasAdobeFoundry(f1), "Choice based on kGM_FoundryKey.");
    if (order == kCFCompareEqualTo)
        order = CompareVersions(f1, f2);
    // For both this flag and the next one, the record that carries "1" goes first.
    if (order == kCFCompareEqualTo)
        order = CompareFlag(f1, f2, kGM_IsTempKey, "Choice based on kGM_IsTempKey.");
    if (order == kCFCompareEqualTo)
        order = CompareFlag(f1, f2, kGM_IsVaultKey, "Choice based on kGM_IsVaultKey.");
    return order;
}

// ---- categorisation ----

SInt16 CategorizeOneFont(CFMutableDictionaryRef documentFont, bool /*useGlyphSeal*/, bool pickBestMatch,
                         SInt32 workgroupID, CFMutableArrayRef* matchedFonts, CFMutableArrayRef* problemFonts)
{
    // Puts the font into the matched list, into the problem list, or into neither when the look-up
    // fails or an unmatched font turns out to be active.
    FontManagerInterface* link = ConnectedLink();
    if (link == nullptr)
        return kErrorTressoryNotRunning;
    // The lists are appended to and never created here, so both must exist before the call.
    if (matchedFonts == nullptr || *matchedFonts == nullptr || problemFonts == nullptr || *problemFonts == nullptr)
        return kGM_ParamError;
    CFMutableArrayRef candidates = nullptr;
    const SInt16 lookup =
        GetGlyphSealData(documentFont, kTypeOfFontName_PostScriptName, nullptr, workgroupID, &candidates);
    if (lookup != 0)
    {
        if (candidates != nullptr)
            CFRelease(candidates);
        return lookup;
    }
    // A successful look-up can leave no array, and the steps below need one to count and filter.
    if (candidates == nullptr)
        candidates = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    (void)link->RemoveRemoteFonts(candidates);
    // Counted after RemoveRemoteFonts, so the tests below see only the candidates that call left
    // in.
    const CFIndex n = CFArrayGetCount(candidates);
    const bool bareName = GlyphSealSupport::IsPostScriptNameOnly(documentFont);
    // Stores the library record in the document font before listing it, so that whoever reads the
    // matched list finds the chosen record under kGM_MatchedFontKey.
    auto match = [&](CFTypeRef libraryFont)
    {
        CFDictionarySetValue(documentFont, kGM_MatchedFontKey, libraryFont);
        CFArrayAppendValue(*matchedFonts, documentFont);
    };
    // The tests run from the surest answer to the weakest: a perfect match, then a lone candidate
    // for a font known only by name, then best guesses if allowed. With two candidates, no perfect
    // match, pickBestMatch false and more than a bare name, the font becomes a problem with both
    // offered as replacements.
    CFDictionaryRef perfect = nullptr;
    if (CountPerfectMatches(documentFont, candidates, &perfect) > 0)
        match(perfect);
    else if (n == 1 && bareName)
        match(CFArrayGetValueAtIndex(candidates, 0));
    else if (n == 0)
    {
        // No candidate normally means a missing font, but one that is already active can be used
        // as it is and is only traced.
        const std::string name = GlyphSealSupport::GetStringValue(documentFont, kGM_PostScriptNameKey);
        if (FontManagerInterface::IsFontActive(name))
            PLUGIN_TRACE(0,
                         "Font '%s' would be reported as missing, but appears to be active.  "
                         "Must be of a type Tressory does not support.",
                         name.c_str());
        else
            CFArrayAppendValue(*problemFonts, documentFont);
    }
    else if (pickBestMatch)
        match(CFArrayGetValueAtIndex(candidates, 0));
    else if (CFDictionaryRef active = bareName ? GetFirstActiveMatchedFont(candidates) : nullptr)
        match(active);
    else
    {
        (void)link->AddWorkgroupNamesToFonts(candidates);
        // The dictionary retains the array, so the candidates outlive the release below.
        CFDictionarySetValue(documentFont, kGM_PossibleReplacementsKey, candidates);
        CFArrayAppendValue(*problemFonts, documentFont);
    }
    CFRelease(candidates);
    return 0;
}

// Runs CategorizeOneFont over the document's fonts, with a progress display if a binding is given.
// Only a lost link stops the loop. The returned status is that of the last font categorised, and 0
// when there was none.
SInt16 GlyphSealSupport::ProcessDocumentFontsForAutoActivation(CFArrayRef allDocumentFonts,
                                                               CFMutableArrayRef* matchedFonts,
                                                               CFMutableArrayRef* problemFonts, bool useGlyphSeal,
                                                               bool pickBestMatch, SInt32 workgroupID,
                                                               CPFInterface* binding)
{
    FontManagerInterface* link = ConnectedLink();
    if (link == nullptr)
        return kErrorTressoryNotRunning;
    if (allDocumentFonts == nullptr || matchedFonts == nullptr || *matchedFonts == nullptr || problemFonts == nullptr ||
        *problemFonts == nullptr)
        return kGM_ParamError;
    // The document's names repeat across its fonts' records; each font's
    // name is looked up first, all of them in one call.
    const FontLookupPass pass;
    SInt16 status = 0;
    const CFIndex count = CFArrayGetCount(allDocumentFonts);
    std::vector<std::string> names;
    for (CFIndex i = 0; i < count; ++i)
    {
        const std::string name = GetStringValue(DictionaryAt(allDocumentFonts, i), kGM_PostScriptNameKey);
        if (!name.empty())
            names.push_back(name);
    }
    link->LookUpNamesTogether(names, kTypeOfFontName_PostScriptName, workgroupID);
    // Progress exists only together with a binding, so the later tests on progress also cover the
    // uses of binding.
    FontProgressProperties* progress = nullptr;
    if (binding != nullptr)
    {
        CFStringRef title = binding->LocalizedString(CFSTR("FontLookupWindowTitle"));
        CFStringRef header = binding->LocalizedString(CFSTR("FontLookupHeaderFormat"));
        progress = new FontProgressProperties(static_cast<int32_t>(count), title, header);
        // The localized strings are released here once the progress object has been built from
        // them; either may be null, which CFRelease does not accept.
        if (title != nullptr)
            CFRelease(title);
        if (header != nullptr)
            CFRelease(header);
        binding->ShowProgress(progress->GetDictionaryRef());
    }
    for (CFIndex i = 0; i < count; ++i)
    {
        // The array is declared constant, but its records are not: CategorizeOneFont writes the
        // match or the replacements into them.
        auto record = const_cast<CFMutableDictionaryRef>(DictionaryAt(allDocumentFonts, i));
        CFStringRef name = GetString(record, kGM_PostScriptNameKey);
        if (name == nullptr)
        {
            PLUGIN_TRACE(0,
                         "...Could not get fontName from entry %d in "
                         "ProcessDocumentFontsForAutoActivation's allDocumentFonts array.",
                         static_cast<int>(i));
            // A font without a PostScript name ends up in neither list.
            continue;
        }
        if (progress != nullptr)
        {
            progress->SetCurrentPostscriptName(name);
            // Shows the fonts finished before this one, so ten fonts run from 0 to 9.
            progress->SetCurrentProgress(static_cast<int32_t>(i));
            binding->UpdateProgress(progress->GetDictionaryRef());
        }
        status = CategorizeOneFont(record, useGlyphSeal, pickBestMatch, workgroupID, matchedFonts, problemFonts);
        if (status == kErrorTressoryNotRunning)
            break;
    }
    if (progress != nullptr)
    {
        // Also reached after an early break, so the display does not stay open when the link is
        // lost.
        binding->HideProgress();
        delete progress;
    }
    PLUGIN_TRACE(0,
                 "Exiting ProcessDocumentFontsForAutoActivation with %d matchedFonts and %d "
                 "problemFonts.",
                 static_cast<int>(CFArrayGetCount(*matchedFonts)), static_cast<int>(CFArrayGetCount(*problemFonts)));
    return status;
}

// ---- ids ----

CFMutableArrayRef CreateFontInfoArrayFromVectorOfIDs(CFStringRef key, CFStringRef value, SInt32 workgroupID,
                                                     const FontManagerInterface::TFontIDs& ids)
{
    // The caller owns the returned array. It holds one record per id, in the order of ids, unless
    // a record could not be created.
    CFMutableArrayRef infos = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    FontManagerInterface* link = FontManagerInterface::GetFontManager();
    for (unsigned long id : ids)
    {
        CFMutableDictionaryRef info = GlyphSealSupport::CreateGlyphSealDictionary(nullptr);
        if (info == nullptr)
            continue;
        // Ids found by PostScript name share that name, so it is stored directly. Ids found by
        // family each have their own name, which is asked for by id. The key is compared by
        // pointer, so it must be the constant itself.
        if (key == kGM_PostScriptNameKey)
            CFDictionarySetValue(info, kGM_PostScriptNameKey, value);
        else if (link != nullptr)
        {
            std::string name;
            // If the name cannot be had, the record is still returned, with its ids but without a
            // name.
            if (link->GetPostscriptNameByID(name, workgroupID, static_cast<UInt32>(id)) == 0 && !name.empty())
                if (CFStringRef text = CreateString(name))
                {
                    CFDictionarySetValue(info, kGM_PostScriptNameKey, text);
                    CFRelease(text);
                }
        }
        (void)GlyphSealSupport::SetDecimalValue(info, kGM_DatabaseIDKey, static_cast<long>(id));
        (void)GlyphSealSupport::SetDecimalValue(info, kGM_WorkgroupIDKey, workgroupID);
        // The match is a copy taken before kGM_MatchedFontKey is set. Storing info in itself would
        // make it retain itself, and it would never be freed.
        CFMutableDictionaryRef matched = CFDictionaryCreateMutableCopy(nullptr, 0, info);
        CFDictionarySetValue(info, kGM_MatchedFontKey, matched);
        CFRelease(matched);
        CFArrayAppendValue(infos, info);
        CFRelease(info);
    }
    return infos;
}

// Collects records for the library ids of each document font, by PostScript name and, failing
// that, by family. Once the arguments pass, *outFontInfo is a new array the caller owns, empty if
// nothing matched. Two document fonts that lead to the same id give two entries.
SInt16 GlyphSealSupport::FindIDsForBestMatches(CFArrayRef documentFonts, CFMutableArrayRef* outFontInfo,
                                               SInt32 workgroupID)
{
    FontManagerInterface* link = ConnectedLink();
    if (link == nullptr)
        return kErrorTressoryNotRunning;
    if (documentFonts == nullptr || outFontInfo == nullptr)
        return kGM_ParamError;
    *outFontInfo = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    for (CFIndex i = 0; i < CFArrayGetCount(documentFonts); ++i)
    {
        CFDictionaryRef record = DictionaryAt(documentFonts, i);
        CFStringRef key = kGM_PostScriptNameKey;
        CFStringRef value = GetString(record, kGM_PostScriptNameKey);
        FontManagerInterface::TFontIDs ids;
        if (value == nullptr || link->FontIDsForPostScriptName(GetStdString(value).c_str(), workgroupID, ids) != 0 ||
            ids.empty())
        {
            // Drops whatever the failed look-up may have left, so ids from two different searches
            // cannot mix.
            ids.clear();
            // Key and value change together, because CreateFontInfoArrayFromVectorOfIDs uses the
            // key to tell whether the value is the PostScript name.
            key = kGM_FamilyKey;
            value = GetString(record, kGM_FamilyKey);
            if (value == nullptr || link->FontIDsForFamilyName(GetStdString(value).c_str(), workgroupID, ids) != 0)
                ids.clear();
        }
        if (ids.empty())
            continue;
        CFMutableArrayRef infos = CreateFontInfoArrayFromVectorOfIDs(key, value, workgroupID, ids);
        // The result array retains each record, so the temporary array can be released afterwards.
        for (CFIndex k = 0; k < CFArrayGetCount(infos); ++k)
            CFArrayAppendValue(*outFontInfo, CFArrayGetValueAtIndex(infos, k));
        CFRelease(infos);
    }
    return 0;
}

// ---- the library's data for a document's fonts ----

SInt16 GetGlyphSealDataForBestMatch(CFDictionaryRef documentFont, SInt32 workgroupID, CFMutableDictionaryRef* outRecord)
{
    // Cleared before any check, so on every return the caller finds either null or a record it
    // owns.
    if (outRecord != nullptr)
        *outRecord = nullptr;
    if (documentFont == nullptr || outRecord == nullptr || FontManagerInterface::GetFontManager() == nullptr)
        return kGM_ParamError;
    CFMutableArrayRef candidates = nullptr;
    const SInt16 status =
        GetGlyphSealData(documentFont, kTypeOfFontName_PostScriptName, nullptr, workgroupID, &candidates);
    if (candidates != nullptr)
    {
        // GetGlyphSealData has already sorted the candidates, so index 0 is the preferred one. The
        // caller gets a mutable copy and can add or remove keys without changing the record that
        // was looked up.
        if (CFArrayGetCount(candidates) > 0)
            if (CFDictionaryRef best = DictionaryAt(candidates, 0))
                *outRecord = CFDictionaryCreateMutableCopy(nullptr, 0, best);
        CFRelease(candidates);
    }
    return status;
}

// Merges the library's data into the document's font array in place, then optionally drops
// inactive fonts and keys not wanted in the slug. The filter must follow the merge, because the
// database ids it needs come from the library records.
SInt16 GlyphSealSupport::AppendGlyphSealDataToFonts(CFMutableArrayRef fonts, SInt32 workgroupID,
                                                    bool excludeInactiveFonts, bool bGetAllFontInfo,
                                                    bool familyFallback)
{
    FontManagerInterface* link = ConnectedLink();
    if (link == nullptr)
        return kErrorTressoryNotRunning;
    if (fonts == nullptr)
        return kGM_ParamError;
    PLUGIN_TRACE(0, "Entering GlyphSealSupport::AppendGlyphSealDataToFonts");
    PLUGIN_TRACE(0,
                 "GlyphSealSupport::AppendGlyphSealDataToFonts(fontCount=%d, ..., "
                 "excludeInactiveFonts=%d, bGetAllFontInfo=%d, inWorkgroupID=%d)",
                 static_cast<int>(CFArrayGetCount(fonts)), excludeInactiveFonts, bGetAllFontInfo,
                 static_cast<int>(workgroupID));
    SInt16 status = 0;
    // Going backwards means that removing entry i shifts only entries already handled, so none is
    // skipped.
    for (CFIndex i = CFArrayGetCount(fonts) - 1; i >= 0; --i)
    {
        auto record = const_cast<CFMutableDictionaryRef>(DictionaryAt(fonts, i));
        if (record == nullptr)
            continue;
        // The array may let go of this record below; the extra reference keeps it and the strings
        // read from it valid until the end of the round.
        CFRetain(record);
        CFMutableDictionaryRef best = nullptr;
        status = GetGlyphSealDataForBestMatch(record, workgroupID, &best);
        if (best != nullptr)
        {
            // The names differ when the match came from a shortened name. The document's entry is
            // then removed before the merge, so the library's record takes its place instead of
            // standing beside it.
            CFStringRef bestName = GetString(best, kGM_PostScriptNameKey);
            CFStringRef name = GetString(record, kGM_PostScriptNameKey);
            if (bestName == nullptr || name == nullptr || !CFEqual(bestName, name))
                CFArrayRemoveValueAtIndex(fonts, i);
            (void)MergeGlyphsealDictionaryIntoArray(&fonts, &best);
        }
        else if (familyFallback && excludeInactiveFonts)
        {
            // The family is taken from the part before the first hyphen: "Sample-BoldItalic" gives
            // "Sample". Without a hyphen find returns npos, and substr then keeps the whole name.
            // The derived family is written into the document's record.
            if (GetString(record, kGM_FamilyKey) == nullptr)
            {
                const std::string name = GetStringValue(record, kGM_PostScriptNameKey);
                if (CFStringRef family = CreateString(name.substr(0, name.find('-'))))
                {
                    CFDictionarySetValue(record, kGM_FamilyKey, family);
                    CFRelease(family);
                }
            }
            // This brings in the whole family, active or not. It runs only together with
            // excludeInactiveFonts, so the pass below removes the members that are not active.
            CFMutableArrayRef members = nullptr;
            status = GetGlyphSealData(record, kTypeOfFontName_FamilyName, nullptr, workgroupID, &members);
            MergeFontsIntoFontsArray(&members, fonts);
        }
        // Released before the test for a lost link, so the early break does not leak the record.
        CFRelease(record);
        if (status == kErrorTressoryNotRunning)
            break;
    }
    if (excludeInactiveFonts)
    {
        // One call fetches the states of all fonts. An id absent from the answer counts as
        // inactive.
        const FontManagerInterface::TFontStates states = link->GetFontIsActivated(fonts);
        for (CFIndex i = CFArrayGetCount(fonts) - 1; i >= 0; --i)
        {
            CFDictionaryRef record = DictionaryAt(fonts, i);
            const long id = GetDecimalValue(record, kGM_DatabaseIDKey);
            auto state = states.find(static_cast<unsigned long>(id));
            // A font stays only if it has a database id and the library reports it active. The key
            // is tested separately, since a record without one cannot be told from its numeric
            // value alone.
            if (GetString(record, kGM_DatabaseIDKey) != nullptr && state != states.end() && state->second)
                continue;
            // Traced before the removal, because the array may hold the last reference to the
            // record.
            PLUGIN_TRACE(0, "Removing inactive '%s' from fonts.",
                         GetStringValue(record, kGM_PostScriptNameKey).c_str());
            CFArrayRemoveValueAtIndex(fonts, i);
        }
    }
    // Comes after the activation filter, which still reads kGM_DatabaseIDKey from the records.
    if (!bGetAllFontInfo)
        (void)RemoveUnsluggableGlyphSealKeys(fonts);
    PLUGIN_TRACE(0, "GlyphSealSupport::AppendGlyphSealDataToFonts returning %d", static_cast<int>(status));
    return status;
}

// ---- post-processing for the slug ----

bool GlyphSealSupport::PostProcessSingleFontForSlug(CFMutableDictionaryRef record)
{
    if (record == nullptr || FontManagerInterface::GetFontManager() == nullptr)
        return false;
    // The results are joined with |= so that all three steps run; with || the first change would
    // skip the rest. The return value says whether any step altered the record.
    bool changed = MapBrenmoravelFontTypeToTressoryFontType(record, kMapEverything);
    changed |= MapBrenmoravelFoundryNameToTressoryFoundryName(record);
    changed |= FixGlyphSealChecksumsIfNeeded(record);
    return changed;
}

// Changes the records inside the array in place. A null array counts as empty, and entries that
// are not dictionaries are passed over.
void GlyphSealSupport::PostProcessGlyphSealSlug(CFArrayRef records)
{
    const CFIndex count = records != nullptr ? CFArrayGetCount(records) : 0;
    for (CFIndex i = 0; i < count; ++i)
    {
        auto record = const_cast<CFMutableDictionaryRef>(DictionaryAt(records, i));
        if (record != nullptr && PostProcessSingleFontForSlug(record))
            PLUGIN_TRACE(0, "Entry %d modified by PostProcessSingleFontForSlug()", static_cast<int>(i));
    }
}
