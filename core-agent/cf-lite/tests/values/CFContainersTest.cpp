/*
 * Exercises dictionaries, arrays and data objects through the CoreFoundation C calls, checking
 * contents, order, equality and ownership. Each test builds its own containers, so the tests share
 * no objects and can run in any order. CFRef holds the one reference a Create call returns and
 * gives it up at the end of its scope, which lets the tests read CFGetRetainCount as one for the
 * local ref plus one for each place a container holds the object. The closing death test covers
 * calls that must end the process.
 */
#include "CFLiteTestRef.h"
#include "CoreFoundationLiteValues.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The CFType callbacks make the dictionary retain its keys and values and match keys by content.
// Tests that pass temporary strings depend on both. Capacity 0 sets no limit.
CFRef<CFMutableDictionaryRef> NewDictionary()
{
    return CFRef<CFMutableDictionaryRef>(CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
}

// CFNumberCreate reads the value through an untyped pointer, so T must have the size and format
// that type names. Callers spell T out so that a literal such as 17 is converted before its
// address is taken.
template <class T>
CFRef<CFNumberRef> Number(CFNumberType type, T value)
{
    return CFRef<CFNumberRef>(CFNumberCreate(nullptr, type, &value));
}

TEST(CFDictionary, RemovingAKeyKeepsTheOthersFoundAndInOrder)
{
    auto dict = NewDictionary();
    const char* const names[] = {"a", "b", "c", "d"};
    // The temporary strings give up their references at the end of each statement, so the pairs
    // survive through the dictionary's own retains.
    for (const char* name : names)
        CFDictionarySetValue(dict.get(), MakeString(name).get(), MakeString(name).get());
    CFDictionaryRemoveValue(dict.get(), MakeString("b").get());
    // Removing a key that is not there must change nothing; the count of 3 below covers both
    // removals.
    CFDictionaryRemoveValue(dict.get(), MakeString("absent").get());
    EXPECT_EQ(CFDictionaryGetCount(dict.get()), 3);
    EXPECT_FALSE(CFDictionaryContainsKey(dict.get(), MakeString("b").get()));
    for (const char* name : {"a", "c", "d"})
        EXPECT_TRUE(CFDictionaryContainsKey(dict.get(), MakeString(name).get())) << name;
    // The call writes one pointer for each pair and is given no buffer size, so this array must
    // have room for the full count.
    const void* keys[3];
    CFDictionaryGetKeysAndValues(dict.get(), keys, nullptr);
    // With b gone the order is a, c, d. Filling the gap with the last pair would put d at index 1.
    EXPECT_TRUE(CFEqual(keys[1], MakeString("c").get())) << "the later pairs keep their order";
    // A key removed and set again is found once.
    CFDictionaryRemoveValue(dict.get(), MakeString("a").get());
    CFDictionarySetValue(dict.get(), MakeString("a").get(), MakeString("again").get());
    EXPECT_EQ(CFDictionaryGetCount(dict.get()), 3);
    EXPECT_TRUE(CFEqual(CFDictionaryGetValue(dict.get(), MakeString("a").get()), MakeString("again").get()));
    // Taking out the first pair shifts the rest, so a later key is looked up again to show its
    // position is still right.
    EXPECT_TRUE(CFDictionaryContainsKey(dict.get(), MakeString("d").get()));
}

TEST(CFDictionary, EverySizeFindsItsKeysByContentAndKeepsTheirOrderThroughRemovals)
{
    // Small dictionaries are searched entry by entry, larger ones through
    // their index, which they build on the way: both sides of that size.
    auto Key = [](int i) { return MakeString(("key" + std::to_string(i)).c_str()); };
    // Size 1 is emptied by the removals below, so it also covers a dictionary that is refilled
    // after losing its last pair.
    for (int size : {1, 15, 16, 17, 40}) {
        SCOPED_TRACE(size);
        auto dict = NewDictionary();
        for (int i = 0; i < size; ++i)
            CFDictionarySetValue(dict.get(), Key(i).get(),
                                 Number<int32_t>(kCFNumberSInt32Type, i).get());
        // Removes indexes 0, 3, 6 and so on, from the front, middle and sometimes the end. Size 16
        // loses 0, 3, 6, 9, 12 and 15 and keeps 10 pairs; size 40 loses 14 and keeps 26.
        for (int i = 0; i < size; i += 3)
            CFDictionaryRemoveValue(dict.get(), Key(i).get());
        // Filled in rising order, which is also the order of insertion, so it doubles as the
        // expected key order.
        std::vector<int> kept;
        for (int i = 0; i < size; ++i) {
            const void* value = CFDictionaryGetValue(dict.get(), Key(i).get());
            EXPECT_EQ(value == nullptr, i % 3 == 0) << i;
            if (value == nullptr)
                continue;
            // No stored number is -1, so a conversion that writes nothing shows up in the
            // comparison.
            int32_t number = -1;
            CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, &number);
            EXPECT_EQ(number, i);
            kept.push_back(i);
        }
        // Must stop the test on a mismatch: the buffer below is sized from kept, and a larger
        // count would be written past its end.
        ASSERT_EQ(CFDictionaryGetCount(dict.get()), static_cast<CFIndex>(kept.size()));
        std::vector<const void*> keys(kept.size());
        CFDictionaryGetKeysAndValues(dict.get(), keys.data(), nullptr);
        for (size_t at = 0; at < kept.size(); ++at)
            EXPECT_TRUE(CFEqual(keys[at], Key(kept[at]).get())) << at;
        // A key removed and set again is found once, last.
        CFDictionarySetValue(dict.get(), Key(0).get(), MakeString("again").get());
        // The second set finds the key just added and replaces its value, so the count grows by
        // one and not two.
        CFDictionarySetValue(dict.get(), Key(0).get(), MakeString("again").get());
        EXPECT_EQ(CFDictionaryGetCount(dict.get()), static_cast<CFIndex>(kept.size() + 1));
        // The buffer needs a slot for the key added back before the keys are listed again.
        keys.resize(kept.size() + 1);
        CFDictionaryGetKeysAndValues(dict.get(), keys.data(), nullptr);
        EXPECT_TRUE(CFEqual(keys.back(), Key(0).get()));
        // An immutable copy finds the same keys.
        CFRef<CFMutableDictionaryRef> copy(CFDictionaryCreateMutableCopy(nullptr, 0, dict.get()));
        EXPECT_TRUE(CFEqual(copy.get(), dict.get()));
    }
}

