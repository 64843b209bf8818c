/*
 * Keeps the answers of font lookups while at least one FontLookupPass object is alive on the
 * current thread, so a repeated question in that span is served from memory. Creating and
 * destroying passes moves a per-thread depth, and the end of the outermost one drops everything
 * held. Some lookups take a reader to call on a miss; others leave the storing to Remember. Core
 * Foundation records that are kept belong to the store, and callers get copies they must release.
 */
#include <optional>
#include <tuple>

#include "FontManagerInterface.h"

namespace
{
using TKey = std::tuple<bool, std::string, SInt32>;

struct SNamedRecords
{
    SInt16 result = 0;
    bool excluded = false;
    // Null when the name found nothing.
    CFMutableArrayRef records = nullptr;
};

// Gives the caller its own array of its own records: callers sort the array
// and change the records they match. An answer the pass keeps is copied; one
// it does not keep is handed over as read.
void HandOver(const SNamedRecords& answer, bool* outExcluded, CFMutableArrayRef* outFonts, bool kept)
{
    // Only raised to true here and not cleared, so the caller sets the starting value.
    if (answer.excluded && outExcluded != nullptr)
        *outExcluded = true;
    // With no records the caller's array stays as it was; otherwise the new array replaces the old
    // one, which is released.
    if (answer.records == nullptr)
        return;
    CFMutableArrayRef given = answer.records;
    if (kept)
    {
        given = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
        for (CFIndex i = 0; i < CFArrayGetCount(answer.records); ++i)
        {
            CFMutableDictionaryRef record = CFDictionaryCreateMutableCopy(
                nullptr, 0, static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(answer.records, i)));
            CFArrayAppendValue(given, record);
            CFRelease(record);
        }
    }
    if (*outFonts != nullptr)
        CFRelease(*outFonts);
    *outFonts = given;
}

struct SPassState
{
    // Passes nest: with two alive the depth is 2, and the end of the inner one brings it to 1 and
    // clears nothing.
    int depth = 0;
    std::map<TKey, FontLookupPass::SAnswer> answers;
    // Unset means not read yet, which keeps an empty set apart from no answer.
    std::optional<std::set<std::string>> postScriptNames;
    std::optional<bool> webFontsEnabled;
    // Each record held once, released at the pass's end.
    std::map<std::pair<UInt32, SInt32>, FontOrSetInfoRec> fontInfos;
    std::map<std::tuple<int, std::string, SInt32>, SNamedRecords> namedRecords;
};

SPassState& State()
{
    thread_local SPassState sState;
    return sState;
}
}  // namespace

FontLookupPass::FontLookupPass()
{
    ++State().depth;
}

FontLookupPass::~FontLookupPass()
{
    SPassState& state = State();
    if (--state.depth == 0)
    {
        state.answers.clear();
        state.postScriptNames.reset();
        state.webFontsEnabled.reset();
        for (auto& [key, info] : state.fontInfos)
            if (info.fontInfo != nullptr)
                CFRelease(info.fontInfo);
        state.fontInfos.clear();
        for (auto& [key, answer] : state.namedRecords)
            if (answer.records != nullptr)
                CFRelease(answer.records);
        state.namedRecords.clear();
    }
}

// The pointer leads into the map, so it holds until the outermost pass ends; a later Remember for
// the same key overwrites what it shows.
const FontLookupPass::SAnswer* FontLookupPass::Find(bool family, const std::string& name, SInt32 workgroupID)
{
    SPassState& state = State();
    if (state.depth == 0)
        return nullptr;
    const auto found = state.answers.find(TKey(family, name, workgroupID));
    return found != state.answers.end() ? &found->second : nullptr;
}

void FontLookupPass::Remember(bool family, const std::string& name, SInt32 workgroupID, const SAnswer& answer)
{
    SPassState& state = State();
    if (state.depth > 0)
        state.answers[TKey(family, name, workgroupID)] = answer;
}

const std::set<std::string>* FontLookupPass::PostScriptNames(std::set<std::string> (*read)())
{
    SPassState& state = State();
    // Without a pass there is nowhere to keep the set, so read is not called and the caller must
    // handle null.
    if (state.depth == 0)
        return nullptr;
    if (!state.postScriptNames)
        state.postScriptNames = read();
    return &*state.postScriptNames;
}

bool FontLookupPass::WebFontsEnabled(const std::function<bool()>& read)
{
    SPassState& state = State();
    if (state.depth == 0)
        return read();
    if (!state.webFontsEnabled)
        state.webFontsEnabled = read();
    return *state.webFontsEnabled;
}

SInt32 FontLookupPass::FontInfo(UInt32 fontID, SInt32 workgroupID, FontOrSetInfoRec* info,
                                const std::function<SInt32(FontOrSetInfoRec*)>& read)
{
    SPassState& state = State();
    if (state.depth == 0 || info == nullptr)
        return read(info);
    const std::pair<UInt32, SInt32> key(fontID, workgroupID);
    auto found = state.fontInfos.find(key);
    if (found == state.fontInfos.end())
    {
        FontOrSetInfoRec fresh;
        const SInt32 result = read(&fresh);
        // Failures and records without a dictionary go to the caller as read and are not stored,
        // so the next call reads again.
        if (result != 0 || fresh.fontInfo == nullptr)
        {
            *info = fresh;
            return result;
        }
        found = state.fontInfos.emplace(key, fresh).first;
    }
    *info = found->second;
    // The caller owns this copy; adding or replacing keys in it leaves the stored dictionary
    // unchanged.
    info->fontInfo = CFDictionaryCreateMutableCopy(nullptr, 0, found->second.fontInfo);
    return 0;
}

bool FontLookupPass::HoldsFontInfo(UInt32 fontID, SInt32 workgroupID)
{
    const SPassState& state = State();
    return state.depth > 0 && state.fontInfos.count(std::pair<UInt32, SInt32>(fontID, workgroupID)) > 0;
}

SInt16 FontLookupPass::NamedRecords(TypeOfFontName kind, const std::string& name, SInt32 workgroupID,
                                    bool* outExcluded, CFMutableArrayRef* outFonts,
                                    const std::function<SInt16(bool*, CFMutableArrayRef*)>& read)
{
    SPassState& state = State();
    const std::tuple<int, std::string, SInt32> key(static_cast<int>(kind), name, workgroupID);
    auto found = state.namedRecords.find(key);
    if (found == state.namedRecords.end())
    {
        SNamedRecords fresh;
        fresh.result = read(&fresh.excluded, &fresh.records);
        // A failure is asked again, and outside a pass nothing is kept.
        const bool keep = state.depth > 0 && fresh.result == 0;
        HandOver(fresh, outExcluded, outFonts, keep);
        // The stored struct takes over the reference to the records, which the end of the
        // outermost pass releases. A result of 0 with null records is stored too, so a name that
        // found nothing is not read twice.
        if (keep)
            state.namedRecords.emplace(key, fresh);
        return fresh.result;
    }
    HandOver(found->second, outExcluded, outFonts, true);
    return found->second.result;
}
