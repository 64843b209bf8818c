/*
 * Declares an abstract command interface and one concrete class that implements it over a shared
 * controller. LibraryDropController holds the interface by shared pointer and sends its drop
 * requests through it, so it depends on no particular implementation. Items travel either as ids
 * or as shared proxies. Most requests return a bool and several also fill a caller-supplied error,
 * while the void ones give the caller no outcome at all.
 */
#pragma once

// ILibraryCommandsBridge: the agent bridge as the library pane's drops and
// the main window's font commands (deleting, adding, favourites, sharing,
// missing fonts, collecting) use it. CoreAgentLibraryCommandsBridge forwards
// each call to the window's CoreAgentController; tests record the calls.
// Errors come back in the out-parameter only on failure. Main thread. The
// real bridge hands the adds, moves and copies into a library or set and
// the deletions of faces on to the agent-writes queue
// (CoreAgentController::handOnCommand), answering YES at once.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CoreAgentController.h"
#include "ExportFontOperation.h"
#include "FontProxies.h"
#include "LibraryProxies.h"

class ILibraryCommandsBridge
{
public:
    // The controller's own error type, so an error pointer can pass through the bridge without
    // conversion.
    typedef CoreAgentController::TError TError;
    // The list arrives by reference, so a command that runs after the call has returned needs its
    // own copy. Copying it also keeps the proxies alive, because the elements are shared pointers.
    typedef std::vector<std::shared_ptr<SetProxy>> TSets;
    typedef std::vector<std::shared_ptr<FontProxy>> TFonts;

    virtual ~ILibraryCommandsBridge() = default;

    // ---- Drops ----
    virtual bool addFontIdsToWorkgroup(const std::vector<TUInt32>& fontIDs, TUInt32 workgroupID, TError* error) = 0;
    // With the real bridge, YES means the command was queued. Don't read the set straight
    // afterwards and expect the fonts to be in it.
    virtual bool addFontIdsToSet(const std::vector<TUInt32>& fontIDs, const std::shared_ptr<SetProxy>& set,
                                 TError* error) = 0;
    // A move names the sets the fonts leave as well as the one they enter, which addFontIdsToSet
    // has no need of.
    virtual bool moveFontIds(const std::vector<TUInt32>& fontIDs, const TSets& fromSets,
                             const std::shared_ptr<SetProxy>& toSet, TError* error) = 0;
    virtual bool moveStaticSetsToWorkgroup(const TSets& sets, TUInt32 workgroupID, TError* error) = 0;
    // Keep this signature identical to that of copySetsToSet:
    // LibraryDropController::TSetsToSetRequest is a member pointer that can hold either, and one
    // helper runs both.
    virtual bool moveSetsToSet(const TSets& sets, const std::shared_ptr<SetProxy>& set, TError* error) = 0;
    virtual bool copySetsToWorkgroup(const TSets& sets, TUInt32 workgroupID, TError* error) = 0;
    virtual bool copySetsToSet(const TSets& sets, const std::shared_ptr<SetProxy>& set, TError* error) = 0;
    // Starts the add as a background operation.
    virtual void addFontFiles(const std::vector<std::string>& paths, TUInt32 workgroupID, std::optional<TUInt32> setID,
                              TSInt32 location, bool addCorrupt, bool createTopLevelSets) = 0;
    virtual bool isVaultPrefAddInPlace() = 0;
    // Has neither a result nor an error pointer, so the caller can't tell from the call whether
    // the export worked.
    virtual void exportThings(const ExportFontOperation::TThings& things, const std::string& destinationFolder,
                              TUInt32 workgroupID, bool ignoreUnavailableFonts) = 0;

