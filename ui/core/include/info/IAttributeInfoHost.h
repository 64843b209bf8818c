#pragma once

// What the attributes pane asks of the agent bridge and of the main window,
// as one interface: the assembly implements it over CoreAgentController and
// MainWindowController (AttributeInfoHost.h), the tests over fakes.
//
// Threads: the bridge calls may come from the pane's work queue and from
// its background threads; the main-window calls marked "main thread" come
// only from there (the pane hands over to it first).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AttributeProxies.h"
#include "FontProxies.h"
#include "GDictionary.h"
#include "LibraryProxies.h"
#include "MainWindowPanes.h"
#include "OrchidraErrors.h"

// The attribute types, numbered alike in every list, pop-up and default.
enum EAttributeType : TSInt32
{
    kAttributeType_Classification = 0,
    kAttributeType_Foundry = 1,
    kAttributeType_Keyword = 2,
    kAttributeType_Style = 3
};

typedef std::vector<std::shared_ptr<AttributeProxy>> TAttributeList;

class IAttributeInfoHost
{
public:
    typedef OrchidraErrors::TError TError;

    // Which list had the font focus last.
    enum EFontResponder
    {
        kFontResponder_None,
        kFontResponder_FontPane,
        kFontResponder_PreviewPane,
        kFontResponder_LibraryPane,
        kFontResponder_SmartSetPane
    };

    virtual ~IAttributeInfoHost() = default;

    // ---- The agent bridge (any thread) ----
    // The whole list of the type in the bridge's order; nullopt on failure.
    virtual std::optional<TAttributeList> getAttributes(TSInt32 type, TError* error) = 0;
    virtual std::shared_ptr<FontProxy> getFontProxyIfCachedFromFontID(TUInt32 fontID) = 0;
    virtual void startFillingInOfFontProxies() = 0;
    virtual bool fillingFontProxies() = 0;
    virtual bool isReplicationFinished(const GDictionaryPtr& userInfo) = 0;
    virtual bool assignAttribute(const std::shared_ptr<AttributeProxy>& attribute, const TFontProxyList& fonts,
                                 TUInt32 workgroupID, TError* error) = 0;
    virtual bool removeAttribute(const std::shared_ptr<AttributeProxy>& attribute, const TFontProxyList& fonts,
                                 TUInt32 workgroupID, TError* error) = 0;
    // Types 0, 1 and 3; another type sends nothing and answers YES.
    virtual bool revertToScanned(TSInt32 type, const TFontProxyList& fonts, TUInt32 workgroupID, TError* error) = 0;
    virtual bool addAttribute(const std::shared_ptr<AttributeProxy>& attribute, TError* error) = 0;
    virtual bool renameAttribute(const std::shared_ptr<AttributeProxy>& attribute, TError* error) = 0;
    virtual bool deleteAttribute(const TAttributeList& attributes, TError* error) = 0;

    // ---- The main window (main thread) ----
    virtual std::shared_ptr<WorkgroupProxy> currentWorkgroupIfSelected() = 0;
    virtual EFontResponder mostRecentFontResponder() = 0;
    // The font or preview pane's selected items.
    virtual TMainWindowItemList itemProxiesForSelection(EFontResponder responder) = 0;
    // Every item the font list shows at its top level.
    virtual TMainWindowItemList fontPaneItemsAtTopLevel() = 0;
    // The list's UI state; null before the first list query. Any thread.
    virtual std::shared_ptr<const GDictionary> uiState() = 0;
    // NO, after the offline alert for the key, while the account is offline.
    virtual bool userIsOnlineShowingErrors(const std::string& messageKey) = 0;
    // The main window's handle for sheets; null for none.
    virtual void* window() = 0;
    virtual void setDeleteMainMenuItemTitleToDelete() = 0;

    // The senders the pane's observers are bound to; null accepts any.
    virtual const void* mainWindowSender() { return nullptr; }
    virtual const void* libraryListSender() { return nullptr; }
    virtual const void* smartSetListSender() { return nullptr; }
};
