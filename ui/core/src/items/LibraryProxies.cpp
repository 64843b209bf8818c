/*
 * Implements the sets and libraries a list displays: their names, nesting, font counts, sort order
 * and cell pictures. A set adds up its counts by recursion through its child sets, while a library
 * holds three arrays of sets, swapped whole and handed to a notification for release. Names are
 * compared through two shared ICU collators, one plain and one numeric. Pictures come from a type
 * table, from an application's desktop file found in the XDG data folders, or from the online
 * state of one source shared by the libraries. Copies share their set arrays with the original.
 */
#include "LibraryProxies.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <sstream>

#include "DesktopEntryFile.h"
#include "GLocalizedStrings.h"
#include "GNotificationCenter.h"
#include "IItemSource.h"

const char* const WorkgroupProxy::kDeferredReleaseNotification = "Notification_WorkgroupTableDeferredRelease";

namespace
{
// The name orders: case-insensitive in the current locale; compare: also
// orders digit runs by their value ("Set 2" before "Set 10").
class GNameCollators
{
public:
    // Built on first use, so the default locale is read once; a later change of locale does not
    // reorder names.
    static GNameCollators& Shared()
    {
        static GNameCollators collators;
        return collators;
    }
    // The callers use the sign of the result alone, since the fallback after an ICU failure may
    // return values other than -1 and 1.
    int Compare(const std::string& left, const std::string& right, bool numeric)
    {
        std::lock_guard<std::mutex> guard(mLock);
        icu::Collator* collator = numeric ? mNumeric.get() : mPlain.get();
        // Without a collator, names sort by their bytes, where "Zoo" comes before "apple".
        if (collator == nullptr)
            return left.compare(right) < 0 ? -1 : (left == right ? 0 : 1);
        UErrorCode status = U_ZERO_ERROR;
        const UCollationResult result = collator->compareUTF8(left, right, status);
        return U_FAILURE(status) ? left.compare(right) : static_cast<int>(result);
    }

private:
    GNameCollators()
    {
        mPlain = Make(false);
        mNumeric = Make(true);
    }
    // Reports an ICU failure as null, which Compare tests for before each use.
    static std::unique_ptr<icu::Collator> Make(bool numeric)
    {
        UErrorCode status = U_ZERO_ERROR;
        // The C locale's collation is the code-point order, upper case first:
        // without a language of their own, names sort by the root order.
        icu::Locale locale = icu::Locale::getDefault();
        if (std::string(locale.getName()) == "en_US_POSIX")
            locale = icu::Locale::getRoot();
        std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(locale, status));
        if (U_FAILURE(status))
            return nullptr;
        // Secondary strength ignores case but keeps accents apart: "Arial" equals "ARIAL", while
        // "resume" differs from "résumé".
        collator->setStrength(icu::Collator::SECONDARY);
        if (numeric)
            collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
        // This also covers the numeric attribute: a collator that could not take it is dropped
        // rather than used with the wrong order.
        return U_FAILURE(status) ? nullptr : std::move(collator);
    }

    // One lock serves both collators, so comparisons run one at a time.
    std::mutex mLock;
    std::unique_ptr<icu::Collator> mPlain;
    std::unique_ptr<icu::Collator> mNumeric;
};