    // ---- Font commands ----
    virtual bool deleteFontsFromSets(const TFonts& fonts, const TSets& sets, TError* error) = 0;
    virtual bool deleteFontsFromWorkgroup(const TFonts& fonts, TUInt32 workgroupID, TError* error) = 0;
    // Takes no sets and no library id, unlike the two deletions above, so nothing in the arguments
    // limits its reach.
    virtual bool deleteFontsFromAllWorkgroups(const TFonts& fonts, TError* error) = 0;
    // Asks the user (modal); YES to go on.
    virtual bool askContinueForInPlaceAndTempFontUsageInTheCloud(TSInt32 workgroupType) = 0;
    virtual void shareTressoryWorkgroup(TUInt32 workgroupID) = 0;
    virtual void unshareTressoryWorkgroup(TUInt32 workgroupID) = 0;
    // One flag serves the whole list: a mixed selection can't be toggled font by font in a single
    // call.
    virtual void setFontsFavorite(const TFonts& fonts, bool favorite) = 0;
    // The pointer can be empty and there is no error to say why, so test it before use.
    virtual std::shared_ptr<FontProxy> getFontProxyFromFontID(TUInt32 fontID) = 0;
    virtual bool repairFontWithID(TUInt32 fontID, const std::string& newLocation, bool autorepairOthers) = 0;
    virtual bool repairAllFontsWithFilesInDirectory(const std::string& folder) = 0;
    virtual bool removeAllTemporaryFonts(TError* error) = 0;
    // An empty workgroupID means that no library was given, which is distinct from passing the id
    // 0.
    virtual bool corruptFontsCheck(const std::vector<std::shared_ptr<GItem>>& items, std::optional<TUInt32> workgroupID,
                                   TError* error) = 0;
};

class CoreAgentLibraryCommandsBridge : public ILibraryCommandsBridge
{
public:
    // Explicit, so a controller pointer is never silently converted into a bridge.
    explicit CoreAgentLibraryCommandsBridge(const std::shared_ptr<CoreAgentController>& bridge) : mBridge(bridge) {}

    // The override keyword makes the compiler reject a signature that drifts from the interface,
    // so change both declarations together.
    bool addFontIdsToWorkgroup(const std::vector<TUInt32>& fontIDs, TUInt32 workgroupID, TError* error) override;
    bool addFontIdsToSet(const std::vector<TUInt32>& fontIDs, const std::shared_ptr<SetProxy>& set,
                         TError* error) override;
    bool moveFontIds(const std::vector<TUInt32>& fontIDs, const TSets& fromSets, const std::shared_ptr<SetProxy>& toSet,
                     TError* error) override;
    bool moveStaticSetsToWorkgroup(const TSets& sets, TUInt32 workgroupID, TError* error) override;
    bool moveSetsToSet(const TSets& sets, const std::shared_ptr<SetProxy>& set, TError* error) override;
    bool copySetsToWorkgroup(const TSets& sets, TUInt32 workgroupID, TError* error) override;
    bool copySetsToSet(const TSets& sets, const std::shared_ptr<SetProxy>& set, TError* error) override;
    void addFontFiles(const std::vector<std::string>& paths, TUInt32 workgroupID, std::optional<TUInt32> setID,
                      TSInt32 location, bool addCorrupt, bool createTopLevelSets) override;
    bool isVaultPrefAddInPlace() override;
    void exportThings(const ExportFontOperation::TThings& things, const std::string& destinationFolder,
                      TUInt32 workgroupID, bool ignoreUnavailableFonts) override;
    bool deleteFontsFromSets(const TFonts& fonts, const TSets& sets, TError* error) override;
    bool deleteFontsFromWorkgroup(const TFonts& fonts, TUInt32 workgroupID, TError* error) override;
    bool deleteFontsFromAllWorkgroups(const TFonts& fonts, TError* error) override;
    // The result is the user's answer, so this call can't reply YES early the way a queued command
    // does.
    bool askContinueForInPlaceAndTempFontUsageInTheCloud(TSInt32 workgroupType) override;
    void shareTressoryWorkgroup(TUInt32 workgroupID) override;
    void unshareTressoryWorkgroup(TUInt32 workgroupID) override;
    void setFontsFavorite(const TFonts& fonts, bool favorite) override;
    std::shared_ptr<FontProxy> getFontProxyFromFontID(TUInt32 fontID) override;
    bool repairFontWithID(TUInt32 fontID, const std::string& newLocation, bool autorepairOthers) override;
    bool repairAllFontsWithFilesInDirectory(const std::string& folder) override;
    bool removeAllTemporaryFonts(TError* error) override;
    bool corruptFontsCheck(const std::vector<std::shared_ptr<GItem>>& items, std::optional<TUInt32> workgroupID,
                           TError* error) override;

private:
    // Main thread: the command handed on under the localized name.
    void HandOn(const char* nameKey, CoreAgentController::FCommand command);
    // Shared ownership keeps the controller alive as long as the bridge. A controller that owned
    // this bridge through a shared pointer would form a cycle, and neither would be freed.
    std::shared_ptr<CoreAgentController> mBridge;
};
