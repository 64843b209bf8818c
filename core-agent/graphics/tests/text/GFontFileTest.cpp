#include "GFontFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "FmTestSandbox.h"
#include "FmTestWait.h"
#include "GFileSystem.h"
#include "GFont.h"

namespace
{
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

// A font path comes from a user or a client: whatever is at it, the open
// comes back at once, and only a regular file (a link to one too) becomes a
// font, whose path stays the one given. Anything else is refused as no file.
TEST(GFontFileTest, OnlyARegularFileAtThePathIsOpenedAndNothingElseIsWaitedOn)
{
    const std::string folder = FmTestMakeTempFolder("fontfile");
    struct SCase
    {
        const char* what;
        const char* name;
        // Makes the thing at the path; none for nothing.
        int (*place)(const std::string& path);
        TUInt32 expected;
    };
    const SCase cases[] = {
        {"nothing", "Missing.ttf", nullptr, GFileSystem::kFileNotFound},
        {"a folder", "Folder.ttf", [](const std::string& p) { return ::mkdir(p.c_str(), 0700); },
         GFileSystem::kFileNotFound},
        {"a link to a device", "Device.ttf", [](const std::string& p) { return ::symlink("/dev/zero", p.c_str()); },
         GFileSystem::kFileNotFound},
        {"a FIFO nobody writes", "Pipe.ttf", [](const std::string& p) { return ::mkfifo(p.c_str(), 0600); },
         GFileSystem::kFileNotFound},
        {"a link to a font", "Link.ttf", [](const std::string& p) { return ::symlink(kDejaVu, p.c_str()); }, 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string path = folder + "/" + c.name;
        if (c.place != nullptr)
        {
            ASSERT_EQ(0, c.place(path)) << path;
        }
        TUInt32 made = 1;
        boost::shared_ptr<GFont> font;
        ASSERT_TRUE(ReturnsWithoutWaitingOnFifo(
            path, [&] { made = GFont::CreateFromFile(path, 0, 12, font); }, 2000))
            << "the open waits on " << path;
        EXPECT_EQ(c.expected, made);
        EXPECT_EQ(c.expected == 0, font != nullptr);
        if (font)
        {
            EXPECT_EQ(path, font->GetPath());
            EXPECT_EQ("DejaVu Sans", font->GetFamilyName());
        }
    }
}