// Reduces a 64-bit difference to -1, 0 or 1, because a plain cast to int could lose its sign.
int Sign(TSInt64 value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// The library types' pictures and sort ranks.
const struct
{
    TSInt32 type;
    const char* picture;
    // Null where the picture does not depend on the connection; imageForCell then skips the online
    // test.
    const char* offlinePicture;
    // Lower ranks sort first. Types 1, 10, 11 and 100 share rank 2, so names decide the order
    // among them.
    TSInt32 rank;
} kWorkgroupTypes[] = {
    {0, "SetPaneWorkGroupServer", nullptr, 0},
    {1, "SetPaneWorkGroupServer", nullptr, 2},
    {2, "SetPaneWorkGroupPersonal", nullptr, 3},
    {3, "SetPaneLibraryPersonal", nullptr, 4},
    {4, "SetPaneSysMac", nullptr, 5},
    {7, "SetPaneWorkGroupServer", nullptr, 1},
    {8, "SetPaneGoogleWebFonts", nullptr, 6},
    {9, "SetPaneWorkgroupTypekit", nullptr, 7},
    {10, "SetPaneWorkgroupFontServer", "SetPaneWorkgroupFontServerOffline", 2},
    {11, "SetPaneWorkgroupCohortiaLib", "SetPaneWorkgroupCohortiaOffline", 2},
    {100, "SetPaneWorkGroupPreviewOnly", nullptr, 2},
};

// Guards gOnlineSource, because a weak_ptr must not be assigned in one thread while another reads
// it.
std::mutex gOnlineLock;
// Weak, so that the libraries do not keep the source alive.
std::weak_ptr<IItemSource> gOnlineSource;

// The XDG data folders that hold applications/, most important first.
// The file below folder whose path equals relative's but for ASCII case;
// empty when there is none. The agent keeps application identifiers
// upper-cased, while desktop-file ids are case-sensitive.
std::string FindIgnoringCase(const std::string& folder, const std::string& relative)
{
    namespace fs = std::filesystem;
    // Goes down one path component at a time and takes each name as the disk spells it:
    // "KDE/FOO.desktop" becomes "kde/foo.desktop" if that exists. An empty relative path leaves
    // the folder itself, which fails the file test at the end.
    fs::path found(folder);
    size_t start = 0;
    while (start < relative.size())
    {
        const size_t end = std::min(relative.find('/', start), relative.size());
        const std::string component = relative.substr(start, end - start);
        std::error_code error;
        bool matched = false;
        // The error-code forms keep an absent or unreadable folder from throwing; it counts as
        // having no match.
        for (fs::directory_iterator entry(found, error), last; !error && entry != last; entry.increment(error))
        {
            const std::string name = entry->path().filename().string();
            // The sizes must agree first, because strncasecmp looks at name.size() characters only
            // and would accept "foo" for "foobar".
            if (name.size() == component.size() && strncasecmp(name.c_str(), component.c_str(), name.size()) == 0)
            {
                found /= name;
                matched = true;
                break;
            }
        }
        if (!matched)
            return std::string();
        start = end + 1;
    }
    std::error_code error;
    return fs::is_regular_file(found, error) ? found.string() : std::string();
}

// The user's folder goes first, so that appIdentifierPath prefers a user's desktop file to a
// system one with the same id. An empty XDG variable counts as unset. The paths end in a slash,
// ready for a file name to be appended.
std::vector<std::string> ApplicationFolders()
{
    std::vector<std::string> folders;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (dataHome != nullptr && *dataHome != '\0')
        folders.push_back(dataHome);
    else if (home != nullptr)
        folders.push_back(std::string(home) + "/.local/share");
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    std::string dirs = dataDirs != nullptr && *dataDirs != '\0' ? dataDirs : "/usr/local/share:/usr/share";
    size_t start = 0;
    while (start <= dirs.size())
    {
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        // Empty parts are skipped: "/a::/b" gives "/a" and "/b".
        if (end > start)
            folders.push_back(dirs.substr(start, end - start));
        start = end + 1;
    }
    for (std::string& folder : folders)
        folder += "/applications/";
    return folders;
}

// An entry counts where it reads: a FIFO or an oversized file under its name
// is passed over as a missing one.
bool Reads(const std::string& path)
{
    // An empty path is how FindIgnoringCase reports that nothing matched.
    return !path.empty() && DesktopEntryFile::Read(path).has_value();
}

// The desktop file's Icon entry of its main group, or "".
std::string DesktopIcon(const std::string& path)
{
    std::istringstream file(DesktopEntryFile::Read(path).value_or(""));
    std::string line;
    bool inEntry = false;
    while (std::getline(file, line))
    {
        // Each group header switches the flag, so an Icon line in an action's group is not taken
        // for the application's. The exact "Icon=" prefix also passes over translated keys such as
        // "Icon[de]=".
        if (!line.empty() && line[0] == '[')
            inEntry = line == "[Desktop Entry]";
        else if (inEntry && line.compare(0, 5, "Icon=") == 0)
            return line.substr(5);
    }
    return std::string();
}
}  // namespace

