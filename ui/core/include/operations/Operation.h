#pragma once

// Operation: the GUI's side of one agent task. The command that starts the
// task makes the operation, binds it to a task proxy
// (CoreAgentController::createTaskProxyWithOperation), starts the task and,
// once the agent accepted it, adds it to the OperationQueue. The proxy calls
// its hooks on the main thread; the operation keeps the last progress
// values for the progress views, turns task errors into error notifications
// and posts what happened. Subclasses replace hooks and report their own
// kind (operationKind), which the queue reads.
//
// Main thread only, but for construction. Operations are held by
// std::shared_ptr (the queue, the command); releasing one makes its proxy
// forget it, so no hook reaches it afterwards.

#include <memory>
#include <optional>
#include <string>

#include <boost/shared_ptr.hpp>

#include "GDictionary.h"
#include "ITaskProxyDelegate.h"

class FontProxy;
class GMacOrchidraTaskProxy;

class Operation : public ITaskProxyDelegate, public std::enable_shared_from_this<Operation>
{
public:
    // The exact class of an operation.
    enum EOperationKind
    {
        kOperation_Base,
        kOperation_AddFont,
        kOperation_AddFontsToSets,
        kOperation_FontActivationChange,
        kOperation_ExportFont,
        kOperation_ProgressDialog,
        kOperation_MoveInPlaceFontsToVault,
        kOperation_RemoveFontsFromSets,
        kOperation_CorruptFontsCheck,
        kOperation_Other
    };

    static const char* const kNotification_OperationValuesUpdated;
    static const char* const kNotification_OperationDone;
    static const char* const kNotification_OperationTaskErrorHappened;
    static const char* const kNotification_MissingFontsDetected;
    static const char* const kNotification_ErrorDictKey;  // "Notification_ErrorDictKey"

    Operation();
    ~Operation() override;

    virtual EOperationKind operationKind() const { return kOperation_Base; }

    // ITaskProxyDelegate: the base has every hook but taskFinishedAsync.
    unsigned declaredHooks() const override;
    void taskStarted() override {}
    void taskContinuesWithCurrentValues(const GDictionaryPtr& values) override;
    void taskErrorHappened(const GDictionaryPtr& error) override;
    void taskFinished(const GDictionaryPtr& error) override;
    void setOrchidraTaskProxy(const boost::shared_ptr<GMacOrchidraTaskProxy>& proxy) override;

    virtual void taskContinuesUpdateValuesFromDictionary(const GDictionaryPtr& values);
    virtual void taskFinishedProcessValuesFromDictionary(const GDictionaryPtr& error);
    void checkError(const GDictionaryPtr& error);
    // The two session codes that operations never report.
    bool checkForAuthenticationError(const GDictionaryPtr& error) const;
    // Marks the font missing, queues one missing-font notice per operation
    // (not for system fonts), and drops the font from the caches.
    void handleMissingFont(const std::shared_ptr<FontProxy>& font);
    virtual bool shouldBeAllowedToStop() const { return true; }
    // Asks the proxy chain to stop the task; nothing without a proxy.
    virtual void stopOperation();

    // The progress fields; unset (nullopt, or the empty text with its flag
    // cleared) until a progress report sets them.
    std::optional<TUInt32> initialValue() const { return mInitialValue; }
    std::optional<TUInt32> currentValue() const { return mCurrentValue; }
    std::optional<TUInt32> maximumValue() const { return mMaximumValue; }
    std::optional<bool> isIndeterminate() const { return mIsIndeterminate; }
    std::optional<std::string> titleString() const { return mTitleString; }
    std::optional<std::string> messageString() const { return mMessageString; }
    void setInitialValue(std::optional<TUInt32> value) { mInitialValue = value; }
    void setCurrentValue(std::optional<TUInt32> value) { mCurrentValue = value; }
    void setMaximumValue(std::optional<TUInt32> value) { mMaximumValue = value; }
    void setIsIndeterminate(std::optional<bool> value) { mIsIndeterminate = value; }
    void setTitleString(std::optional<std::string> value) { mTitleString = std::move(value); }
    void setMessageString(std::optional<std::string> value) { mMessageString = std::move(value); }

    bool showOfflineError() const { return mShowOfflineError; }
    void setShowOfflineError(bool show) { mShowOfflineError = show; }
    const std::string& offlineString() const { return mOfflineString; }
    void setOfflineString(const std::string& text) { mOfflineString = text; }

    const boost::shared_ptr<GMacOrchidraTaskProxy>& orchidraTaskProxy() const { return mOrchidraTaskProxy; }
    // YES once the base taskFinished ran: the queue lists such an operation
    // no more.
    bool finishDelivered() const { return mFinishDelivered; }

protected:
    void PostOwnNotification(const char* name);

private:
    std::optional<TUInt32> mInitialValue;
    std::optional<TUInt32> mCurrentValue;
    std::optional<TUInt32> mMaximumValue;
    std::optional<bool> mIsIndeterminate;
    std::optional<std::string> mTitleString;
    std::optional<std::string> mMessageString;
    bool mSentMissingFontNotice = false;
    bool mFinishDelivered = false;
    boost::shared_ptr<GMacOrchidraTaskProxy> mOrchidraTaskProxy;
    bool mShowOfflineError = true;
    std::string mOfflineString;
};

typedef std::shared_ptr<Operation> TOperationPtr;
