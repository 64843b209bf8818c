/*
 * Plays the activation side of the preview code with font files already on disk. A request to the
 * bridge is settled by the font's id: it is granted at once with a token, left pending with a
 * record, or refused. A token then leads to a file path through activatedFontFile. For a pending
 * request a test can take the record from pendingRecords and hand it an end built by SuccessEnd or
 * FailureEnd. Reference counts follow along, so a test can check that activations were given back.
 */
#pragma once

// Shared by the preview tests: the real faces they draw with, a scripted
// bridge whose tokens stand for font files, and font items.

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "FontProxies.h"
#include "GMacOrchidraTaskProxy.h"
#include "IPreviewActivationBridge.h"
#include "PreviewActivationInfo.h"

namespace PreviewFonts
{
inline const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const char* const kLiberationSerif = "/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf";
inline const char* const kURWType1 = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";
inline const char* const kSymbols2 = "/usr/share/fonts/truetype/noto/NotoSansSymbols2-Regular.ttf";
inline const char* const kCJKCollection = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
// Picks one face out of the collection above by its PostScript name.
inline const char* const kCJKSimplifiedChinese = "NotoSansCJKsc-Regular";
}  // namespace PreviewFonts

inline std::shared_ptr<FontProxy> MakeFont(TUInt32 id, const std::string& postScriptName = "")
{
    auto font = std::make_shared<FontProxy>();
    font->setCoreAgentID(id);
    font->setCached(true);
    font->setPostScriptName(postScriptName);
    return font;
}

// A stop request that the task's front accepts.
class StoppableFront : public GTaskProxy
{
public:
    TUInt32 StopTask() override { return 0; }
};

// The bridge with the SDK's counting: each successful activation is one
// reference of this process on the face, each deactivation gives one back.
class FakePreviewBridge : public IPreviewActivationBridge, public std::enable_shared_from_this<FakePreviewBridge>
{
public:
    // Decides the answer of previewActivateFont: immediate gives 0 with a token, pending gives 6
    // with a record, and refused gives 7 with no record.
    enum EMode
    {
        kMode_Immediate,
        kMode_Pending,
        kMode_Refused
    };

    // These maps are keyed by the font's core agent id. An id left out of them is activated at
    // once, from DejaVu Sans, and can be neither cancelled nor stopped.
    std::map<TUInt32, EMode> modes;
    std::map<TUInt32, std::string> files;
    std::map<TUInt32, bool> cancellable;
    std::map<TUInt32, bool> stoppable;
    std::atomic<bool> webFonts{true};
    // Runs inside previewActivateFont for a pending record, before the
    // cache can attach itself (the race of an early end).
    std::function<void(const std::shared_ptr<PreviewActivationInfo>&)> onPending;

    int activations = 0;
    int quits = 0;
    std::vector<TUInt32> deactivated;
    // Holds the records strongly, so one stays alive at least until the test drops it or the same
    // id goes pending again.
    std::map<TUInt32, std::shared_ptr<PreviewActivationInfo>> pendingRecords;

    int References(TUInt32 id)
    {
        std::lock_guard<std::mutex> guard(mLock);
        return mReferences[id];
    }

    // The end of a pending task as the task proxy hands it over.
    GDictionaryPtr SuccessEnd(TUInt32 id)
    {
        // Making the end already takes a token and with it a reference, so build it once for each
        // task that succeeds.
        GDictionaryPtr end = GDictionary::Make();
        end->Set(PreviewActivationInfo::kStatusKey, GDictValue::String(PreviewActivationInfo::kStatusSuccess));
        GDictionaryPtr data = GDictionary::Make();
        data->Set(PreviewActivationInfo::kTokenKey, GDictValue::UInt64(NewToken(id)));
        end->Set(PreviewActivationInfo::kDataKey, GDictValue::Dictionary(data));
        return end;
    }
    static GDictionaryPtr FailureEnd(const std::string& status, std::optional<TUInt32> moduleError = {})
    {
        GDictionaryPtr end = GDictionary::Make();
        end->Set(PreviewActivationInfo::kStatusKey, GDictValue::String(status));
        if (moduleError)
            end->Set(PreviewActivationInfo::kModuleErrorKey, GDictValue::UInt32(*moduleError));
        return end;
    }