TEST(CFDictionary, KeysAreFoundByContentAcrossNumberTypes)
{
    auto dict = NewDictionary();
    CFRef<CFStringRef> name = MakeString("PostScriptName");
    CFRef<CFStringRef> value = MakeString("ArialMT");
    // Both refs stay alive so that the lookup can be checked by address: it must return the very
    // object stored, not an equal one.
    CFDictionarySetValue(dict.get(), name.get(), value.get());
    // Another string object with the same text finds it.
    EXPECT_EQ(CFDictionaryGetValue(dict.get(), MakeString("PostScriptName").get()), value.get());
    // Key matching is case sensitive.
    EXPECT_EQ(CFDictionaryGetValue(dict.get(), MakeString("postscriptname").get()), nullptr);

    // A font id stored under an SInt32 number is found by any number of the same value.
    CFRef<CFStringRef> preview = MakeString("preview");
    CFDictionarySetValue(dict.get(), Number<int32_t>(kCFNumberSInt32Type, 17).get(), preview.get());
    // Each case owns its number through a CFRef, so the keys live until the loop is done.
    struct Key {
        const char* name;
        CFRef<CFNumberRef> key;
        bool found;
    } cases[] = {
        {"char", Number<signed char>(kCFNumberCharType, 17), true},
        {"short", Number<short>(kCFNumberShortType, 17), true},
        {"long", Number<long>(kCFNumberLongType, 17), true},
        {"long long", Number<long long>(kCFNumberLongLongType, 17), true},
        {"float", Number<float>(kCFNumberFloatType, 17.0f), true},
        {"double", Number<double>(kCFNumberDoubleType, 17.0), true},
        {"17.5", Number<double>(kCFNumberDoubleType, 17.5), false},
        {"18", Number<int>(kCFNumberIntType, 18), false},
    };
    // The 17.5 case fails if a lookup truncates to an integer, since it would then match 17.
    for (const Key& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(CFDictionaryContainsKey(dict.get(), k.key.get()), k.found);
        EXPECT_EQ(CFDictionaryGetValue(dict.get(), k.key.get()), k.found ? preview.get() : nullptr);
    }
    // Setting under an equal key of another type replaces, it does not add.
    CFDictionarySetValue(dict.get(), Number<double>(kCFNumberDoubleType, 17.0).get(), value.get());
    // One pair for the name and one for the number: 17.0 landed on the entry stored under the
    // integer 17.
    EXPECT_EQ(CFDictionaryGetCount(dict.get()), 2);
    EXPECT_EQ(CFDictionaryGetValue(dict.get(), Number<short>(kCFNumberShortType, 17).get()), value.get());
    // A string of the digits is another key.
    EXPECT_FALSE(CFDictionaryContainsKey(dict.get(), MakeString("17").get()));
}

