#pragma once

// The attributes pane's host in the application: the agent bridge of the
// main window and the main window itself. The online test reads the
// bridge's account state (which counts as online while no cloud service is
// configured) and shows the offline alert on the window.

#include <memory>

#include "CoreAgentController.h"
#include "IAttributeInfoHost.h"
#include "MainWindowController.h"

class MainWindowAttributeInfoHost : public IAttributeInfoHost
{
public:
    MainWindowAttributeInfoHost(const std::shared_ptr<MainWindowController>& window,
                                const std::shared_ptr<CoreAgentController>& bridge);

    std::optional<TAttributeList> getAttributes(TSInt32 type, TError* error) override;
    std::shared_ptr<FontProxy> getFontProxyIfCachedFromFontID(TUInt32 fontID) override;
    void startFillingInOfFontProxies() override;
    bool fillingFontProxies() override;
    bool isReplicationFinished(const GDictionaryPtr& userInfo) override;
    bool assignAttribute(const std::shared_ptr<AttributeProxy>& attribute, const TFontProxyList& fonts,
                         TUInt32 workgroupID, TError* error) override;
    bool removeAttribute(const std::shared_ptr<AttributeProxy>& attribute, const TFontProxyList& fonts,
                         TUInt32 workgroupID, TError* error) override;
    bool revertToScanned(TSInt32 type, const TFontProxyList& fonts, TUInt32 workgroupID, TError* error) override;
    bool addAttribute(const std::shared_ptr<AttributeProxy>& attribute, TError* error) override;
    bool renameAttribute(const std::shared_ptr<AttributeProxy>& attribute, TError* error) override;
    bool deleteAttribute(const TAttributeList& attributes, TError* error) override;

    std::shared_ptr<WorkgroupProxy> currentWorkgroupIfSelected() override;
    EFontResponder mostRecentFontResponder() override;
    TMainWindowItemList itemProxiesForSelection(EFontResponder responder) override;
    TMainWindowItemList fontPaneItemsAtTopLevel() override;
    std::shared_ptr<const GDictionary> uiState() override;
    bool userIsOnlineShowingErrors(const std::string& messageKey) override;
    void* window() override;
    void setDeleteMainMenuItemTitleToDelete() override {}
    const void* mainWindowSender() override { return mWindow.lock().get(); }

private:
    std::weak_ptr<MainWindowController> mWindow;
    std::weak_ptr<CoreAgentController> mBridge;
};
