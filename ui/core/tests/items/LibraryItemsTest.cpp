// The library, set and smart-set items: the roll-up of a set tree's
// activation, name order, identity, copies, pictures and the deferred
// release of replaced set arrays.
#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>

#include "DesktopEntryFile.h"
#include "FmScopedEnv.h"
#include "FmTestSandbox.h"
#include "GNotificationCenter.h"
#include "LibraryProxies.h"
#include "UiFileTraps.h"

namespace
{
// The counts are the set's own, without those of its children; the roll-up adds the children's.
std::shared_ptr<SetProxy> Set(TUInt32 id, const std::string& name, TSInt64 fonts = 0, TSInt64 perm = 0,
                              TSInt64 temp = 0)
{
    auto set = std::make_shared<SetProxy>();
    set->setCoreAgentID(id);
    set->setName(name);
    set->setFontCount(fonts);
    set->setPermActive(perm);
    set->setTempActive(temp);
    return set;
}

std::vector<std::string> Names(const std::vector<std::shared_ptr<SetProxy>>& sets)
{
    std::vector<std::string> names;
    for (const auto& set : sets)
        names.push_back(set->name());
    return names;
}
}  // namespace

// A set's state comes from the totals of its whole tree, so children can change what the parent
// shows.
TEST(SetItems, ActivationStateRollsUpTheTree)
{
    struct SCase
    {
        const char* name;
        std::vector<std::array<TSInt64, 3>> tree;  // the parent first, then its children
        TSInt32 state;
    };
    // In the second case the tree has 3 fonts, 3 permanent and 2 temporary: permanent is tested
    // first, so the state is 2. With 1 permanent of 3 it's mixed, 4. An active count without any
    // fonts also gives 4, not 0.
    const std::vector<SCase> cases = {
        {"no fonts anywhere", {{0, 0, 0}, {0, 0, 0}}, 0},
        {"all permanent, some also counted temporary", {{2, 2, 1}, {1, 1, 1}}, 2},
        {"all temporary", {{2, 0, 2}, {1, 0, 1}}, 3},
        {"one of three permanent", {{3, 1, 0}}, 4},
        {"no fonts but an active count", {{0, 1, 0}}, 4},
        {"none active", {{3, 0, 0}, {2, 0, 0}}, 0},
    };
    for (const SCase& c : cases)
    {
        auto parent = Set(1, "parent", c.tree[0][0], c.tree[0][1], c.tree[0][2]);
        // Entry 0 is the parent, so children start at 1 and get ids from 2 up, which keeps them
        // apart from the parent's id 1.
        for (size_t i = 1; i < c.tree.size(); ++i)
            parent->addChildSet(Set(static_cast<TUInt32>(i + 1), "child", c.tree[i][0], c.tree[i][1], c.tree[i][2]));
        parent->calculateSetActivationState();
        // The state is optional; comparing it as such makes a state that was never calculated fail
        // instead of passing as 0.
        EXPECT_EQ(std::optional<TSInt32>(c.state), parent->activationState()) << c.name;
    }

    auto parent = Set(1, "p", 5, 1, 1);
    parent->addChildSet(Set(2, "c", 5, 1, 1));
    TSInt64 fonts = 0, perm = 0, temp = 0;
    // One null pointer makes the call add nothing, not even to the two totals that were given, so
    // a caller never gets partial sums.
    parent->addToCountsFonts(&fonts, nullptr, &temp);
    EXPECT_EQ(0, fonts + perm + temp);
    parent->addToCountsFonts(&fonts, &perm, &temp);
    EXPECT_EQ(10, fonts);
    // Depth counts the parent itself, so a parent with one child has depth 2.
    EXPECT_EQ(2, parent->maxDepth());
    EXPECT_EQ(2, parent->countOfThisSetAndDecendentSets());
}