TEST(CFDictionary, AddKeepsAPresentValueAndSetReplacesIt)
{
    auto dict = NewDictionary();
    CFRef<CFStringRef> key = MakeString("smartListName");
    CFRef<CFStringRef> first = MakeString("first");
    CFRef<CFStringRef> second = MakeString("second");
    // From here a count of 1 means that just the local ref holds the object, and 2 means that the
    // dictionary holds it too.
    CFDictionaryAddValue(dict.get(), key.get(), first.get());
    CFDictionaryAddValue(dict.get(), MakeString("smartListName").get(), second.get());
    EXPECT_EQ(CFDictionaryGetValue(dict.get(), key.get()), first.get());
    EXPECT_EQ(CFGetRetainCount(second.get()), 1); // not held
    CFDictionarySetValue(dict.get(), MakeString("smartListName").get(), second.get());
    EXPECT_EQ(CFDictionaryGetValue(dict.get(), key.get()), second.get());
    EXPECT_EQ(CFDictionaryGetCount(dict.get()), 1);
    EXPECT_EQ(CFGetRetainCount(first.get()), 1);  // released when replaced
    EXPECT_EQ(CFGetRetainCount(second.get()), 2);
    // Two equal key objects were passed since; had either replaced the stored one, this count
    // would be 1.
    EXPECT_EQ(CFGetRetainCount(key.get()), 2);    // the first key object stays
    // Setting the value it already holds keeps it alive.
    CFDictionarySetValue(dict.get(), key.get(), second.get());
    // The retain of the new value and the release of the old one hit the same object and must
    // cancel out.
    EXPECT_EQ(CFGetRetainCount(second.get()), 2);
    const void* out = nullptr;
    EXPECT_TRUE(CFDictionaryGetValueIfPresent(dict.get(), key.get(), &out));
    EXPECT_EQ(out, second.get());
    // Preset to a known pointer to show that a miss leaves the caller's variable untouched.
    out = first.get();
    EXPECT_FALSE(CFDictionaryGetValueIfPresent(dict.get(), MakeString("absent").get(), &out));
    EXPECT_EQ(out, first.get());
}

TEST(CFDictionary, HoldsItsPairsUntilDestroyedAndListsThemInAdditionOrder)
{
    CFRef<CFStringRef> a = MakeString("a"), b = MakeString("b"), c = MakeString("c");
    {
        auto dict = NewDictionary();
        CFDictionarySetValue(dict.get(), c.get(), a.get());
        CFDictionarySetValue(dict.get(), a.get(), b.get());
        CFDictionarySetValue(dict.get(), b.get(), c.get());
        // One local ref, one retain as the value of c and one as the key for b.
        EXPECT_EQ(CFGetRetainCount(a.get()), 3);
        std::vector<const void*> keys(3), values(3);
        CFDictionaryGetKeysAndValues(dict.get(), keys.data(), values.data());
        // Vectors of pointers compare by address, so this checks the stored objects as well as
        // their order, which is neither sorted nor reversed.
        EXPECT_EQ(keys, (std::vector<const void*>{c.get(), a.get(), b.get()}));
        EXPECT_EQ(values, (std::vector<const void*>{a.get(), b.get(), c.get()}));
    }
    // The dictionary's scope has ended, so its key and value retains must both be gone.
    EXPECT_EQ(CFGetRetainCount(a.get()), 1);
    EXPECT_EQ(CFGetRetainCount(b.get()), 1);
    EXPECT_EQ(CFGetRetainCount(c.get()), 1);

    // The first and third keys are the same object with different values, so three inputs give two
    // pairs.
    const void* keys[] = {a.get(), b.get(), a.get()};
    const void* values[] = {kCFBooleanTrue, kCFBooleanFalse, kCFBooleanFalse};
    CFRef<CFDictionaryRef> fixed(CFDictionaryCreate(nullptr, keys, values, 3, &kCFTypeDictionaryKeyCallBacks,
                                                    &kCFTypeDictionaryValueCallBacks));
    EXPECT_EQ(CFDictionaryGetCount(fixed.get()), 2); // the repeated key keeps its last value
    EXPECT_EQ(CFDictionaryGetValue(fixed.get(), a.get()), kCFBooleanFalse);
}

