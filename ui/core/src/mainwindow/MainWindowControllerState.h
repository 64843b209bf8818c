#pragma once

// The state of MainWindowController, shared by its source files (lifecycle,
// list refresh, layout, replication). Main thread unless noted.

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "GSerialWorkQueue.h"
#include "IMainWindowView.h"
#include "MainWindowController.h"
#include "MainWindowLayout.h"
#include "PreviewActivationManager.h"
#include "PreviewPrinter.h"
#include "ProblemFontsWindowController.h"
#include "QueryController.h"
#include "ServerOperations.h"

struct MainWindowController::SState
{
    std::weak_ptr<MainWindowController> self;

    std::shared_ptr<CoreAgentController> bridge;
    std::shared_ptr<IMainWindowView> view;
    std::shared_ptr<IFontPane> fontPane;
    std::shared_ptr<ILibraryPane> libraryPane;
    std::shared_ptr<ISmartSetPane> smartSetPane;
    std::shared_ptr<IFindEditor> findEditor;
    std::shared_ptr<IPreviewPane> previewPane;
    std::shared_ptr<IPreviewConfig> previewConfig;
    std::shared_ptr<IKinseekerPane> kinseekerPane;
    std::shared_ptr<IInfoPane> infoPane;
    std::shared_ptr<PreviewActivationManager> previewActivationManager;
    std::shared_ptr<ProblemFontsWindowController> problemFonts;
    std::shared_ptr<PreviewPrinter> printer;
    std::shared_ptr<IListQueryBackend> listQueryBackend;
    std::shared_ptr<IQueryResultsReceiver> receiver;
    std::shared_ptr<QueryController> queryController;
    std::unique_ptr<GSerialWorkQueue> resultQueue;
    // Web-font toggles run in order here, each reading what the last wrote.
    std::unique_ptr<GSerialWorkQueue> webFontToggleQueue;

    // The SDK's key strings; present while set up and not torn down.
    std::optional<std::string> fontFaceIDKey;
    std::optional<std::string> pathKey;

    // Read by the result queue.
    std::atomic<bool> tearingDown{false};
    bool awakingFromNib = false;
    bool assembled = false;
    bool refreshingFonts = false;
    bool haveWeShownCorruptFontAlert = false;
    bool loggingOut = false;
    // While the agent builds the similar-font index.
    bool kinseekerIndexing = false;

    // The layout flags.
    MainWindowLayout::SPanelFlags panel;
    bool hidingPreviewHeader = false;
    bool tiling = false;

    // Quick search.
    std::optional<std::string> quickSearchText;
    GDictionaryPtr quickSearchFlags;

    // Any thread.
    mutable std::mutex uiStateLock;
    std::shared_ptr<const GDictionary> uiState;
    mutable std::mutex responderLock;
    TListViewToken mostRecentWorkgroupFirstResponder = nullptr;
    TListViewToken mostRecentFontFirstResponder = nullptr;

    // The result queue's wait for the main thread, released at teardown.
    std::mutex handOverLock;
    std::condition_variable handOverDone;

    // Replication, web fonts and task errors.
    bool replicating = false;
    bool currentlyDisplayingTaskError = false;
    std::shared_ptr<ReplicationOperation> replicationOperation;
    std::shared_ptr<DisableGoogleFontsOperation> disableGoogleFontsOperation;
    FBlock replicationFinishedBlock;
    bool serverAlertTimerRunning = false;
    GDictionaryPtr missingFontInfo;

    // The delayed calls of the controller are posted under this target.
    const void* Target() const { return this; }
    // The server-alert timer's own target, so it can be cancelled alone.
    const void* TimerTarget() const { return &serverAlertTimerRunning; }
};
