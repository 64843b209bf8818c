#pragma once

// LibraryDropController: the library pane as a source and a target of
// drags. Sets are dragged out as "setDragType" data (SetsDragCodec); fonts
// from the font list ("fontsDragType", FontsDragCodec), sets from the pane
// and files from a file manager (text/uri-list, handed in as paths) are
// dropped on a library row or a set row. For a hovering drag the controller
// answers refused, copy or move; on the drop it checks the user's
// permissions and sends the matching request to the bridge.
//
// Drag data from other applications is untrusted: anything the codecs
// refuse refuses the drop (logged). A drag of smart sets alone onto another
// library is refused, since nothing of it could be copied; a set dragged
// with one of its ancestors is carried only through the ancestor (the set
// data carries the parent set's id for this). The agent checks every
// permission again.
//
// Modifiers: Alt turns a move into a copy (the platform's Option); Ctrl is
// the platform's Command. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ILibraryCommandsBridge.h"
#include "WorkgroupController.h"

class ILibraryDropHost
{
public:
    virtual ~ILibraryDropHost() = default;
    virtual bool isProblemFontsWindowVisible() = 0;
    // The library pane's library while it had focus last; null otherwise.
    virtual std::shared_ptr<WorkgroupProxy> currentWorkgroupIfSelected() = 0;
    virtual bool isShowingKinseeker() = 0;
    // The library of the font the similar-font view shows (the preferred
    // id picks among the libraries that hold it).
    virtual std::shared_ptr<WorkgroupProxy> kinseekerWorkgroup(std::optional<TUInt32> preferredID) = 0;
    virtual void saveApplicationState() = 0;
    virtual void restoreApplicationState() = 0;
    // The keyboard reports Ctrl down now.
    virtual bool isCommandKeyDown() = 0;
};

class LibraryDropController
{
public:
    enum EDragOperation
    {
        kDragOperation_None = 0,
        kDragOperation_Copy = 1,
        kDragOperation_Move = 16
    };
    struct SModifiers
    {
        bool option = false;   // Alt
        bool command = false;  // Ctrl
    };
    // What a drag carries; each type is present or not.
    struct SDragData
    {
        std::optional<std::string> sets;   // "setDragType"
        std::optional<std::string> fonts;  // "fontsDragType"
        std::optional<std::vector<std::string>> files;
    };
    typedef WorkgroupAndSetBaseController::TItem TItem;
    typedef WorkgroupAndSetBaseController::TSets TSets;

    // Add locations handed to the bridge.
    static constexpr TSInt32 kAddFontLocation_InPlace = 0;
    static constexpr TSInt32 kAddFontLocation_Temporary = 1;
    static constexpr TSInt32 kAddFontLocation_Vault = 2;
    static const char* const kLibraryIDToAddViaDockKey;  // "LibraryIDToAddViaDock"

    LibraryDropController(WorkgroupController& pane, ILibraryDropHost* host,
                          std::shared_ptr<ILibraryCommandsBridge> bridge);

    // ---- Dragging sets out ----
    // The "setDragType" data of the items that may be dragged; none when no
    // item may.
    std::optional<std::string> writeItems(const std::vector<TItem>& items) const;

    // ---- Dropping ----
    EDragOperation validateDrop(const SDragData& data, const TItem& target, TSInt64 childIndex,
                                const SModifiers& modifiers);
    bool acceptDrop(const SDragData& data, const TItem& target, TSInt64 childIndex, const SModifiers& modifiers);
    bool potentialValidDropWithIndex(TSInt64 childIndex, const TItem& target) const;
    bool validCopyFromSourceWorkgroup(const WorkgroupProxy* source, const WorkgroupProxy* destination) const;
    // A drag refused for a library's permission says why in the window's
    // status bar: the pointer alone does not.
    static void SayRefused(const char* key);
    EDragOperation validateFontDrop(const TItem& target, const SModifiers& modifiers);
    EDragOperation processFontDrop(const TItem& target, const std::string& data, const SModifiers& modifiers);
    EDragOperation validateSetDrop(const TItem& target, const std::string& data, const SModifiers& modifiers);
    bool processDropOfSets(const TItem& target, const std::string& data, const SModifiers& modifiers);
    bool processDropOfFiles(const TItem& target, const std::vector<std::string>& paths, const SModifiers& modifiers);
    // YES when the add was started.
    bool ifAllowedAddFiles(const std::vector<std::string>& paths, const std::shared_ptr<WorkgroupProxy>& library,
                           const std::shared_ptr<SetProxy>& set, bool temporary, const SModifiers& modifiers);
    // The library that takes files opened with the application.
    std::shared_ptr<WorkgroupProxy> getTemporaryFontsWorkgroup();
    // The paths of the last add (read when it finishes).
    const std::vector<std::string>& addedItemsArray() const { return mAddedItems; }

    // ---- Requests behind a drop; YES on success ----
    bool addFontIdsToWorkgroupWithID(const std::vector<TUInt32>& fontIDs, TUInt32 workgroupID);
    bool addFontIdsToSet(const std::vector<TUInt32>& fontIDs, const std::shared_ptr<SetProxy>& set);
    bool moveFontIds(const std::vector<TUInt32>& fontIDs, const TSets& fromSets, const std::shared_ptr<SetProxy>& set);
    bool moveSetsToWorkgroup(const TSets& sets, const std::shared_ptr<WorkgroupProxy>& library);
    bool moveSetsToSet(const TSets& sets, const std::shared_ptr<SetProxy>& set);
    bool copySetsToWorkgroup(const TSets& sets, const std::shared_ptr<WorkgroupProxy>& library);
    bool copySetsToSet(const TSets& sets, const std::shared_ptr<SetProxy>& set);
    // YES when the permission is missing (its alert then shows).
    bool alertIfPermissionErrorForKey(const std::string& key, TUInt32 workgroupID);
    static bool arrayOfSetsHasSharedSet(const TSets& sets);
    TSets pruneArrayOfSetsToCopyMove(const TSets& sets);
    bool recursiveAncestorOfSet(const SetProxy& set, const TSets& sets);

private:
    std::shared_ptr<WorkgroupProxy> LibraryOfTarget(const TItem& target) const;
    bool Finish(bool succeeded, const ILibraryCommandsBridge::TError& error) const;
    // Moves and copies of sets into a set differ only in the request.
    typedef bool (ILibraryCommandsBridge::*TSetsToSetRequest)(const TSets&, const std::shared_ptr<SetProxy>&,
                                                              ILibraryCommandsBridge::TError*);
    bool SetsToSet(const TSets& sets, const std::shared_ptr<SetProxy>& set, TSetsToSetRequest request);
    bool Permitted(const std::string& key, TUInt32 workgroupID) const;
    void* Window() const;

    WorkgroupController& mPane;
    ILibraryDropHost* mHost;
    std::shared_ptr<ILibraryCommandsBridge> mBridge;
    std::vector<std::string> mAddedItems;
};
