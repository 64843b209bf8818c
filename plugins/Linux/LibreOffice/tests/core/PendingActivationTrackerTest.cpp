// The pending-activation tracker: conflicts between the two directions, and
// the check of soffice's view, which drops every checked record.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GlyphSealSupport.h"
#include "HostAppInterface.h"
#include "PendingActivationTracker.h"

namespace
{
// The caller owns the record returned and must release it. An id of 0 leaves the key out
// altogether, which makes the records without a database id that the tests below need.
CFMutableDictionaryRef Record(const char* name, long databaseID)
{
    CFStringRef text = CFStringCreateWithCString(kCFAllocatorDefault, name, kCFStringEncodingUTF8);
    CFMutableDictionaryRef record = GlyphSealSupport::CreateGlyphSealDictionary(text);
    CFRelease(text);
    if (databaseID != 0)
        GlyphSealSupport::SetDecimalValue(record, kGM_DatabaseIDKey, databaseID);
    return record;
}

// Record's reference is given up once the array holds the record, so the array alone keeps it
// alive and removing it there frees it.
void Add(CFMutableArrayRef array, const char* name, long databaseID)
{
    CFMutableDictionaryRef record = Record(name, databaseID);
    CFArrayAppendValue(array, record);
    CFRelease(record);
}

// The names in array order, so a comparison shows both which records are left and that their order
// is kept.
std::vector<std::string> Names(CFArrayRef array)
{
    std::vector<std::string> names;
    for (CFIndex i = 0; i < CFArrayGetCount(array); ++i)
        names.push_back(GlyphSealSupport::GetStringValue(static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(array, i)),
                                                         kGM_PostScriptNameKey));
    return names;
}
}  // namespace

TEST(PendingActivationTracker, IdenticalFontsFollowNameAndDatabaseID)
{
    // Only the record looked for has an id of 0 as a wildcard here: 0 against 13 matches, while 12
    // against 13 does not. Names must agree in case too.
    const struct
    {
        const char* name;
        const char* recordName;
        long recordID;
        const char* elementName;
        long elementID;
        bool removed;
    } cases[] = {
        {"same name, record id 0 matches any id", "Foo-Bold", 0, "Foo-Bold", 13, true},
        {"same name and id", "Foo-Bold", 12, "Foo-Bold", 12, true},
        {"same name, other id", "Foo-Bold", 12, "Foo-Bold", 13, false},
        {"names differing in case", "Foo-Bold", 0, "foo-bold", 0, false},
    };
    for (const auto& c : cases)
    {
        CFMutableArrayRef array = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
        Add(array, c.elementName, c.elementID);
        CFMutableDictionaryRef record = Record(c.recordName, c.recordID);
        EXPECT_EQ(c.removed, RemoveIdenticalFontFromArray(record, array)) << c.name;
        // The count is checked beside the return value, so a true without a removal, or a removal
        // reported as false, fails.
        EXPECT_EQ(c.removed ? 0 : 1, CFArrayGetCount(array)) << c.name;
        CFRelease(record);
        CFRelease(array);
    }
}

TEST(PendingActivationTracker, ConflictRemovalStopsWhenTheOtherDirectionIsEmpty)
{
    PendingActivationTracker tracker;
    // Asked before any getter has been called, so the tracker must cope with having nothing to
    // compare.
    EXPECT_EQ(0, tracker.RemoveConflictingPendingDeactivatedFonts()) << "no arrays yet";
    Add(tracker.GetPendingActivatedFonts(), "A", 1);
    Add(tracker.GetPendingActivatedFonts(), "B", 2);
    Add(tracker.GetPendingActivatedFonts(), "C", 3);
    Add(tracker.GetPendingDeactivatedFonts(), "A", 1);
    Add(tracker.GetPendingDeactivatedFonts(), "D", 4);
    // Removes from the deactivations what is also pending for activation. Only "A" with id 1 is in
    // both, so the result is 1 and "D" stays.
    EXPECT_EQ(1, tracker.RemoveConflictingPendingDeactivatedFonts());
    EXPECT_EQ(std::vector<std::string>{"D"}, Names(tracker.GetPendingDeactivatedFonts()));
    EXPECT_EQ(3, CFArrayGetCount(tracker.GetPendingActivatedFonts())) << "the other direction is untouched";
    Add(tracker.GetPendingDeactivatedFonts(), "B", 2);
    // The opposite direction: "B" is now in both and leaves the activations. "A" stays because its
    // deactivation was already removed above.
    EXPECT_EQ(1, tracker.RemoveConflictingPendingActivatedFonts());
    EXPECT_EQ((std::vector<std::string>{"A", "C"}), Names(tracker.GetPendingActivatedFonts()));
}

TEST(PendingActivationTracker, ACheckAsksTheHostLastRecordFirstAndDropsEveryCheckedRecord)
{
    PendingActivationTracker tracker;
    Add(tracker.GetPendingActivatedFonts(), "First", 1);
    Add(tracker.GetPendingActivatedFonts(), "Seen", 2);
    Add(tracker.GetPendingActivatedFonts(), "Third", 3);
    Add(tracker.GetPendingActivatedFonts(), "NoDatabaseID", 0);
    Add(tracker.GetPendingDeactivatedFonts(), "Gone", 5);
    std::vector<std::string> asked;
    // Notes every name it is asked for and knows only "Seen", so both answers occur among the
    // activations.
    const PendingActivationTracker::HostFontQuery host = [&](const std::string& name)
    {
        asked.push_back(name);
        return name == "Seen";
    };
    EXPECT_TRUE(tracker.CheckPendingActivationChanges(host));
    // Activations are asked before deactivations, each from the last record to the first; going
    // backwards, a removal does not shift the records still to come. "NoDatabaseID" is never asked
    // for. The answer does not decide what is dropped, since "Seen" and "First" both go.
    EXPECT_EQ((std::vector<std::string>{"Third", "Seen", "First", "Gone"}), asked);
    EXPECT_EQ(std::vector<std::string>{"NoDatabaseID"}, Names(tracker.GetPendingActivatedFonts()))
        << "a record without a database id stays";
    EXPECT_EQ(0, CFArrayGetCount(tracker.GetPendingDeactivatedFonts()));

    // Without soffice's font view nothing is asked or dropped.
    asked.clear();
    Add(tracker.GetPendingActivatedFonts(), "Later", 6);
    // A default-constructed query stands for a missing font view. The call still returns true, and
    // "Later" stays although it has an id, which makes two records with "NoDatabaseID".
    EXPECT_TRUE(tracker.CheckPendingActivationChanges(PendingActivationTracker::HostFontQuery()));
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(2, CFArrayGetCount(tracker.GetPendingActivatedFonts()));
}

namespace
{
// Its menu rebuild does nothing, so a callback from the core has no effect on the tests.
class RulesTestHostApp : public HostAppInterface
{
public:
    void RebuildWorkgroupsMenu() override {}
};
}  // namespace

// The core linked into these tests calls back into a host; there is none.
HostAppInterface* HostAppInterface::GetHostAppInterface()
{
    // Made on the first call and never deleted, so every caller gets the same object and it is
    // still there for code that runs at program exit.
    static HostAppInterface* const sInterface = new RulesTestHostApp();
    return sInterface;
}
