// The image poll: what one poll's image states, after the previous poll's,
// say happened.

#include <gtest/gtest.h>

#include <vector>

#include "GimpDocumentPoll.h"

namespace
{
using E = SGimpImageEvent;
}

// Feeds each case's polls in order to one GimpDocumentPoll and compares the events of the last
// poll alone, so the polls before it only set what was already seen. In "a new exported file" the
// first poll opens image 1, the second changes nothing but the exported path, and only the export
// is expected.
TEST(GimpDocumentPoll, SuccessivePollsNameOpensSavesExportsAndCloses)
{
    const struct
    {
        const char* title;
        std::vector<std::vector<SGimpImageState>> polls;
        std::vector<E> last;
    } cases[] = {
        {"a new image is opened", {{}, {{1, "/a.svg", false, ""}}}, {{E::kOpened, 1, "/a.svg"}}},
        {"a made image is opened without a path", {{{1, "", true, ""}}}, {{E::kOpened, 1, ""}}},
        {"nothing changed", {{{1, "/a.xcf", false, ""}}, {{1, "/a.xcf", false, ""}}}, {}},
        {"dirty, then clean with a file: saved",
         {{{1, "", true, ""}}, {{1, "/b.xcf", false, ""}}},
         {{E::kSaved, 1, "/b.xcf"}}},
        {"dirty, then clean without a file: not a save", {{{1, "", true, ""}}, {{1, "", false, ""}}}, {}},
        {"clean stays clean after a Save As elsewhere: no save seen",
         {{{1, "/a.xcf", false, ""}}, {{1, "/c.xcf", false, ""}}},
         {}},
        {"a new exported file",
         {{{1, "/a.xcf", true, ""}}, {{1, "/a.xcf", true, "/a.psd"}}},
         {{E::kExported, 1, "/a.psd"}}},
        {"the same export again is not new", {{{1, "", true, "/a.psd"}}, {{1, "", true, "/a.psd"}}}, {}},
        {"a vanished image is closed, before the opens",
         {{{1, "/a.svg", false, ""}}, {{2, "/b.svg", false, ""}}},
         {{E::kClosed, 1, "/a.svg"}, {E::kOpened, 2, "/b.svg"}}},
        {"save and export in one poll",
         {{{3, "/d.xcf", true, "/d.png"}}, {{3, "/d.xcf", false, "/d.psd"}}},
         {{E::kSaved, 3, "/d.xcf"}, {E::kExported, 3, "/d.psd"}}},
    };
    for (const auto& c : cases)
    {
        // A new object for each case, since the cases use image id 1 again and again: with the
        // state kept, the next case's open would be no event.
        GimpDocumentPoll poll;
        std::vector<E> events;
        for (const auto& images : c.polls)
            events = poll.Update(images);
        // Vectors compare in order, so a close before an open and a save before an export are part
        // of what is expected.
        EXPECT_EQ(events, c.last) << c.title;
    }
}
