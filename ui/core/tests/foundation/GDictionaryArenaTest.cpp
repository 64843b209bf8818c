// Dictionaries made in one block behave as any other, outlive their arena,
// may be freed on other threads in any order, and spill to the heap once
// the block is full; a block's dictionaries go together, with the last of
// them. Under ASan a block freed while a dictionary still lives, or one
// never freed, fails these tests.
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "GDictionaryArena.h"

namespace
{
std::string LongText(int i)
{
    return std::string(200, static_cast<char>('a' + i % 26));
}
}  // namespace

TEST(GDictionaryArenaTest, DictionariesOutliveTheArenaAndOverflowToTheHeap)
{
    for (const size_t room : {size_t{0}, size_t{1}, size_t{5}})
    {
        SCOPED_TRACE(room);
        std::vector<GDictionaryPtr> made;
        {
            GDictionaryArena arena(room);
            // More than the block holds: the rest come from the heap.
            for (int i = 0; i < 8; ++i)
            {
                GDictionaryPtr dictionary = arena.Make();
                ASSERT_TRUE(dictionary);
                // Entries past the inline ones, a long key and a long text.
                for (int k = 0; k < 6; ++k)
                    dictionary->Set("key" + std::to_string(k), GDictValue::Int32(i * 10 + k));
                dictionary->Set(std::string(60, 'L'), GDictValue::String(LongText(i)));
                made.push_back(std::move(dictionary));
            }
        }
        // Distinct, whole and writable after the arena is gone.
        for (size_t i = 0; i < made.size(); ++i)
        {
            EXPECT_EQ(7u, made[i]->Count());
            for (int k = 0; k < 6; ++k)
                EXPECT_EQ(static_cast<TUInt32>(i * 10 + k), made[i]->GetUInt32("key" + std::to_string(k)));
            EXPECT_EQ(LongText(static_cast<int>(i)), made[i]->GetString(std::string(60, 'L')));
            for (size_t j = 0; j < i; ++j)
                EXPECT_NE(made[i].get(), made[j].get());
        }
        made[0]->Remove("key0");
        made[0]->Set("late", GDictValue::Bool(true));
        EXPECT_TRUE(made[0]->GetBool("late"));
        EXPECT_FALSE(made[0]->Contains("key0"));
        // A copy is an ordinary dictionary.
        const GDictionary copy = *made[3];
        EXPECT_TRUE(copy == *made[3]);
        // Freed out of order: the middle first, then the first, the rest last.
        made.erase(made.begin() + 4);
        made.erase(made.begin());
    }
}

TEST(GDictionaryArenaTest, DictionariesHandedToOtherThreadsAreFreedThere)
{
    std::vector<GDictionaryPtr> first;
    std::vector<GDictionaryPtr> second;
    {
        GDictionaryArena arena(100);
        for (int i = 0; i < 100; ++i)
        {
            GDictionaryPtr dictionary = arena.Make();
            dictionary->Set("id", GDictValue::UInt32(static_cast<TUInt32>(i)));
            (i % 2 == 0 ? first : second).push_back(std::move(dictionary));
        }
    }
    TUInt32 sumFirst = 0;
    TUInt32 sumSecond = 0;
    std::thread a(
        [&]
        {
            for (const GDictionaryPtr& d : first)
                sumFirst += d->GetUInt32("id");
            first.clear();
        });
    std::thread b(
        [&]
        {
            for (const GDictionaryPtr& d : second)
                sumSecond += d->GetUInt32("id");
            second.clear();
        });
    a.join();
    b.join();
    EXPECT_EQ(2450u, sumFirst);
    EXPECT_EQ(2500u, sumSecond);
}

// A block's dictionaries share its count: each lives while any of them
// does, and the last one dropped destroys every one and what it holds. A
// dictionary past the block's room is on its own.
TEST(GDictionaryArenaTest, ABlocksDictionariesGoWithTheLastOfThem)
{
    const size_t kRoom = 3;
    std::vector<GDictionaryPtr> made;
    std::vector<std::weak_ptr<int>> held;
    std::vector<std::weak_ptr<GDictionary>> watched;
    {
        GDictionaryArena arena(kRoom);
        for (size_t i = 0; i < kRoom + 1; ++i)
        {
            GDictionaryPtr dictionary = arena.Make();
            auto object = std::make_shared<int>(static_cast<int>(i));
            held.push_back(object);
            dictionary->Set("object", GDictValue::Object(object));
            // Past the inline entries and keys: blocks of their own.
            for (int k = 0; k < 6; ++k)
                dictionary->Set(std::string(60, static_cast<char>('a' + k)), GDictValue::String(LongText(k)));
            watched.push_back(dictionary);
            made.push_back(std::move(dictionary));
        }
    }
    // The one from the heap goes at once.
    made.pop_back();
    EXPECT_TRUE(held[kRoom].expired());
    EXPECT_TRUE(watched[kRoom].expired());
    // Dropped in any order, the block's ones stay whole until the last.
    made.erase(made.begin() + 1);
    made.erase(made.begin());
    for (size_t i = 0; i < kRoom; ++i)
    {
        EXPECT_FALSE(held[i].expired()) << i;
        EXPECT_FALSE(watched[i].expired()) << i;
    }
    ASSERT_EQ(1u, made.size());
    EXPECT_EQ(LongText(5), made[0]->GetString(std::string(60, 'f')));
    const std::any* object = made[0]->Get("object")->GetObject();
    ASSERT_NE(nullptr, object);
    EXPECT_EQ(2, *std::any_cast<std::shared_ptr<int>>(*object));
    made.clear();
    for (size_t i = 0; i < kRoom; ++i)
    {
        EXPECT_TRUE(held[i].expired()) << i;
        EXPECT_TRUE(watched[i].expired()) << i;
    }
}