// Zero means equal but for case, not identical text. Digits compare one by one here, which puts
// "Set 10" before "Set 2".
int LocalizedCaseInsensitiveCompare(const std::string& left, const std::string& right)
{
    return GNameCollators::Shared().Compare(left, right, false);
}

// The child vector is created here, which lets the other methods dereference mChildren without a
// null test.
SetProxy::SetProxy(EItemKind kind) : GItem(kind), mChildren(std::make_shared<std::vector<std::shared_ptr<SetProxy>>>())
{
    m_name = GLocalizedStrings::Get("NewSetName");
}

// Copies made through CopyInto share this vector, so a child added here shows up in them as well.
void SetProxy::addChildSet(const std::shared_ptr<SetProxy>& child)
{
    std::lock_guard<std::mutex> guard(mItemLock);
    mChildren->push_back(child);
}

// Hands out a copy of the list, so that the recursive methods can walk it without holding
// mItemLock.
std::vector<std::shared_ptr<SetProxy>> SetProxy::childSets() const
{
    std::lock_guard<std::mutex> guard(mItemLock);
    return *mChildren;
}

bool SetProxy::isExandable() const
{
    return !childSets().empty();
}

// A set without children has depth 1, one with a child and a grandchild has depth 3. The children
// must not form a cycle, because the recursion ends only at childless sets.
TSInt64 SetProxy::maxDepth() const
{
    TSInt64 deepest = 0;
    for (const auto& child : childSets())
        deepest = std::max(deepest, child->maxDepth());
    return 1 + deepest;
}

// The set counts itself: with two childless children the result is 3.
TSInt64 SetProxy::countOfThisSetAndDecendentSets() const
{
    TSInt64 count = 1;
    for (const auto& child : childSets())
        count += child->countOfThisSetAndDecendentSets();
    return count;
}

// Adds to what the caller passes in, so the totals must start at zero. If one pointer is null,
// none of the three is changed.
void SetProxy::addToCountsFonts(TSInt64* fonts, TSInt64* permFonts, TSInt64* tempFonts) const
{
    if (fonts == nullptr || permFonts == nullptr || tempFonts == nullptr)
        return;
    *fonts += fontCount();
    *permFonts += permActive();
    *tempFonts += tempActive();
    for (const auto& child : childSets())
        child->addToCountsFonts(fonts, permFonts, tempFonts);
}

// Works on the totals of the whole subtree. Of 10 fonts, 10 permanent give state 2, 10 temporary
// give 3, and 6 permanent with 4 temporary give 4; no active font gives 0, as does an empty set.
void SetProxy::calculateSetActivationState()
{
    TSInt64 fonts = 0;
    TSInt64 permanent = 0;
    TSInt64 temporary = 0;
    addToCountsFonts(&fonts, &permanent, &temporary);
    TSInt32 state = 0;
    if (fonts > 0 && permanent == fonts)
        state = 2;
    else if (fonts > 0 && temporary == fonts)
        state = 3;
    else if (permanent >= 1 || temporary >= 1)
        state = 4;
    setActivationState(state);
}