TEST(SetItems, NameOrderIdentityAndCopies)
{
    std::vector<std::shared_ptr<SetProxy>> sorted;
    // Case is ignored in the order: "Alpha" and "alpha" come before "beta", though by byte value
    // the capital alone would lead.
    for (const auto& set : {Set(1, "beta"), Set(2, "Alpha"), Set(3, "gamma"), Set(4, "alpha")})
        SetProxy::addSetProxyToSortedArray(set, sorted);
    EXPECT_EQ((std::vector<std::string>{"Alpha", "alpha", "beta", "gamma"}), Names(sorted));
    // Id 3 is already in the array as "gamma", so the array stays at four sets: an id appears
    // once, whatever its name.
    SetProxy::addSetProxyToSortedArray(Set(3, "aaa"), sorted);
    EXPECT_EQ(4u, sorted.size());

    SmartSetProxy smart;
    smart.setCoreAgentID(1);
    EXPECT_FALSE(sorted[1]->isEqual(smart));
    EXPECT_TRUE(Set(1, "x")->isEqual(*Set(1, "other name")));

    auto two = std::make_shared<SmartSetProxy>();
    // The ids 9 and 1 run against the expected order, so it must come from the names. Digits
    // compare as numbers: 2 comes before 10, while plain text would put "10" first.
    two->setName("Set 2");
    two->setCoreAgentID(9);
    auto ten = std::make_shared<SmartSetProxy>();
    ten->setName("set 10");
    ten->setCoreAgentID(1);
    EXPECT_LT(two->compare(*ten), 0);
    EXPECT_GT(ten->compare(*two), 0);
    auto twin = std::make_shared<SmartSetProxy>();
    twin->setName("SET 2");
    // The names now differ only in case, and the expected order is that of the ids, 9 before 10.
    twin->setCoreAgentID(10);
    EXPECT_LT(two->compare(*twin), 0);

    auto parent = Set(5, "parent");
    const auto copy = parent->copy();
    // Added after the copy was made, yet the copy has it too: a copied set shares its children
    // with the original.
    parent->addChildSet(Set(6, "late child"));
    EXPECT_EQ(1u, copy->children().size());
    two->setSmartSetCriteriaArray({GDictionary::Make()});
    two->setIsLocked(true);
    const auto smartCopy = two->copy();
    // The casts below don't check the type at run time, so the kind has to be right before they
    // are used.
    ASSERT_EQ(GItem::kItem_SmartSetProxy, smartCopy->kind());
    EXPECT_TRUE(std::static_pointer_cast<SmartSetProxy>(smartCopy)->isLocked());
    EXPECT_EQ(1u, std::static_pointer_cast<SmartSetProxy>(smartCopy)->smartSetCriteriaArray().size());
}

TEST(LibraryItems, OrderPicturesAndDeferredRelease)
{
    auto library = [](TUInt32 id, TSInt32 type, const std::string& name)
    {
        auto workgroup = std::make_shared<WorkgroupProxy>();
        workgroup->setWorkgroupID(id);
        workgroup->setWorkgroupType(type);
        workgroup->setName(name);
        return workgroup;
    };
    std::vector<std::shared_ptr<WorkgroupProxy>> libraries = {
        library(1, 9, "Typekit"), library(2, 3, "Local 10"), library(3, 3, "local 2"), library(4, 100, "Preview"),
        library(5, 0, "All"),     library(6, 1, "Global"),   library(7, 42, "Odd"),    library(8, 7, "Admin"),
        library(9, 4, "System"),  library(10, 8, "Google"),
    };
    // std::sort needs a strict less-than, so the three-way result is tested with < 0; <= would
    // break its rules for equal items.
    std::sort(libraries.begin(), libraries.end(), [](const auto& a, const auto& b) { return a->compare(*b) < 0; });
    std::vector<std::string> names;
    for (const auto& workgroup : libraries)
        names.push_back(workgroup->name());
    // The groups follow a fixed order of types, 0, 7, 1, 100, 3, 4, 8, 9, and not their numbers.
    // The unknown type 42 comes before them all. Within type 3 the names decide, by number and
    // without case, so "local 2" precedes "Local 10".
    EXPECT_EQ((std::vector<std::string>{"Odd", "All", "Admin", "Global", "Preview", "local 2", "Local 10", "System",
                                        "Google", "Typekit"}),
              names);
    EXPECT_EQ("SetPaneWorkGroupPreviewOnly", library(1, 100, "p")->imageForCell());
    EXPECT_EQ("", library(1, 42, "x")->imageForCell());
    EXPECT_EQ("SetPaneWorkgroupFontServerOffline", library(1, 10, "cloud")->imageForCell());

    std::vector<std::any> released;
    // The observer writes to a local vector by reference, so it must be removed before that vector
    // goes away.
    GNotificationCenter::Default().AddObserver(&released, WorkgroupProxy::kDeferredReleaseNotification, nullptr,
                                               [&](const GNotification& n) { released.push_back(n.object); });
    auto workgroup = library(1, 3, "L");
    // The first call replaces nothing and posts an empty object. The second posts the old array
    // holding "a", so whoever receives it can keep the array alive and let go of it later.
    workgroup->setStaticSetsInWorkgroup({Set(1, "a")});
    workgroup->setStaticSetsInWorkgroup({Set(2, "b")});
    GNotificationCenter::Default().RemoveObserver(&released);
    ASSERT_EQ(2u, released.size());
    EXPECT_FALSE(released[0].has_value());
    // Given a pointer, std::any_cast returns null for another type instead of throwing, so the
    // next check can report it.
    const TSetArray* old = std::any_cast<TSetArray>(&released[1]);
    ASSERT_NE(nullptr, old);
    EXPECT_EQ((std::vector<std::string>{"a"}), Names(**old));
    EXPECT_TRUE(workgroup->isExandable());
    const auto copy = workgroup->copy();
    EXPECT_EQ((std::vector<std::string>{"b"}), Names(copy->staticSetsInWorkgroup()));
}