    TSInt32 previewActivateFont(const std::shared_ptr<FontProxy>& font,
                                std::shared_ptr<PreviewActivationInfo>& info) override
    {
        // Cleared first, so a refusal or a null font leaves the caller without an old record.
        info.reset();
        if (!font)
            return -50;
        // Refused requests count too; a null font does not.
        ++activations;
        const TUInt32 id = font->coreAgentID();
        const EMode mode = modes.count(id) != 0 ? modes[id] : kMode_Immediate;
        if (mode == kMode_Refused)
            return 7;
        // The record is handed a weak pointer, as the bridge itself holds pending records
        // strongly. weak_from_this gives a usable pointer only while a shared_ptr owns the bridge.
        info = PreviewActivationInfo::create(font, weak_from_this());
        if (mode == kMode_Immediate)
        {
            info->setActivationToken(NewToken(id));
            return 0;
        }
        auto proxy = boost::make_shared<GMacOrchidraTaskProxy>(std::weak_ptr<ITaskProxyDelegate>(info),
                                                               std::weak_ptr<IOperationHost>());
        if (stoppable[id])
        {
            mFronts.push_back(boost::make_shared<StoppableFront>());
            GTaskProxy::InsertBeforeProxy(mFronts.back(), proxy);
        }
        // The proxy is attached and the record stored before onPending runs, so the callback can
        // already end the task through them.
        info->setOrchidraTaskProxy(proxy);
        pendingRecords[id] = info;
        if (onPending)
            onPending(info);
        return 6;
    }
    TUInt32 previewDeactivateFont(const std::shared_ptr<FontProxy>& font, bool) override
    {
        if (!font)
            return 8;
        deactivated.push_back(font->coreAgentID());
        std::lock_guard<std::mutex> guard(mLock);
        // The count stops at zero, while the call is listed in deactivated either way.
        if (mReferences[font->coreAgentID()] > 0)
            --mReferences[font->coreAgentID()];
        return 0;
    }
    std::vector<bool> cancelPendingPreviewActivationForFonts(
        const std::vector<std::shared_ptr<FontProxy>>& fonts) override
    {
        std::vector<bool> answers;
        for (const auto& font : fonts)
            answers.push_back(font && cancellable[font->coreAgentID()]);
        return answers;
    }
    void fontPreviewProcessQuitting() override
    {
        ++quits;
        std::lock_guard<std::mutex> guard(mLock);
        // Only the counts go; tokens handed out earlier still lead to their files.
        mReferences.clear();
    }
    bool googleWebFontsEnabled() override { return webFonts; }
    TUInt32 activatedFontFile(TUInt64 token, std::string& path) override
    {
        std::lock_guard<std::mutex> guard(mLock);
        const auto found = mTokenFiles.find(token);
        if (found == mTokenFiles.end())
            return 1;
        path = found->second;
        return 0;
    }
    const void* notificationSender() const override { return this; }

private:
    // Takes mLock itself, and std::mutex is not recursive, so no caller may hold it. Tokens count
    // up from 1, so 0 is not handed out.
    TUInt64 NewToken(TUInt32 id)
    {
        std::lock_guard<std::mutex> guard(mLock);
        ++mReferences[id];
        const auto file = files.find(id);
        mTokenFiles[++mLastToken] = file != files.end() ? file->second : PreviewFonts::kDejaVuSans;
        return mLastToken;
    }

    // Guards the token counter, the token files and the reference counts, not the public fields.
    std::mutex mLock;
    TUInt64 mLastToken = 0;
    std::map<TUInt64, std::string> mTokenFiles;
    std::map<TUInt32, int> mReferences;
    std::vector<boost::shared_ptr<GTaskProxy>> mFronts;
};