// Searches folder by folder, turning one more dash into a slash each round: "org-kde-app" is tried
// as org-kde-app.desktop, org/kde-app.desktop and org/kde/app.desktop. A spelling in an earlier
// folder therefore beats a better match in a later one.
std::optional<std::string> SetProxy::appIdentifierPath() const
{
    std::string id = appIdentifier();
    if (id.empty())
        return std::nullopt;
    // The length test keeps the pointer from starting before the text when the id is shorter than
    // the eight characters of ".desktop".
    if (id.size() < 8 || strncasecmp(id.c_str() + id.size() - 8, ".desktop", 8) != 0)
        id += ".desktop";
    for (const std::string& folder : ApplicationFolders())
    {
        // A desktop-file id names a subfolder by a dash: "kde-foo" may be kde/foo.
        std::string candidate = id;
        for (;;)
        {
            const std::string path = folder + candidate;
            if (Reads(path))
                return path;
            // Tried after the exact spelling, so that a file with the same case wins over one that
            // differs in it.
            const std::string matched = FindIgnoringCase(folder, candidate);
            if (Reads(matched))
                return matched;
            const size_t dash = candidate.find('-');
            if (dash == std::string::npos)
                break;
            candidate[dash] = '/';
        }
    }
    return std::nullopt;
}

// Keeps the extension but drops the folders: /usr/share/applications/kde/foo.desktop gives
// "foo.desktop". The result is empty when no desktop file is found.
std::string SetProxy::appName() const
{
    const std::optional<std::string> path = appIdentifierPath();
    if (!path)
        return std::string();
    const size_t slash = path->rfind('/');
    return slash == std::string::npos ? *path : path->substr(slash + 1);
}

// The application test comes first, so the server flag and the set type do not affect an
// application set's picture.
std::string SetProxy::imageForCell() const
{
    if (isAppSet())
    {
        const std::optional<std::string> path = appIdentifierPath();
        const std::string icon = path ? DesktopIcon(*path) : std::string();
        return icon.empty() ? "application-x-executable" : icon;
    }
    if (serverPermActiveFlag())
        return "SetPaneSvrPermSet";
    switch (setType())
    {
        case 1:
            return "SetPaneWGSet";
        case 0:
            return "SetPaneSet";
        default:
            return "SetPaneSystemFontDomain";
    }
}

std::string SetProxy::description() const
{
    const std::string setName = name();
    return "Set name: " + (setName.empty() ? std::string("No Name") : setName) +
           ", id: " + std::to_string(coreAgentID()) +
           " type: " + (kind() == kItem_SmartSetProxy ? "SmartSetProxy" : "SetProxy");
}

// Name and contents do not matter. The kind is compared too, which keeps a smart set apart from a
// plain set with the same id.
bool SetProxy::isEqual(const SetProxy& other) const
{
    return kind() == other.kind() && coreAgentID() == other.coreAgentID();
}

// The target must be new and not yet shared with other threads, because the lock taken below is
// the source's. The child vector is shared, not cloned.
void SetProxy::CopyInto(SetProxy& copy) const
{
    copy.setName(name());
    copy.setFontCount(fontCount());
    copy.setActivationState(activationState());
    copy.setCoreAgentID(coreAgentID());
    copy.setParentWorkgroupID(parentWorkgroupID());
    copy.setServerPermActiveFlag(serverPermActiveFlag());
    copy.setLoadedFromDatabase(loadedFromDatabase());
    copy.setSetType(setType());
    copy.setAppIdentifier(appIdentifier());
    copy.setCreatedBy(createdBy());
    copy.setCreatedDate(createdDate());
    copy.setModifiedBy(modifiedBy());
    copy.setModifiedDate(modifiedDate());
    copy.setParentSetID(parentSetID());
    copy.setPermActive(permActive());
    copy.setTempActive(tempActive());
    std::lock_guard<std::mutex> guard(mItemLock);
    copy.mChildren = mChildren;
}

std::shared_ptr<SetProxy> SetProxy::copy() const
{
    auto copy = std::make_shared<SetProxy>();
    CopyInto(*copy);
    return copy;
}