TEST(SetItems, ApplicationSetsShowTheirDesktopFile)
{
    const char* home = std::getenv("HOME");
    // Checked first, because building a std::string from a null pointer is undefined.
    ASSERT_NE(nullptr, home);
    const std::string folder = std::string(home) + "/.local/share/applications";
    ASSERT_EQ(0, std::system(("mkdir -p '" + folder + "'").c_str()));
    // The stream is a temporary, so the file is closed and complete when the statement ends. The
    // second section has its own Icon line to show that only the one in [Desktop Entry] is used.
    std::ofstream(folder + "/org.example.Writer.desktop") << "[Desktop Entry]\nName=Writer\nIcon=example-writer\n"
                                                             "[Desktop Action New]\nIcon=other\n";
    setenv("XDG_DATA_HOME", (std::string(home) + "/.local/share").c_str(), 1);
    auto set = Set(1, "Writer");
    set->setAppIdentifier("org.example.Writer");
    EXPECT_TRUE(set->isAppSet());
    EXPECT_EQ("org.example.Writer.desktop", set->appName());
    EXPECT_EQ("example-writer", set->imageForCell());
    // As the agent keeps it: upper-cased, with its suffix.
    set->setAppIdentifier("ORG.EXAMPLE.WRITER.DESKTOP");
    EXPECT_EQ("org.example.Writer.desktop", set->appName());
    EXPECT_EQ("example-writer", set->imageForCell());
    // With no entry file of that name, the set falls back to a general application icon instead of
    // none.
    set->setAppIdentifier("org.example.Missing");
    EXPECT_EQ("application-x-executable", set->imageForCell());
    // An application's icon would hide the pictures that follow, so the identifier is cleared
    // first. The flag is then dropped before the type is set, for the same reason.
    set->setAppIdentifier("");
    set->setServerPermActiveFlag(true);
    EXPECT_EQ("SetPaneSvrPermSet", set->imageForCell());
    set->setServerPermActiveFlag(false);
    set->setSetType(3);
    EXPECT_EQ("SetPaneSystemFontDomain", set->imageForCell());
}

// Anyone who may write in the user's applications folder may leave a FIFO or
// a huge file under an application set's entry name: the set's entry and
// icon come at once, from the next folder's entry, as when the name holds
// nothing.
TEST(SetItems, AnApplicationEntryThatIsAFifoOrPastTheBoundIsPassedOver)
{
    const std::string root = FmTestMakeTempFolder("apps");
    const std::string trap = root + "/user/applications/org.example.Trap.desktop";
    const std::string kept = root + "/system/applications/org.example.Trap.desktop";
    std::filesystem::create_directories(root + "/system/applications");
    std::ofstream(kept) << "[Desktop Entry]\nName=Trap\nIcon=system-icon\n";
    // The user's folder is searched before the system one, so the trap is met first and has to be
    // passed over to reach the good entry.
    FmScopedEnv dataHome("XDG_DATA_HOME", root + "/user");
    FmScopedEnv dataDirs("XDG_DATA_DIRS", root + "/system");
    for (const EUiFileTrap kind : kUiFileTraps)
    {
        SCOPED_TRACE(UiFileTrapName(kind));
        // The trap's text names user-icon, so if its content were used the icon check would show
        // it.
        UiPlaceFileTrap(kind, trap, "[Desktop Entry]\nIcon=user-icon\n", DesktopEntryFile::kMaxBytes);
        // A new set for each kind of trap, so nothing looked up for the previous kind can answer
        // for this one.
        auto set = Set(1, "Trap");
        set->setAppIdentifier("org.example.Trap");
        // The lambda holds its own shared pointer to the set, which keeps the set alive for as
        // long as the read runs.
        const auto seen = UiReadWithin([set] { return std::make_pair(set->appIdentifierPath(), set->imageForCell()); },
                                       {trap});
        // The result is empty when the read didn't finish in time, so it must be tested before
        // it's dereferenced.
        ASSERT_TRUE(seen) << "the set waits on a FIFO";
        EXPECT_EQ(kept, seen->first.value_or("<none>"));
        EXPECT_EQ("system-icon", seen->second);
    }
}