TEST(CFDictionary, NullCallbacksHoldPlainPointersFoundByAddress)
{
    // Plain integers are not CF objects, so retaining, hashing or comparing them as such would be
    // invalid. Without callbacks the dictionary may treat them as addresses and nothing more.
    static int first, second;
    CFRef<CFMutableDictionaryRef> dict(CFDictionaryCreateMutable(nullptr, 0, nullptr, nullptr));
    CFDictionarySetValue(dict.get(), &first, &second);
    EXPECT_EQ(CFDictionaryGetValue(dict.get(), &first), &second);
    EXPECT_EQ(CFDictionaryGetValue(dict.get(), &second), nullptr);

    CFRef<CFStringRef> s = MakeString("x");
    CFRef<CFMutableDictionaryRef> raw(CFDictionaryCreateMutable(nullptr, 0, nullptr, nullptr));
    CFDictionarySetValue(raw.get(), s.get(), s.get());
    // Nothing was retained, so the caller must keep the string alive while the dictionary refers
    // to it. Here s is declared first and therefore outlives raw.
    EXPECT_EQ(CFGetRetainCount(s.get()), 1);
    EXPECT_EQ(CFDictionaryGetValue(raw.get(), MakeString("x").get()), nullptr); // another object
}

TEST(CFArray, RetainsWhatItHoldsAndComparesByContent)
{
    CFRef<CFStringRef> name = MakeString("Arial");
    // Exactly three values are appended, so the test holds whether the capacity is a limit or a
    // hint.
    CFRef<CFMutableArrayRef> array(CFArrayCreateMutable(nullptr, 3, &kCFTypeArrayCallBacks));
    CFArrayAppendValue(array.get(), name.get());
    CFArrayAppendValue(array.get(), kCFBooleanTrue);
    CFArrayAppendValue(array.get(), name.get());
    EXPECT_EQ(CFArrayGetCount(array.get()), 3);
    EXPECT_EQ(CFArrayGetValueAtIndex(array.get(), 1), kCFBooleanTrue);
    // Each slot retains separately: one local ref plus two slots.
    EXPECT_EQ(CFGetRetainCount(name.get()), 3);

    CFRef<CFStringRef> same = MakeString("Arial");
    // Uses a second string object with the same text, so equality has to come from the elements'
    // contents and not their addresses.
    const void* values[] = {same.get(), kCFBooleanTrue, same.get()};
    CFRef<CFArrayRef> fixed(CFArrayCreate(nullptr, values, 3, &kCFTypeArrayCallBacks));
    EXPECT_TRUE(CFEqual(array.get(), fixed.get()));
    // Equal objects must hash alike, or a lookup by hash could miss an equal key. The unequal
    // array below gets no hash check because different contents may collide.
    EXPECT_EQ(CFHash(array.get()), CFHash(fixed.get()));
    const void* other[] = {same.get(), kCFBooleanFalse, same.get()};
    CFRef<CFArrayRef> different(CFArrayCreate(nullptr, other, 3, &kCFTypeArrayCallBacks));
    EXPECT_FALSE(CFEqual(array.get(), different.get()));

    // Assigning an empty ref drops the last reference to the array, which must release both slots:
    // from 3 back to 1.
    array = CFRef<CFMutableArrayRef>();
    EXPECT_EQ(CFGetRetainCount(name.get()), 1);
}

