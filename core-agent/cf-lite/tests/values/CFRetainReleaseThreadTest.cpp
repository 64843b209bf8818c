// Counts and shared reads from many threads at once; meant for the thread
// sanitizer build as much as the plain one.
#include "CFLiteTestRef.h"
#include "CoreFoundationLiteValues.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 20000;

TEST(CFRetainRelease, CountsStayExactUnderThreads)
{
    CFRef<CFStringRef> shared = MakeString("shared");
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            while (!go.load())
                std::this_thread::yield();
            for (int i = 0; i < kRounds; ++i) {
                CFRetain(shared.get());
                CFRelease(shared.get());
            }
            for (int i = 0; i < 100; ++i)
                CFRetain(shared.get());
        });
    }
    go = true;
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(CFGetRetainCount(shared.get()), 1 + kThreads * 100);
    for (int i = 0; i < kThreads * 100; ++i)
        CFRelease(shared.get());
    EXPECT_EQ(CFGetRetainCount(shared.get()), 1);
}

// The last of many threads to let go destroys the object and its contents,
// after every other thread's reads: the sanitizer sees the ordering.
TEST(CFRetainRelease, TheLastReleaseOnAnyThreadDestroysAfterEveryRead)
{
    for (int round = 0; round < 50; ++round) {
        CFMutableDictionaryRef dict = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                                &kCFTypeDictionaryValueCallBacks);
        CFRef<CFStringRef> key = MakeString("fontID");
        CFRef<CFStringRef> value = MakeString("42");
        CFDictionarySetValue(dict, key.get(), value.get());
        for (int t = 1; t < kThreads; ++t)
            CFRetain(dict);
        std::atomic<int> found{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, dict] {
                CFRef<CFStringRef> own = MakeString("fontID");
                const void* v = CFDictionaryGetValue(dict, own.get());
                if (v != nullptr && CFStringGetIntValue(static_cast<CFStringRef>(v)) == 42)
                    ++found;
                CFRelease(dict);
            });
        }
        for (auto& t : threads)
            t.join();
        EXPECT_EQ(found.load(), kThreads);
        EXPECT_EQ(CFGetRetainCount(value.get()), 1); // the dictionary is gone
    }
}

} // namespace