// Expects a list already in plain name order, without null entries. A set whose id is already
// listed is dropped, even under another name.
void SetProxy::addSetProxyToSortedArray(const std::shared_ptr<SetProxy>& set,
                                        std::vector<std::shared_ptr<SetProxy>>& sorted)
{
    if (!set)
        return;
    for (const auto& item : sorted)
        if (item->coreAgentID() == set->coreAgentID())
            return;
    const std::string name = set->name();
    auto at = sorted.begin();
    // Going past equal names puts a new "Beta" after an existing "beta", so sets with equal names
    // keep the order in which they were added.
    while (at != sorted.end() && GNameCollators::Shared().Compare((*at)->name(), name, false) <= 0)
        ++at;
    sorted.insert(at, set);
}

SmartSetProxy::SmartSetProxy() : SetProxy(kItem_SmartSetProxy)
{
    setName(GLocalizedStrings::Get("UntitledSmartSearch"));
}

// Equal names fall back to the id, which gives a stable order. The ids are widened first, because
// 1 - 2 in unsigned 32-bit arithmetic would be a large positive number.
int SmartSetProxy::compare(const SmartSetProxy& other) const
{
    const int byName = GNameCollators::Shared().Compare(name(), other.name(), true);
    if (byName != 0)
        return byName;
    return Sign(static_cast<TSInt64>(coreAgentID()) - static_cast<TSInt64>(other.coreAgentID()));
}

// Creates a SmartSetProxy behind the base pointer, which restoreFindControllerState relies on when
// it casts the result back.
std::shared_ptr<SetProxy> SmartSetProxy::copy() const
{
    auto copy = std::make_shared<SmartSetProxy>();
    CopyInto(*copy);
    copy->setSmartSetCriteriaArray(smartSetCriteriaArray());
    copy->setMatchesAllConditions(matchesAllConditions());
    copy->setIsLocked(isLocked());
    return copy;
}

WorkgroupProxy::WorkgroupProxy()
    : GItem(kItem_WorkgroupProxy), mStaticSets(std::make_shared<std::vector<std::shared_ptr<SetProxy>>>()),
      mSmartSets(std::make_shared<std::vector<std::shared_ptr<SetProxy>>>()),
      mAppSets(std::make_shared<std::vector<std::shared_ptr<SetProxy>>>())
{
    // This type is not in kWorkgroupTypes: until a real one is set, the library has no picture and
    // ranks at -1.
    m_workgroupType = -1;
}

std::vector<std::shared_ptr<SetProxy>> WorkgroupProxy::staticSetsInWorkgroup() const
{
    std::lock_guard<std::mutex> guard(mItemLock);
    return *mStaticSets;
}

std::vector<std::shared_ptr<SetProxy>> WorkgroupProxy::smartSetsInWorkgroup() const
{
    std::lock_guard<std::mutex> guard(mItemLock);
    return *mSmartSets;
}

std::vector<std::shared_ptr<SetProxy>> WorkgroupProxy::appSetsInWorkgroup() const
{
    std::lock_guard<std::mutex> guard(mItemLock);
    return *mAppSets;
}

// Builds the new array before locking and swaps pointers under the lock, so readers get either the
// old array or the new one whole.
void WorkgroupProxy::ReplaceSets(TSetArray WorkgroupProxy::*member, const std::vector<std::shared_ptr<SetProxy>>& sets)
{
    TSetArray replaced = std::make_shared<std::vector<std::shared_ptr<SetProxy>>>(sets);
    {
        std::lock_guard<std::mutex> guard(mItemLock);
        std::swap(this->*member, replaced);
    }
    // Posted after the lock is released, since an observer that asks this library for its sets
    // would otherwise deadlock. An empty old array is sent as null.
    postDeferredReleaseOfObject(replaced->empty() ? nullptr : replaced);
}

void WorkgroupProxy::setStaticSetsInWorkgroup(const std::vector<std::shared_ptr<SetProxy>>& sets)
{
    ReplaceSets(&WorkgroupProxy::mStaticSets, sets);
}

void WorkgroupProxy::setSmartSetsInWorkgroup(const std::vector<std::shared_ptr<SetProxy>>& sets)
{
    ReplaceSets(&WorkgroupProxy::mSmartSets, sets);
}

