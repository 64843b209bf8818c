#pragma once

// PreviewActivationInfo: the preview activation cache's record of one font
// activated for drawing: the token the SDK handed out, the drawable font
// last built from it, the references and holds the cache counts, a
// generation number ordering records by last use, and, while the agent still
// works on the activation, the delegate of its task.
//
// Threads: the task's end arrives on the AsyncBackgroundThread
// (taskFinishedAsync); the record takes the token there and hands the
// outcome to the cache on the main thread without waiting. Everything else
// runs on the main thread. The link to the cache is an atomic weak pointer
// (set on the main thread, read on the background thread). The bridge makes
// a pending record before the cache can attach itself, so an end that finds
// no cache yet is kept under asyncLock and replayed when setManager attaches
// one; a record that is closed down or destroyed handles nothing more.
// Reference counts change under their own lock; the font under another, as
// the background thread builds one for the item's covered character set.

#include <atomic>
#include <memory>
#include <mutex>

#include <boost/shared_ptr.hpp>

#include "DrawableFont.h"
#include "GDictionary.h"
#include "IPreviewActivationInfo.h"

class FontProxy;
class GMacOrchidraTaskProxy;
class IPreviewActivationBridge;
class PreviewActivationManager;

class PreviewActivationInfo : public IPreviewActivationInfo, public std::enable_shared_from_this<PreviewActivationInfo>
{
public:
    typedef std::shared_ptr<PreviewActivationInfo> TPtr;

    // Result keys of the task's dictionary and the status texts read.
    static const char* const kStatusKey;       // "errorCodeStrKey"
    static const char* const kDataKey;         // "errorCodeDataDictKey"
    static const char* const kModuleErrorKey;  // "errorCodeTModuleErrorCodeKey"
    static const char* const kTokenKey;        // "activationToken"
    static const char* const kStatusSuccess;   // "success.ok"
    static const char* const kStatusStopped;   // "fault.taskStopped"
    // The size the record builds its font at when none is asked for.
    static constexpr float kDefaultPointSize = 32;
    // The size of the font whose coverage fills the item's character set.
    static constexpr float kCoveragePointSize = 24;

    // 1 first; wraps at 2^32.
    static TUInt32 getNextGenerationNumber();

    static TPtr create(const std::shared_ptr<FontProxy>& font, const std::weak_ptr<IPreviewActivationBridge>& bridge,
                       const std::shared_ptr<PreviewActivationManager>& manager = {});
    ~PreviewActivationInfo() override;

    void prepareToBeDeallocated();

    void setOrchidraTaskProxy(const boost::shared_ptr<GMacOrchidraTaskProxy>& proxy) override;
    // Main thread.
    const boost::shared_ptr<GMacOrchidraTaskProxy>& orchidraTaskProxy() const override { return mTaskProxy; }
    void clearTaskProxy();
    // 0 when the stop request went out (also without a task).
    TUInt32 stopAsyncActivation();

    TUInt32 generationNumber() const { return mGenerationNumber.load(); }
    void setGenerationNumber(TUInt32 number) { mGenerationNumber = number; }
    TUInt64 activationToken() const override { return mActivationToken.load(); }
    void setActivationToken(TUInt64 token) override { mActivationToken = token; }
    float requestedPointSize() const { return mRequestedPointSize.load(); }
    void setRequestedPointSize(float size) { mRequestedPointSize = size; }
    DrawableFont::TPtr font() const;
    void setFont(const DrawableFont::TPtr& font);
    const std::shared_ptr<FontProxy>& fontProxy() const { return mFontProxy; }
    GDictionaryPtr asyncResultInfoDict() const;
    TSInt32 refCount() const;

    std::shared_ptr<PreviewActivationManager> manager() const { return mManager.load().lock(); }
    // Attaching replays an end that arrived before; detaching cuts the
    // task proxy's link to the record.
    void setManager(const std::shared_ptr<PreviewActivationManager>& manager);

    TSInt32 incrementRefCount();
    TSInt32 decrementRefCount();
    void glyphWindowRetain();
    void glyphWindowRelease();
    void pasteboardRetain();
    void pasteboardRelease();
    bool isUsedInGlyphWindow() const;
    bool isUsedInPasteboard() const;

    // Drops the drawable font; the token stays.
    void prepareToBeDeactivated();
    // 0 with the font built and kept, 2 when none could be built.
    TSInt32 constructNSFontWithSize(float size);

    // Task delegate.
    unsigned declaredHooks() const override;
    void taskFinished(const GDictionaryPtr& result) override;
    void taskFinishedAsync(const GDictionaryPtr& result) override;
    void taskFinishedWithError(const GDictionaryPtr& result);
    void validateResult(const GDictionaryPtr& result);

private:
    PreviewActivationInfo(const std::shared_ptr<FontProxy>& font,
                          const std::weak_ptr<IPreviewActivationBridge>& bridge);
    // The end's handling once a cache is known.
    void reportEnd(const GDictionaryPtr& result, const std::shared_ptr<PreviewActivationManager>& manager);

    std::atomic<TUInt32> mGenerationNumber{0};
    const std::shared_ptr<FontProxy> mFontProxy;
    const std::weak_ptr<IPreviewActivationBridge> mBridge;
    std::atomic<TUInt64> mActivationToken{0};
    mutable std::mutex mFontLock;
    DrawableFont::TPtr mFont;
    std::atomic<float> mRequestedPointSize{0};
    TUInt64 mGlyphWindowRetainCount = 0;
    TUInt64 mPasteboardRetainCount = 0;
    std::atomic<std::weak_ptr<PreviewActivationManager>> mManager;
    std::atomic<bool> mExiting{false};
    mutable std::mutex mRefLock;
    TSInt32 mRefCount = 0;
    std::mutex mProxyLock;
    boost::shared_ptr<GMacOrchidraTaskProxy> mTaskProxy;
    // asyncLock: result handling against destruction, and the kept end.
    mutable std::mutex mAsyncLock;
    GDictionaryPtr mAsyncResultInfoDict;
    GDictionaryPtr mEarlyEnd;
    bool mHasEarlyEnd = false;
};
