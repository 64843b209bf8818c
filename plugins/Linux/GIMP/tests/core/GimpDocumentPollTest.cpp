// The image poll: what one poll's image states, after the previous poll's,
// say happened, and one image read between polls; and the text form in
// which the GIMP work that follows goes to a loader's process.

#include <gtest/gtest.h>

#include <vector>

#include "GimpDocumentPoll.h"

namespace
{
using E = SGimpImageEvent;

// Sets the four members the cases are about and leaves any other as SGimpImageState makes it, so a
// case need not spell those out.
SGimpImageState S(int32_t id, const char* path, bool dirty, const char* exportedPath)
{
    SGimpImageState state;
    state.id = id;
    state.path = path;
    state.dirty = dirty;
    state.exportedPath = exportedPath;
    return state;
}
}  // namespace

// Only the events of a case's last poll are compared; the polls before it set the state seen
// before. In "save and export in one poll" image 3 turns clean and its exported path changes from
// d.png to d.psd, which gives two events, the save first.
TEST(GimpDocumentPoll, SuccessivePollsNameOpensSavesExportsAndCloses)
{
    const struct
    {
        const char* title;
        std::vector<std::vector<SGimpImageState>> polls;
        std::vector<E> last;
    } cases[] = {
        {"a new image is opened", {{}, {S(1, "/a.svg", false, "")}}, {{E::kOpened, 1, "/a.svg"}}},
        {"a made image is opened without a path", {{S(1, "", true, "")}}, {{E::kOpened, 1, ""}}},
        {"nothing changed", {{S(1, "/a.xcf", false, "")}, {S(1, "/a.xcf", false, "")}}, {}},
        {"dirty, then clean with a file: saved",
         {{S(1, "", true, "")}, {S(1, "/b.xcf", false, "")}},
         {{E::kSaved, 1, "/b.xcf"}}},
        {"dirty, then clean without a file: not a save", {{S(1, "", true, "")}, {S(1, "", false, "")}}, {}},
        {"clean stays clean after a Save As elsewhere: no save seen",
         {{S(1, "/a.xcf", false, "")}, {S(1, "/c.xcf", false, "")}},
         {}},
        {"a new exported file",
         {{S(1, "/a.xcf", true, "")}, {S(1, "/a.xcf", true, "/a.psd")}},
         {{E::kExported, 1, "/a.psd"}}},
        {"the same export again is not new", {{S(1, "", true, "/a.psd")}, {S(1, "", true, "/a.psd")}}, {}},
        {"a vanished image is closed, before the opens",
         {{S(1, "/a.svg", false, "")}, {S(2, "/b.svg", false, "")}},
         {{E::kClosed, 1, "/a.svg"}, {E::kOpened, 2, "/b.svg"}}},
        {"save and export in one poll",
         {{S(3, "/d.xcf", true, "/d.png")}, {S(3, "/d.xcf", false, "/d.psd")}},
         {{E::kSaved, 3, "/d.xcf"}, {E::kExported, 3, "/d.psd"}}},
    };
    for (const auto& c : cases)
    {
        // One object lives through all polls of a case and no longer, since the cases share the
        // image id 1.
        GimpDocumentPoll poll;
        std::vector<E> events;
        for (const auto& images : c.polls)
            events = poll.Update(images);
        EXPECT_EQ(events, c.last) << c.title;
    }
}

// A check reads its image itself, between polls: the next poll sees what
// the check saw as seen, and the other images as they were.
TEST(GimpDocumentPoll, AnImageReadBetweenPollsIsNotSeenTwice)
{
    GimpDocumentPoll poll;
    // Image 1 stays the same through the whole test, so any event about it would come from the
    // reading of image 2.
    const SGimpImageState other = S(1, "/a.xcf", false, "");
    (void)poll.Update({other});
    // Only image 2 is handed over. That image 1 is not mentioned must not count as its closing, as
    // it would in Update.
    EXPECT_EQ(poll.UpdateImage(S(2, "", true, "")), (std::vector<E>{{E::kOpened, 2, ""}}));
    EXPECT_EQ(poll.Update({other, S(2, "", true, "")}), std::vector<E>()) << "neither opened again nor a close";
    // Measured against the state the check stored: dirty turned clean with a path is a save, and
    // the exported path went from empty to b.psd, so both events come from one reading.
    EXPECT_EQ(poll.UpdateImage(S(2, "/b.xcf", false, "/b.psd")),
              (std::vector<E>{{E::kSaved, 2, "/b.xcf"}, {E::kExported, 2, "/b.psd"}}));
    EXPECT_EQ(poll.Update({other, S(2, "/b.xcf", false, "/b.psd")}), std::vector<E>()) << "the save is seen once";
    // The image is kept by its id with the newest path, not the empty one it was opened with.
    EXPECT_EQ(poll.Images().at(2).path, "/b.xcf");
}

// Writes each work to text and reads it back, and the result must equal the start. The plist case
// carries quotes, tabs and line ends, which the text form must not take for its own separators;
// the record with empty text must come back as an entry and not be dropped.
TEST(GimpDocumentPoll, TheGimpWorkCrossesToTheLoaderWhole)
{
    const struct
    {
        const char* title;
        SGimpWork work;
    } cases[] = {
        {"nothing to do", {}},
        {"families to list", {{"Corvanta Gimp Sans", "DejaVu Serif"}, {}}},
        {"records to attach and to detach, keeping or changing the image",
         {{}, {{3, "<?xml version=\"1.0\"?>\n<plist>\n\t<array/>\n</plist>\n", true}, {4, "", false}}}},
        {"both", {{"Corvanta Svg Serif"}, {{5, "<plist/>", false}}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WorkFromText(WorkText(c.work)), c.work) << c.title;
}
