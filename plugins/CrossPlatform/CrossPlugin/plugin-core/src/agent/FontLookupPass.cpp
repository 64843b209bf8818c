#include <optional>
#include <tuple>

#include "FontManagerInterface.h"

namespace
{
using TKey = std::tuple<bool, std::string, SInt32>;

struct SPassState
{
    int depth = 0;
    std::map<TKey, FontLookupPass::SAnswer> answers;
    std::optional<std::set<std::string>> postScriptNames;
    std::optional<bool> webFontsEnabled;
    // Each record held once, released at the pass's end.
    std::map<std::pair<UInt32, SInt32>, FontOrSetInfoRec> fontInfos;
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
    }
}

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
        if (result != 0 || fresh.fontInfo == nullptr)
        {
            *info = fresh;
            return result;
        }
        found = state.fontInfos.emplace(key, fresh).first;
    }
    *info = found->second;
    info->fontInfo = CFDictionaryCreateMutableCopy(nullptr, 0, found->second.fontInfo);
    return 0;
}

bool FontLookupPass::HoldsFontInfo(UInt32 fontID, SInt32 workgroupID)
{
    const SPassState& state = State();
    return state.depth > 0 && state.fontInfos.count(std::pair<UInt32, SInt32>(fontID, workgroupID)) > 0;
}
