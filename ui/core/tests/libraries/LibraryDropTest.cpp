/*
 * Checks what LibraryDropController answers to a drag and which requests a drop sends, and then
 * the text formats that carry the dragged sets and fonts. The fixture puts the controller between
 * a pane with nine libraries, a host fake that names the focused library, and a bridge that writes
 * each command down as text. validateDrop gives the pointer's answer, acceptDrop sends the
 * requests; both read the target row, the selection, the source library and the modifier keys. The
 * codec tests at the end need no pane: they feed the decoders raw text and check that a refusal
 * leaves the output as it was.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "CoreAgentController.h"
#include "FontsDragCodec.h"
#include "GLocalizedStrings.h"
#include "GNotificationCenter.h"
#include "GUserDefaults.h"
#include "LibraryDropController.h"
#include "LibraryPaneFixture.h"
#include "SetsDragCodec.h"

namespace
{
typedef LibraryDropController Drop;

// Turns each command into one line of text and reports success. Tests compare the whole list of
// lines, so an extra or repeated request fails them just as a missing one does.
class RecordingCommandsBridge : public ILibraryCommandsBridge
{
public:
    // Joins the ids with commas and no spaces: {1, 2} becomes "1,2", and an empty list gives an
    // empty text.
    static std::string Ids(const std::vector<TUInt32>& ids)
    {
        std::string text;
        for (TUInt32 id : ids)
            text += (text.empty() ? "" : ",") + std::to_string(id);
        return text;
    }
    static std::string Names(const TSets& sets) { return RecordingPaneBridge::Names(sets); }
    // The common end of the commands that can fail: logs the request and returns true, so no error
    // path is entered on account of the bridge.
    bool Ok(const std::string& request)
    {
        requests.push_back(request);
        return true;
    }
    // A library target is written as "->library 2" and a set target by its bare name, as in
    // "->Alpha", so a request sent to the wrong kind of target cannot look right.
    bool addFontIdsToWorkgroup(const std::vector<TUInt32>& ids, TUInt32 id, TError*) override
    {
        return Ok("addFontIds:" + Ids(ids) + "->library " + std::to_string(id));
    }
    bool addFontIdsToSet(const std::vector<TUInt32>& ids, const std::shared_ptr<SetProxy>& set, TError*) override
    {
        return Ok("addFontIds:" + Ids(ids) + "->" + set->name());
    }
    // A move also names the sets the fonts leave: ids 1 and 2 dragged from Beta to Alpha give
    // "moveFontIds:1,2:Beta->Alpha".
    bool moveFontIds(const std::vector<TUInt32>& ids, const TSets& from, const std::shared_ptr<SetProxy>& to,
                     TError*) override
    {
        return Ok("moveFontIds:" + Ids(ids) + ":" + Names(from) + "->" + to->name());
    }
    bool moveStaticSetsToWorkgroup(const TSets& sets, TUInt32 id, TError*) override
    {
        return Ok("moveStaticSets:" + Names(sets) + "->library " + std::to_string(id));
    }
    bool moveSetsToSet(const TSets& sets, const std::shared_ptr<SetProxy>& set, TError*) override
    {
        return Ok("moveSets:" + Names(sets) + "->" + set->name());
    }
    bool copySetsToWorkgroup(const TSets& sets, TUInt32 id, TError*) override
    {
        return Ok("copySets:" + Names(sets) + "->library " + std::to_string(id));
    }
    bool copySetsToSet(const TSets& sets, const std::shared_ptr<SetProxy>& set, TError*) override
    {
        return Ok("copySets:" + Names(sets) + "->" + set->name());
    }
    // Logs the number of paths, not the paths themselves, and a dash where no set is given. Two
    // files for library 1 with location 2 and top-level sets give "addFontFiles:2:library 1:set
    // -:location 2:top-level".
    void addFontFiles(const std::vector<std::string>& paths, TUInt32 id, std::optional<TUInt32> setID, TSInt32 location,
                      bool, bool topLevel) override
    {
        requests.push_back("addFontFiles:" + std::to_string(paths.size()) + ":library " + std::to_string(id) + ":set " +
                           (setID ? std::to_string(*setID) : "-") + ":location " + std::to_string(location) +
                           (topLevel ? ":top-level" : ""));
    }
    bool isVaultPrefAddInPlace() override { return addInPlace; }
    void exportThings(const ExportFontOperation::TThings& things, const std::string& folder, TUInt32 id,
                      bool ignore) override
    {
        requests.push_back("export:" + std::to_string(things.size()) + ":" + folder + ":" + std::to_string(id) +
                           (ignore ? ":available" : ""));
    }
    bool deleteFontsFromSets(const TFonts& fonts, const TSets& sets, TError*) override
    {
        return Ok("deleteFromSets:" + std::to_string(fonts.size()) + ":" + Names(sets));
    }
    bool deleteFontsFromWorkgroup(const TFonts& fonts, TUInt32 id, TError*) override
    {
        return Ok("deleteFromLibrary:" + std::to_string(fonts.size()) + ":" + std::to_string(id));
    }
    bool deleteFontsFromAllWorkgroups(const TFonts& fonts, TError*) override
    {
        return Ok("deleteEverywhere:" + std::to_string(fonts.size()));
    }
    bool askContinueForInPlaceAndTempFontUsageInTheCloud(TSInt32 type) override
    {
        requests.push_back("askCloud:" + std::to_string(type));
        return continueInCloud;
    }
    void shareTressoryWorkgroup(TUInt32 id) override { requests.push_back("share:" + std::to_string(id)); }
    void unshareTressoryWorkgroup(TUInt32 id) override { requests.push_back("unshare:" + std::to_string(id)); }
    void setFontsFavorite(const TFonts& fonts, bool favorite) override
    {
        std::string ids;
        for (const auto& font : fonts)
            ids += (ids.empty() ? "" : ",") + std::to_string(font->coreAgentID());
        requests.push_back(std::string(favorite ? "favorite:" : "unfavorite:") + ids);
    }
    // An id that is not in the map gives null rather than a new empty entry, as operator[] would.
    std::shared_ptr<FontProxy> getFontProxyFromFontID(TUInt32 id) override
    {
        const auto found = fonts.find(id);
        return found == fonts.end() ? nullptr : found->second;
    }
    bool repairFontWithID(TUInt32 id, const std::string& path, bool others) override
    {
        return Ok("repair:" + std::to_string(id) + ":" + path + (others ? ":others" : ""));
    }
    bool repairAllFontsWithFilesInDirectory(const std::string& folder) override { return Ok("repairAll:" + folder); }
    bool removeAllTemporaryFonts(TError*) override { return Ok("removeAllTemporaryFonts"); }
    bool corruptFontsCheck(const std::vector<std::shared_ptr<GItem>>& items, std::optional<TUInt32> id,
                           TError*) override
    {
        return Ok("corruptCheck:" + std::to_string(items.size()) + ":" + (id ? std::to_string(*id) : "-"));
    }

    std::vector<std::string> requests;
    bool addInPlace = false;
    bool continueInCloud = true;
    std::map<TUInt32, std::shared_ptr<FontProxy>> fonts;
};

// The window state that a drag depends on. The source is the focused library, and null stands for
// no focus at all.
class FakeDropHost : public ILibraryDropHost
{
public:
    bool isProblemFontsWindowVisible() override { return problemFontsVisible; }
    std::shared_ptr<WorkgroupProxy> currentWorkgroupIfSelected() override { return source; }
    // Derived from the same pointer that kinseekerWorkgroup returns, so the two answers cannot
    // contradict each other.
    bool isShowingKinseeker() override { return kinseeker != nullptr; }
    std::shared_ptr<WorkgroupProxy> kinseekerWorkgroup(std::optional<TUInt32>) override { return kinseeker; }
    void saveApplicationState() override { calls.push_back("save"); }
    void restoreApplicationState() override { calls.push_back("restore"); }
    bool isCommandKeyDown() override { return false; }

    bool problemFontsVisible = false;
    std::shared_ptr<WorkgroupProxy> source, kinseeker;
    std::vector<std::string> calls;
};
}  // namespace

class LibraryDropTest : public LibraryPaneTest
{
protected:
    void SetUp() override
    {
        LibraryPaneTest::SetUp();
        // Switches off the reload hook of the base fixture before this one fills the pane with its
        // own, longer list of libraries.
        host.onReload = nullptr;
        libraries = MakeLibraries();
        // The smart sets listed under a library carry its id, as the bridge reads them.
        for (const auto& smartSet : libraries[0]->smartSetsInWorkgroup())
            smartSet->setParentWorkgroupID(1);
        libraries.push_back(MakeLibrary(6, "All Server", 0));
        libraries.push_back(MakeLibrary(7, "Preview", 100));
        libraries.push_back(MakeLibrary(8, "Team A", 11));
        libraries.push_back(MakeLibrary(9, "Team B", 11));
        pane->setWorkgroupContents(libraries);
        // Items are looked up by the name of their row, so the libraries and sets whose contents
        // the tests use have to be open. "Local" comes before "Alpha", because the row of a set
        // appears only once its library is open.
        Expand("Local");
        Expand("Alpha");
        Expand("Second");
        bridge = std::make_shared<RecordingCommandsBridge>();
        drop = std::make_unique<Drop>(*pane, &dropHost, bridge);
        // Grants the four rights on all nine libraries. A test that is about a missing right
        // erases that single pair, so a refusal can be traced to it.
        for (TUInt32 library = 1; library <= 9; ++library)
            for (const char* key :
                 {PermissionsController::kCanAddFontsKey, PermissionsController::kCanModifyAnySharedSetsKey,
                  PermissionsController::kCanCreateSharedSetsKey,
                  PermissionsController::kCanCreateServerPermanentlyActiveSetsKey})
                host.bridge->grantedWorkgroupKeys.insert({library, key});
    }
    // Finds an item through its row, so it works just for rows that are showing at that moment.
    WorkgroupAndSetBaseController::TItem Item(const std::string& name) { return view.itemAtRow(view.rowNamed(name)); }
    std::shared_ptr<WorkgroupProxy> Library(const std::string& name)
    {
        // The cast is unchecked: the name has to be that of a library row, not of a set.
        return std::static_pointer_cast<WorkgroupProxy>(Item(name));
    }
    // Produces the drag data through writeItems, the same way a real drag starts, so that the drop
    // tests read what the controller itself wrote. If nothing could be written, the expectation
    // fails and the test goes on with an empty text.
    std::string SetData(const std::vector<std::string>& names)
    {
        std::vector<WorkgroupAndSetBaseController::TItem> items;
        for (const auto& name : names)
            items.push_back(Item(name));
        const auto data = drop->writeItems(items);
        EXPECT_TRUE(data.has_value());
        return data.value_or("");
    }
    // Encodes the ids as a font drag; zero is the codec's code for success.
    std::string FontData(const std::vector<TUInt32>& ids)
    {
        std::string data;
        EXPECT_EQ(FontsDragCodec::encode(ids, data), 0u);
        return data;
    }

    WorkgroupAndSetBaseController::TWorkgroups libraries;
    std::shared_ptr<RecordingCommandsBridge> bridge;
    FakeDropHost dropHost;
    // Declared last and so destroyed first among these members, before the host and the bridge it
    // works with.
    std::unique_ptr<Drop> drop;
};

TEST_F(LibraryDropTest, FileDropsByTargetAndPlace)
{
    struct SCase
    {
        const char* what;
        const char* target;
        // The value -1 means on the row itself; any other index means a place between the rows
        // below it, which file drops refuse.
        TSInt64 childIndex;
        bool problemFonts;
        Drop::EDragOperation answer;
    };
    const SCase cases[] = {
        {"on a local library", "Local", -1, false, Drop::kDragOperation_Copy},
        {"on a local set", "Beta", -1, false, Drop::kDragOperation_Copy},
        {"between rows", "Local", 2, false, Drop::kDragOperation_None},
        {"with the problem-fonts window open", "Local", -1, true, Drop::kDragOperation_None},
        {"on the system library", "System", -1, false, Drop::kDragOperation_None},
        {"on Typekit", "Typekit", -1, false, Drop::kDragOperation_None},
        {"on Google", "Google", -1, false, Drop::kDragOperation_None},
        {"on All Server Fonts", "All Server", -1, false, Drop::kDragOperation_None},
        {"on the preview library", "Preview", -1, false, Drop::kDragOperation_Copy},
        {"on a smart set", "Recent", -1, false, Drop::kDragOperation_None},
    };
    Drop::SDragData data;
    // The kind of drag follows from which optional of the data is filled: here only files, so the
    // rules for fonts and sets do not come into play.
    data.files = std::vector<std::string>{"/tmp/a.ttf"};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Assigned for each case, not just where it is true, so the refusal caused by the open
        // window does not spill into the next case.
        dropHost.problemFontsVisible = c.problemFonts;
        EXPECT_EQ(drop->validateDrop(data, Item(c.target), c.childIndex, {}), c.answer);
    }
}

TEST_F(LibraryDropTest, FontDropsBySourceTargetSelectionAndKeys)
{
    struct SCase
    {
        const char* what;
        const char* source;  // the focused library, "" for none
        std::vector<std::string> selected;
        const char* target;
        Drop::SModifiers keys;
        Drop::EDragOperation answer;
    };
    // The first modifier is Alt, the second Ctrl.
    const Drop::SModifiers none{}, alt{true, false}, ctrl{false, true};
    // Between sets of one library a single selected set gives a move. With two selected, a plain
    // drag copies and Ctrl turns it into a move; Alt makes a copy in either case and wins over
    // Ctrl. A drop into another library copies, and a selected smart set gives a copy too. The
    // system library and Typekit give no fonts away, while Google does, though not to itself.
    const SCase cases[] = {
        {"no focused library", "", {"Beta"}, "Alpha", none, Drop::kDragOperation_Copy},
        {"from the system library", "System", {}, "Local", none, Drop::kDragOperation_None},
        {"from Typekit", "Typekit", {}, "Second", none, Drop::kDragOperation_None},
        {"from Google into a local library", "Google", {}, "Local", none, Drop::kDragOperation_Copy},
        {"from Google onto Google", "Google", {}, "Google", none, Drop::kDragOperation_None},
        {"onto the source library", "Local", {}, "Local", none, Drop::kDragOperation_None},
        {"into another library", "Local", {}, "Second", none, Drop::kDragOperation_Copy},
        {"set to set, one selected", "Local", {"Beta"}, "Alpha", none, Drop::kDragOperation_Move},
        {"set to set with Alt", "Local", {"Beta"}, "Alpha", alt, Drop::kDragOperation_Copy},
        {"two sets selected", "Local", {"Alpha", "Beta"}, "Alpha child", none, Drop::kDragOperation_Copy},
        {"two sets selected with Ctrl", "Local", {"Alpha", "Beta"}, "Alpha child", ctrl, Drop::kDragOperation_Move},
        {"two sets with Ctrl and Alt",
         "Local",
         {"Alpha", "Beta"},
         "Alpha child",
         {true, true},
         Drop::kDragOperation_Copy},
        {"onto the only selected set", "Local", {"Beta"}, "Beta", none, Drop::kDragOperation_None},
        {"onto a set of another library", "Local", {"Beta"}, "Gamma", none, Drop::kDragOperation_Copy},
        {"with a smart set selected", "Local", {"Recent"}, "Beta", none, Drop::kDragOperation_Copy},
    };
    Drop::SDragData data;
    data.fonts = FontData({1, 2});
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Select(c.selected);
        // Tests the first character: the empty text in the first case stands for no focused
        // library and becomes null.
        dropHost.source = *c.source ? Library(c.source) : nullptr;
        EXPECT_EQ(drop->validateDrop(data, Item(c.target), -1, c.keys), c.answer);
    }
}

TEST_F(LibraryDropTest, TheSimilarFontViewLetsFontsOfAnotherLibraryIntoTheSource)
{
    // The focus is in "Local", but the fonts shown come from "Second". Dropping on "Local",
    // refused otherwise as a drop on the source, is then a copy.
    dropHost.source = Library("Local");
    dropHost.kinseeker = Library("Second");
    Drop::SDragData data;
    data.fonts = FontData({5});
    EXPECT_EQ(drop->validateDrop(data, Item("Local"), -1, {}), Drop::kDragOperation_Copy);
    // With Beta selected this would normally be a move to Alpha. Since the fonts belong to another
    // library, there is nothing to take out of Beta, and the answer is a copy.
    Select({"Beta"});
    EXPECT_EQ(drop->validateDrop(data, Item("Alpha"), -1, {}), Drop::kDragOperation_Copy);
    // The library the similar fonts come from decides, not the focused one: fonts of the system
    // library stay refused although the focus is still in "Local".
    dropHost.kinseeker = Library("System");
    EXPECT_EQ(drop->validateDrop(data, Item("Second"), -1, {}), Drop::kDragOperation_None);
}

// Fonts dragged out of or into a team library: a permission not known yet
// takes the drag (the agent's own check of the copy decides, and its
// refusal says why); a permission that refuses says why in the window's
// status bar, where the pointer alone would not.
TEST_F(LibraryDropTest, ATeamLibrarysPermissionDecidesItsFontDragsAndARefusalSaysWhy)
{
    struct SCase
    {
        const char* what;
        const char* source;
        const char* target;
        // Ids of libraries, handed to the bridge for one case. Going out, a library must be listed
        // as collectable or as not known yet; coming in, it is open unless listed as read-only.
        std::set<TUInt32> collectable, readOnly, notKnown;
        Drop::EDragOperation answer;
        const char* refusalKey;  // nullptr: nothing said
    };
    // "Team A" has id 8 and "Team B" id 9. In the restricted case all three sets are empty: a
    // library that has answered and is not collectable refuses, while the same library listed in
    // notKnown lets the drag through.
    const SCase cases[] = {
        {"out of a team library not answered yet", "Team A", "Local", {}, {}, {8}, Drop::kDragOperation_Copy, nullptr},
        {"out of a team library that lets its fonts go",
         "Team A",
         "Local",
         {8},
         {},
         {},
         Drop::kDragOperation_Copy,
         nullptr},
        {"out of a restricted team library",
         "Team A",
         "Local",
         {},
         {},
         {},
         Drop::kDragOperation_None,
         "FromRestrictedWorkgroupError"},
        {"into a team library not answered yet", "Local", "Team B", {}, {}, {9}, Drop::kDragOperation_Copy, nullptr},
        {"into a read-only team library",
         "Local",
         "Team B",
         {},
         {9},
         {},
         Drop::kDragOperation_None,
         "CohortiaPermissionDenied"},
    };
    std::vector<std::string> said;
    // The observer is registered under this fixture's address and collects the sentences that a
    // refusal posts.
    GNotificationCenter::Default().AddObserver(this, CoreAgentController::kNotification_DragRefused, nullptr,
                                               [&said](const GNotification& notification)
                                               {
                                                   // The pointer form of any_cast gives null for
                                                   // another type instead of throwing, so a refusal
                                                   // posted without a text is recorded and fails the
                                                   // comparison.
                                                   const auto* why = std::any_cast<std::string>(&notification.object);
                                                   said.push_back(why ? *why : "(no sentence)");
                                               });
    Drop::SDragData data;
    data.fonts = FontData({1, 2});
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        said.clear();
        // All three sets are replaced for each case, so no permission of the case before survives.
        host.bridge->collectable = c.collectable;
        host.bridge->readOnly = c.readOnly;
        host.bridge->notKnown = c.notKnown;
        Select({});
        dropHost.source = Library(c.source);
        EXPECT_EQ(drop->validateDrop(data, Item(c.target), -1, {}), c.answer);
        if (c.refusalKey == nullptr)
            EXPECT_TRUE(said.empty()) << said.front();
        else
        {
            ASSERT_FALSE(said.empty()) << "refused without a word";
            // Compares the last sentence, since a single validation may post more than one.
            EXPECT_EQ(GLocalizedStrings::Get(c.refusalKey), said.back());
        }
    }
    // The callback refers to the local vector said, so it has to be removed before that vector
    // goes out of scope.
    GNotificationCenter::Default().RemoveObserver(this);
}

TEST_F(LibraryDropTest, SetDropsByContentsTargetAndKeys)
{
    const auto gamma = std::static_pointer_cast<SetProxy>(Item("Gamma"));
    struct SCase
    {
        const char* what;
        std::vector<std::string> dragged;
        const char* target;
        Drop::SModifiers keys;
        Drop::EDragOperation answer;
    };
    const Drop::SModifiers none{}, alt{true, false};
    // Within one library static sets move and Alt copies them. A smart set among them blocks the
    // plain drag but not the Alt copy. Into another library a mixed drag copies, while smart sets
    // alone are refused. A set accepts neither itself, its parent, a smart set nor an application
    // set, and a drag that mixes two libraries is refused everywhere.
    const SCase cases[] = {
        {"static sets onto their own library", {"Beta"}, "Local", none, Drop::kDragOperation_Move},
        {"with Alt into their own library", {"Beta"}, "Local", alt, Drop::kDragOperation_Copy},
        {"with a smart set onto their own library", {"Beta", "Recent"}, "Local", none, Drop::kDragOperation_None},
        {"with a smart set and Alt", {"Beta", "Recent"}, "Local", alt, Drop::kDragOperation_Copy},
        {"smart sets alone onto another library", {"Recent"}, "Second", none, Drop::kDragOperation_None},
        {"smart and static sets onto another library", {"Beta", "Recent"}, "Second", none, Drop::kDragOperation_Copy},
        {"onto another library", {"Beta"}, "Second", none, Drop::kDragOperation_Copy},
        {"onto the system library", {"Beta"}, "System", none, Drop::kDragOperation_None},
        {"onto Google", {"Beta"}, "Google", none, Drop::kDragOperation_None},
        {"onto a set of its library", {"Beta"}, "Alpha", none, Drop::kDragOperation_Move},
        {"onto a set with Alt", {"Beta"}, "Alpha", alt, Drop::kDragOperation_Copy},
        {"onto a set of another library", {"Beta"}, "Gamma", none, Drop::kDragOperation_Copy},
        {"onto itself", {"Alpha"}, "Alpha", none, Drop::kDragOperation_None},
        {"onto its own child", {"Alpha"}, "Alpha child", none, Drop::kDragOperation_None},
        {"a smart set onto a set", {"Recent"}, "Beta", none, Drop::kDragOperation_None},
        {"an application set onto a set", {"Writer"}, "Beta", none, Drop::kDragOperation_None},
        {"sets of two libraries onto a library", {"Beta", "Gamma"}, "Second", none, Drop::kDragOperation_None},
        {"sets of two libraries onto a set", {"Beta", "Gamma"}, "Alpha", none, Drop::kDragOperation_None},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Drop::SDragData data;
        data.sets = SetData(c.dragged);
        EXPECT_EQ(drop->validateDrop(data, Item(c.target), -1, c.keys), c.answer);
    }

    // Permanently active server sets: not into the preview library, and not
    // without the right to make such sets.
    auto beta = std::static_pointer_cast<SetProxy>(Item("Beta"));
    // Set before the drag data is written: the flag travels inside that data, and data encoded
    // earlier would lack it.
    beta->setServerPermActiveFlag(true);
    Drop::SDragData data;
    data.sets = SetData({"Beta"});
    // The right was granted for library 7 as well, so this refusal comes from the library being
    // the preview one and not from a missing permission.
    EXPECT_EQ(drop->validateDrop(data, Item("Preview"), -1, {}), Drop::kDragOperation_None);
    EXPECT_EQ(drop->validateDrop(data, Item("Alpha"), -1, {}), Drop::kDragOperation_Move);
    // With the right gone for library 1 alone, the drop on Alpha that was a move one line earlier
    // is refused.
    host.bridge->grantedWorkgroupKeys.erase({1, PermissionsController::kCanCreateServerPermanentlyActiveSetsKey});
    EXPECT_EQ(drop->validateDrop(data, Item("Alpha"), -1, {}), Drop::kDragOperation_None);
    (void)gamma;
}

TEST_F(LibraryDropTest, OnlySetsOfOpenLibrariesAreDraggedOut)
{
    // A library row cannot be dragged. When nothing in the list can be, the result is no data at
    // all rather than an empty archive.
    EXPECT_FALSE(drop->writeItems({Item("Local")}).has_value());
    // The third argument is the library's id, and 3 is the system library: its sets do not leave
    // it.
    auto systemSet = MakeSet(40, "Domain", 3);
    EXPECT_FALSE(drop->writeItems({systemSet}).has_value());
    // In a mixed list the items that cannot be dragged are left out without spoiling the rest:
    // four go in, and Beta and Recent come out in their order.
    const auto data = drop->writeItems({Item("Local"), Item("Beta"), Item("Recent"), systemSet});
    ASSERT_TRUE(data.has_value());
    SetsDragCodec::TSets sets;
    ASSERT_EQ(SetsDragCodec::decode(*data, sets), 0u);
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0]->name(), "Beta");
    EXPECT_EQ(sets[1]->kind(), GItem::kItem_SmartSetProxy);
}

TEST_F(LibraryDropTest, DropsSendTheirRequests)
{
    struct SCase
    {
        const char* what;
        std::vector<std::string> selected;
        const char* source;
        // No value means a font drag with ids 1 and 2; otherwise these are the names of the
        // dragged sets.
        std::optional<std::vector<std::string>> sets;
        const char* target;
        Drop::SModifiers keys;
        std::vector<std::string> requests;
    };
    // Each drop must send exactly one request. A set dragged together with its child counts once,
    // because the parent brings the child along, whichever of the two was picked up first. From a
    // mix of smart and static sets only the static ones are sent.
    const SCase cases[] = {
        {"fonts moved between sets", {"Beta"}, "Local", std::nullopt, "Alpha", {}, {"moveFontIds:1,2:Beta->Alpha"}},
        {"fonts copied with Alt", {"Beta"}, "Local", std::nullopt, "Alpha", {true, false}, {"addFontIds:1,2->Alpha"}},
        {"fonts into another library", {}, "Local", std::nullopt, "Second", {}, {"addFontIds:1,2->library 2"}},
        {"a set moved in its library",
         {},
         "Local",
         std::vector<std::string>{"Beta"},
         "Local",
         {},
         {"moveStaticSets:Beta->library 1"}},
        {"a set moved into a set",
         {},
         "Local",
         std::vector<std::string>{"Beta"},
         "Alpha",
         {},
         {"moveSets:Beta->Alpha"}},
        {"a set copied into another library",
         {},
         "Local",
         std::vector<std::string>{"Beta"},
         "Second",
         {},
         {"copySets:Beta->library 2"}},
        {"a set dragged with its child is sent once",
         {},
         "Local",
         std::vector<std::string>{"Alpha", "Alpha child"},
         "Second",
         {},
         {"copySets:Alpha->library 2"}},
        {"the child first, then its parent",
         {},
         "Local",
         std::vector<std::string>{"Alpha child", "Alpha"},
         "Gamma",
         {},
         {"copySets:Alpha->Gamma"}},
        {"smart and static sets copy the static ones",
         {},
         "Local",
         std::vector<std::string>{"Beta", "Recent"},
         "Second",
         {},
         {"copySets:Beta->library 2"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Select(c.selected);
        dropHost.source = Library(c.source);
        Drop::SDragData data;
        if (c.sets)
            data.sets = SetData(*c.sets);
        else
            data.fonts = FontData({1, 2});
        // Cleared right before the drop, so that the comparison holds the requests of this drop
        // alone.
        bridge->requests.clear();
        EXPECT_TRUE(drop->acceptDrop(data, Item(c.target), -1, c.keys));
        EXPECT_EQ(bridge->requests, c.requests);
    }
}

TEST_F(LibraryDropTest, AMissingPermissionShowsItsAlertAndSendsNothing)
{
    // Takes back one right on "Second", id 2; the others stay granted, so nothing else can cause
    // the refusal.
    host.bridge->grantedWorkgroupKeys.erase({2, PermissionsController::kCanAddFontsKey});
    dropHost.source = Library("Local");
    Drop::SDragData data;
    data.fonts = FontData({1});
    // The alerts add up over the test, so the count is compared with the one before the drop.
    const size_t alerts = mAlerts->Shown().size();
    EXPECT_FALSE(drop->acceptDrop(data, Item("Second"), -1, {}));
    EXPECT_TRUE(bridge->requests.empty());
    EXPECT_GT(mAlerts->Shown().size(), alerts);

    // A shared set needs the right to change shared sets.
    std::static_pointer_cast<SetProxy>(Item("Alpha"))->setSetType(1);
    host.bridge->grantedWorkgroupKeys.erase({1, PermissionsController::kCanModifyAnySharedSetsKey});
    Select({"Beta"});
    EXPECT_FALSE(drop->acceptDrop(data, Item("Alpha"), -1, {}));
    EXPECT_TRUE(bridge->requests.empty());
}

TEST_F(LibraryDropTest, FileAddsChooseTheirLocationAndTopLevelSets)
{
    struct SCase
    {
        const char* what;
        const char* target;
        Drop::SModifiers keys;
        bool addInPlace;
        std::string request;
    };
    // Location 2 is the vault, 0 in place and 1 temporary. Alt flips the preference: with
    // addInPlace true and Alt held the result is 2, with both off it is 2 as well, and with just
    // one of them it is 0. Ctrl chooses 1. Top-level sets are asked for in library drops that are
    // not temporary; a drop on a set names that set, here Beta with id 12, instead.
    const SCase cases[] = {
        {"into the vault", "Local", {}, false, "addFontFiles:2:library 1:set -:location 2:top-level"},
        {"in place by preference", "Local", {}, true, "addFontFiles:2:library 1:set -:location 0:top-level"},
        {"Alt inverts the preference",
         "Local",
         {true, false},
         true,
         "addFontFiles:2:library 1:set -:location 2:top-level"},
        {"Alt without the preference",
         "Local",
         {true, false},
         false,
         "addFontFiles:2:library 1:set -:location 0:top-level"},
        {"Ctrl adds temporarily", "Local", {false, true}, false, "addFontFiles:2:library 1:set -:location 1"},
        {"into a set", "Beta", {}, false, "addFontFiles:2:library 1:set 12:location 2"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        bridge->addInPlace = c.addInPlace;
        bridge->requests.clear();
        Drop::SDragData data;
        data.files = std::vector<std::string>{"/fonts/a.ttf", "/fonts/b"};
        EXPECT_TRUE(drop->acceptDrop(data, Item(c.target), -1, c.keys));
        EXPECT_EQ(bridge->requests, std::vector<std::string>{c.request});
        // Two after every case, not two more each time: a drop replaces the items remembered from
        // the one before.
        EXPECT_EQ(drop->addedItemsArray().size(), 2u);
    }
}

TEST_F(LibraryDropTest, TheLibraryForOpenedFilesIsRememberedWhenTheStoredOneRefuses)
{
    // The stored id is only a wish. Library 3 takes no fonts, so "Local" is chosen and its id
    // written back, which makes the next call find it directly.
    GUserDefaults::Standard().SetString(Drop::kLibraryIDToAddViaDockKey, "3");  // the system library
    const auto library = drop->getTemporaryFontsWorkgroup();
    ASSERT_TRUE(library);
    EXPECT_EQ(library->name(), "Local");
    EXPECT_EQ(GUserDefaults::Standard().GetString(Drop::kLibraryIDToAddViaDockKey), "1");
    // A stored library that does take fonts is used as it is, even though "Local" comes first in
    // the list.
    GUserDefaults::Standard().SetString(Drop::kLibraryIDToAddViaDockKey, "2");
    EXPECT_EQ(drop->getTemporaryFontsWorkgroup()->name(), "Second");
}

// ---- The drag data codecs against what another application may put there ----

TEST(DragCodecs, SetItemsSurviveTheirArchive)
{
    // The child gets an activation state and the parent none, to show that a missing state comes
    // back as missing and not as zero.
    auto child = MakeSet(11, "Child", 1);
    child->setActivationState(3);
    auto parent = MakeSet(10, "Parent", 1, {child});
    parent->setSetType(1);
    parent->setServerPermActiveFlag(true);
    parent->setFontCount(42);
    parent->setCreatedBy("me");
    parent->setAppIdentifier("writer.desktop");
    auto smart = MakeSmartSet(14, "Smart");
    smart->setParentWorkgroupID(1);
    std::string data;
    ASSERT_EQ(SetsDragCodec::encode({parent, smart}, data), 0u);
    SetsDragCodec::TSets sets;
    ASSERT_EQ(SetsDragCodec::decode(data, sets), 0u);
    // Two, not three: the child travels inside its parent and does not appear as an item of its
    // own.
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0]->kind(), GItem::kItem_SetProxy);
    EXPECT_EQ(sets[0]->name(), "Parent");
    EXPECT_EQ(sets[0]->setType(), 1);
    EXPECT_TRUE(sets[0]->serverPermActiveFlag());
    EXPECT_EQ(sets[0]->fontCount(), 42);
    EXPECT_EQ(sets[0]->createdBy(), "me");
    EXPECT_EQ(sets[0]->appIdentifier(), "writer.desktop");
    EXPECT_EQ(sets[0]->activationState(), std::nullopt);
    ASSERT_EQ(sets[0]->children().size(), 1u);
    // The child refers to the id of the set it was nested in, so the link upward is there again
    // after decoding.
    EXPECT_EQ(sets[0]->children()[0]->parentSetID(), 10u);
    EXPECT_EQ(sets[0]->children()[0]->activationState(), std::optional<TSInt32>(3));
    EXPECT_EQ(sets[1]->kind(), GItem::kItem_SmartSetProxy);
    EXPECT_EQ(sets[1]->parentWorkgroupID(), 1u);
}

namespace
{
// Writes sets nested one inside the other, with ids counting from 1. Each level opens an object
// and its childrenSets array, the second loop closes them in pairs, and the last two characters
// close the outer list. The innermost set has an empty array, so the text is well formed at any
// depth and only the depth can decide.
std::string NestedSets(size_t levels)
{
    std::string text = "{\"setDragItems\":[";
    for (size_t i = 0; i < levels; ++i)
        text += "{\"class\":\"SetProxy\",\"coreAgentID\":" + std::to_string(i + 1) + ",\"childrenSets\":[";
    for (size_t i = 0; i < levels; ++i)
        text += "]}";
    return text + "]}";
}
}  // namespace

TEST(DragCodecs, HostileSetDataIsRefused)
{
    struct SCase
    {
        const char* what;
        std::string data;
        bool accepted;
    };
    // Ends right where the id is expected, so each case supplies the id, whatever fields follow
    // it, and the closing brackets.
    const std::string item = "{\"setDragItems\":[{\"class\":\"SetProxy\",\"coreAgentID\":";
    // The cases come in pairs around a limit where there is one. 64 levels pass and 65 do not;
    // 4294967295 is the largest unsigned 32-bit id, and one more would wrap to 0 if it were cut
    // down. The set type is signed: 3000000000 would fit an unsigned number but is above
    // 2147483647. Values of the wrong JSON type are refused, not converted.
    const SCase cases[] = {
        {"sixty-four levels", NestedSets(64), true},
        {"sixty-five levels", NestedSets(65), false},
        {"brackets ten thousand deep", std::string(10000, '[') + std::string(10000, ']'), false},
        {"two MiB", item + "1,\"name\":\"" + std::string(2 * 1024 * 1024, 'x') + "\"}]}", false},
        {"truncated", item + "1,\"name\":\"a", false},
        {"a negative id", item + "-1}]}", false},
        {"an id past 32 bits", item + "4294967296}]}", false},
        {"the largest id", item + "4294967295}]}", true},
        {"an id as text", item + "\"7\"}]}", false},
        {"a name as a number", item + "1,\"name\":5}]}", false},
        {"children as an object", item + "1,\"childrenSets\":{}}]}", false},
        {"an unknown class", "{\"setDragItems\":[{\"class\":\"FontProxy\"}]}", false},
        {"no class", "{\"setDragItems\":[{\"coreAgentID\":1}]}", false},
        {"items not an array", "{\"setDragItems\":{}}", false},
        {"not an object", "[1,2,3]", false},
        {"empty text", "", false},
        {"a set type past 32 bits", item + "1,\"sharedSet\":3000000000}]}", false},
        {"a flag as a number", item + "1,\"serverPermActiveFlag\":1}]}", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The output starts with a set of its own. A refused text must leave it alone, so a caller
        // never sees a half-decoded list.
        SetsDragCodec::TSets sets{MakeSet(99, "kept", 1)};
        const TUInt32 code = SetsDragCodec::decode(c.data, sets);
        EXPECT_EQ(code == 0, c.accepted);
        if (!c.accepted)
        {
            ASSERT_EQ(sets.size(), 1u);
            EXPECT_EQ(sets[0]->name(), "kept");
        }
    }
}

TEST(DragCodecs, HostileFontDataIsRefused)
{
    struct SCase
    {
        const char* what;
        std::string data;
        bool accepted;
    };
    // Repeats "1," up to 2 MiB and then closes the list properly: the text is valid, so its size
    // is the only ground for refusing it.
    std::string big = "{\"draggedFontIdsKey\":[";
    while (big.size() < 2 * 1024 * 1024)
        big += "1,";
    big += "1]}";
    // The same limits as for sets, on a flat list: ids must be whole numbers from 0 to 4294967295,
    // written as numbers and not as text or arrays, and a missing key is an error rather than an
    // empty list.
    const SCase cases[] = {
        {"ids", "{\"draggedFontIdsKey\":[1,4294967295]}", true},
        {"two MiB", big, false},
        {"truncated", "{\"draggedFontIdsKey\":[1,2", false},
        {"a negative id", "{\"draggedFontIdsKey\":[-3]}", false},
        {"an id past 32 bits", "{\"draggedFontIdsKey\":[4294967296]}", false},
        {"an id as text", "{\"draggedFontIdsKey\":[\"1\"]}", false},
        {"nested arrays", "{\"draggedFontIdsKey\":[[1]]}", false},
        {"deep brackets", std::string(5000, '[') + std::string(5000, ']'), false},
        {"no ids", "{\"other\":[1]}", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The 77 plays the part of the kept set above: after a refusal the vector must hold it and
        // nothing more, even if some ids had been read before the error.
        std::vector<TUInt32> ids{77};
        EXPECT_EQ(FontsDragCodec::decode(c.data, ids) == 0, c.accepted);
        if (!c.accepted)
        {
            EXPECT_EQ(ids, std::vector<TUInt32>{77});
        }
    }
}