TEST(CFArray, SetAndRemoveKeepTheCountsOfWhatTheyHold)
{
    CFRef<CFMutableArrayRef> array(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    auto a = MakeString("a");
    auto b = MakeString("b");
    auto c = MakeString("c");
    for (CFStringRef value : {a.get(), b.get(), c.get()})
        CFArrayAppendValue(array.get(), value);
    // Taken as the baseline for a as well, since each string has one local ref and one slot at
    // this point.
    const CFIndex held = CFGetRetainCount(b.get());
    CFArrayRemoveValueAtIndex(array.get(), 1);
    EXPECT_EQ(CFArrayGetCount(array.get()), 2);
    EXPECT_EQ(CFGetRetainCount(b.get()), held - 1) << "the removed value is released";
    EXPECT_EQ(CFArrayGetValueAtIndex(array.get(), 1), c.get()) << "later values move down";
    CFArraySetValueAtIndex(array.get(), 0, a.get());
    EXPECT_EQ(CFGetRetainCount(a.get()), held) << "setting a value over itself keeps it";
    // b comes back into the array and a leaves it, so one call must both retain and release.
    CFArraySetValueAtIndex(array.get(), 0, b.get());
    EXPECT_EQ(CFGetRetainCount(b.get()), held);
    EXPECT_EQ(CFGetRetainCount(a.get()), held - 1);
    // Two values are left, so index 2 equals the count.
    CFArraySetValueAtIndex(array.get(), 2, a.get());
    EXPECT_EQ(CFArrayGetCount(array.get()), 3) << "setting at the count appends";
}

TEST(CFDictionary, MutableCopyHoldsThePairsInOrderAndChangesAlone)
{
    // Empty, so null key and value arrays are accepted with a count of 0. It serves as the
    // immutable source at the end.
    CFRef<CFDictionaryRef> source(CFDictionaryCreate(
        nullptr, nullptr, nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    auto dict = NewDictionary();
    for (const char* name : {"z", "a", "m"})
        CFDictionarySetValue(dict.get(), MakeString(name).get(), MakeString(name).get());
    CFRef<CFMutableDictionaryRef> copy(CFDictionaryCreateMutableCopy(nullptr, 0, dict.get()));
    ASSERT_TRUE(copy.get() != nullptr);
    EXPECT_TRUE(CFEqual(copy.get(), dict.get()));
    const void* keys[3];
    CFDictionaryGetKeysAndValues(copy.get(), keys, nullptr);
    // Inserted as z, a, m; a copy that sorted its keys would put a first.
    EXPECT_TRUE(CFEqual(keys[0], MakeString("z").get())) << "the source's order";
    // The key exists in both dictionaries, so a replaced value would show in the source if the two
    // shared storage.
    CFDictionarySetValue(copy.get(), MakeString("a").get(), MakeString("changed").get());
    EXPECT_TRUE(CFEqual(CFDictionaryGetValue(dict.get(), MakeString("a").get()), MakeString("a").get()))
        << "the source is not changed";
    CFRef<CFMutableDictionaryRef> fromImmutable(CFDictionaryCreateMutableCopy(nullptr, 0, source.get()));
    CFDictionarySetValue(fromImmutable.get(), MakeString("k").get(), MakeString("v").get());
    EXPECT_EQ(CFDictionaryGetCount(fromImmutable.get()), 1) << "a copy of an immutable one is mutable";
}

TEST(CFContainers, NestedContainersCompareDeeply)
{
    auto outer1 = NewDictionary();
    auto outer2 = NewDictionary();
    // Builds the same contents twice from separate arrays and numbers, so equality has to descend
    // through the dictionary into the array and its number. Each ids array lives on through the
    // dictionary's retain.
    for (auto* outer : {&outer1, &outer2}) {
        CFRef<CFMutableArrayRef> ids(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
        CFArrayAppendValue(ids.get(), Number<int32_t>(kCFNumberSInt32Type, 4).get());
        CFDictionarySetValue(outer->get(), MakeString("workgroupIDs").get(), ids.get());
    }
    EXPECT_TRUE(CFEqual(outer1.get(), outer2.get()));
    CFDictionarySetValue(outer2.get(), MakeString("setIDs").get(), kCFBooleanTrue);
    EXPECT_FALSE(CFEqual(outer1.get(), outer2.get()));
    // Comparing objects of different types is valid and gives false, unlike the type misuse that
    // ends the process below.
    EXPECT_FALSE(CFEqual(outer1.get(), MakeString("workgroupIDs").get()));
}

TEST(CFData, CopiesItsBytes)
{
    UInt8 bytes[] = {0x89, 'P', 'N', 'G', 0};
    CFRef<CFDataRef> data(CFDataCreate(nullptr, bytes, 5));
    // Changes the caller's buffer after creation; the object must still show the old byte.
    bytes[1] = 'X';
    ASSERT_EQ(CFDataGetLength(data.get()), 5);
    EXPECT_EQ(CFDataGetBytePtr(data.get())[1], 'P');
    UInt8 middle[2];
    // Start 2 and length 2 select the bytes at indexes 2 and 3, which exactly fill the buffer.
    CFDataGetBytes(data.get(), CFRangeMake(2, 2), middle);
    EXPECT_EQ(middle[0], 'N');
    EXPECT_EQ(middle[1], 'G');
    CFRef<CFDataRef> empty(CFDataCreate(nullptr, nullptr, 0));
    ASSERT_TRUE(empty);
    // Empty data still hands out a non-null pointer, so null does not mark emptiness; the length
    // does.
    EXPECT_NE(CFDataGetBytePtr(empty.get()), nullptr);
    // A negative length yields no object, so there is nothing to release.
    EXPECT_EQ(CFDataCreate(nullptr, bytes, -1), nullptr);
    // Spelled out afresh because bytes was modified above.
    UInt8 again[] = {0x89, 'P', 'N', 'G', 0};
    CFRef<CFDataRef> same(CFDataCreate(nullptr, again, 5));
    EXPECT_TRUE(CFEqual(data.get(), same.get()));
    EXPECT_EQ(CFHash(data.get()), CFHash(same.get()));
    EXPECT_FALSE(CFEqual(data.get(), empty.get()));
}

// Misuse the platform library stops on stops here too, in every build.
TEST(CFLiteDeathTest, MisuseStopsTheProcessWithAMessage)
{
    // In this style each death check starts the test program anew and runs this test up to that
    // statement, so it must be set before the first check. The process dies in a child, and the
    // parent's objects stay usable for the next check.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CFRef<CFStringRef> s = MakeString("x");
    const void* values[] = {s.get()};
    CFRef<CFArrayRef> fixed(CFArrayCreate(nullptr, values, 1, &kCFTypeArrayCallBacks));
    CFRef<CFDictionaryRef> fixedDict(CFDictionaryCreate(nullptr, values, values, 1, &kCFTypeDictionaryKeyCallBacks,
                                                        &kCFTypeDictionaryValueCallBacks));
    EXPECT_DEATH(CFRelease(nullptr), "CFRelease: NULL object");
    // The cast gets past the compiler, so the type has to be checked at run time. The text is a
    // pattern searched for in the child's error output.
    EXPECT_DEATH(CFStringGetLength(reinterpret_cast<CFStringRef>(kCFBooleanTrue)), "wrong type");
    // The array holds one value, so 1 is the first index out of range.
    EXPECT_DEATH(CFArrayGetValueAtIndex(fixed.get(), 1), "index outside the array");
    // Casting away const satisfies the signature but does not make the object mutable; the
    // container itself must refuse.
    EXPECT_DEATH(CFArrayAppendValue(const_cast<CFMutableArrayRef>(fixed.get()), s.get()), "immutable");
    EXPECT_DEATH(CFDictionarySetValue(const_cast<CFMutableDictionaryRef>(fixedDict.get()), s.get(), s.get()),
                 "immutable");
    EXPECT_DEATH(CFStringAppendCString(const_cast<CFMutableStringRef>(s.get()), "y", kCFStringEncodingUTF8),
                 "immutable");
    // The string has one character, so index 1 is just past its end.
    EXPECT_DEATH(CFStringGetCharacterAtIndex(s.get(), 1), "index outside the string");
}

} // namespace