void WorkgroupProxy::setAppSetsInWorkgroup(const std::vector<std::shared_ptr<SetProxy>>& sets)
{
    ReplaceSets(&WorkgroupProxy::mAppSets, sets);
}

// The notification holds a reference to the array, so an observer that keeps it decides when the
// old sets are destroyed. With a null array the notification is still posted, without an object.
void WorkgroupProxy::postDeferredReleaseOfObject(const TSetArray& array)
{
    GNotification notification;
    notification.name = kDeferredReleaseNotification;
    if (array)
        notification.object = array;
    GNotificationCenter::Default().Post(notification);
}

// Tests the three arrays under one lock, so the answer describes a single moment.
bool WorkgroupProxy::isExandable() const
{
    std::lock_guard<std::mutex> guard(mItemLock);
    return !mStaticSets->empty() || !mSmartSets->empty() || !mAppSets->empty();
}

// A type missing from the table gets -1 and so sorts ahead of rank 0.
TSInt32 WorkgroupProxy::workgroupTypeSortOrder() const
{
    const TSInt32 type = workgroupType();
    for (const auto& entry : kWorkgroupTypes)
        if (entry.type == type)
            return entry.rank;
    return -1;
}

// Rank decides before name: type 7 with rank 1 precedes type 1 with rank 2 whatever they are
// called. The id settles equal names.
int WorkgroupProxy::compare(const WorkgroupProxy& other) const
{
    const TSInt32 rank = workgroupTypeSortOrder();
    const TSInt32 otherRank = other.workgroupTypeSortOrder();
    if (rank != otherRank)
        return rank < otherRank ? -1 : 1;
    const int byName = GNameCollators::Shared().Compare(name(), other.name(), true);
    if (byName != 0)
        return byName;
    return Sign(static_cast<TSInt64>(workgroupID()) - static_cast<TSInt64>(other.workgroupID()));
}

std::string WorkgroupProxy::imageForCell() const
{
    const TSInt32 type = workgroupType();
    for (const auto& entry : kWorkgroupTypes)
    {
        if (entry.type != type)
            continue;
        if (entry.offlinePicture != nullptr)
        {
            std::shared_ptr<IItemSource> source;
            {
                std::lock_guard<std::mutex> guard(gOnlineLock);
                // The strong reference keeps the source alive for the isOnline call, which runs
                // after the lock is released.
                source = gOnlineSource.lock();
            }
            // A source that was never set or is already gone counts as offline.
            if (!(source && source->isOnline()))
                return entry.offlinePicture;
        }
        return entry.picture;
    }
    return std::string();
}

std::string WorkgroupProxy::description() const
{
    return name() + ", core agent id: " + std::to_string(workgroupID()) + ", count: " + std::to_string(fontCount());
}

// Shares the three arrays with the original. The setters here replace an array instead of editing
// it, so giving one library new sets leaves the other's unchanged.
std::shared_ptr<WorkgroupProxy> WorkgroupProxy::copy() const
{
    auto copy = std::make_shared<WorkgroupProxy>();
    copy->setName(name());
    copy->setFontCount(fontCount());
    copy->setWorkgroupID(workgroupID());
    copy->setWorkgroupType(workgroupType());
    copy->setCreatedBy(createdBy());
    copy->setCreatedDate(createdDate());
    copy->setModifiedBy(modifiedBy());
    copy->setModifiedDate(modifiedDate());
    copy->setServerAssignedUUID(serverAssignedUUID());
    std::lock_guard<std::mutex> guard(mItemLock);
    copy->mStaticSets = mStaticSets;
    copy->mSmartSets = mSmartSets;
    copy->mAppSets = mAppSets;
    return copy;
}

void WorkgroupProxy::setOnlineStateSource(const std::weak_ptr<IItemSource>& source)
{
    std::lock_guard<std::mutex> guard(gOnlineLock);
    gOnlineSource = source;
}
