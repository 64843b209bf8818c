#pragma once

// The companions of design activation: the notifier that tells the OS once
// when the fonts of one request have been activated, the notification
// handler that follows the agent's activation changes, and the task proxy
// that completes a design activation the agent had to fetch files for.
// Each refers to the facade weakly: a late agent report after the facade
// is gone is dropped.

#include <atomic>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "GOrchidraNotificationHandler.h"
#include "GTaskProxy.h"
#include "GTypes.h"

class GFontManagerFacade;

class GCountdownFontNotifier
{
public:
    GCountdownFontNotifier(const boost::weak_ptr<GFontManagerFacade>& facade, TUInt32 count, bool silent);
    // Notifies unless it has already.
    ~GCountdownFontNotifier();
    // One activation done; the last one (or force) tells the OS.
    void Notify(bool force);
    bool HasNotified() const { return mNotified; }

private:
    boost::weak_ptr<GFontManagerFacade> mFacade;
    std::atomic<TUInt32> mCount;
    bool mSilent;
    std::atomic<bool> mNotified{false};
};

class GDesignActivationNotificationHandler : public GOrchidraNotificationHandler
{
public:
    explicit GDesignActivationNotificationHandler(const boost::weak_ptr<GFontManagerFacade>& facade);
    void HandleFontActivationChanged(const std::vector<GOrchidraFontActivationInfo>& changes) override;

private:
    boost::weak_ptr<GFontManagerFacade> mFacade;
};

class GDesignActivationTaskProxy : public GTaskProxy
{
public:
    // An empty notifier gets one of its own (count 1, silent for PNGs).
    GDesignActivationTaskProxy(const boost::shared_ptr<GCountdownFontNotifier>& notifier,
                               const boost::weak_ptr<GFontManagerFacade>& facade, bool isPNGActivation);
    void HandleTaskFinished(const GErrorInfo& errorInfo) override;

private:
    boost::shared_ptr<GCountdownFontNotifier> mNotifier;
    boost::weak_ptr<GFontManagerFacade> mFacade;
};
