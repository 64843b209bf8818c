/*
 * Checks where pages break between rows, how an image is written under a name not yet in use, and
 * when a press on a text handle activates a font. The pagination and control tests work on numbers
 * alone. The file tests use a real folder that the fixture makes before each test and removes
 * after it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "PreviewImageFile.h"
#include "PreviewListControls.h"
#include "PreviewPagination.h"

namespace
{
struct SPaginationCase
{
    const char* name;
    std::vector<float> rows;
    double pageHeight;
    // Each page's bottom edge.
    std::vector<double> bottoms;
    // Rows starting on each page after the first.
    std::vector<TSInt32> firstRows;
};

// The row at which each page after the first starts, from the breaks.
std::vector<TSInt32> FirstRowsOfPages(const std::vector<float>& rows,
                                      const std::vector<std::pair<double, double>>& pages)
{
    std::vector<TSInt32> firstRows;
    for (size_t page = 1; page < pages.size(); ++page)
    {
        // Each page counts again from row 0. For rows 700, 100, 450 and a page starting at 600,
        // the first row ends beyond 600, so the answer is row 0, the row that was cut. For the
        // page starting at 800, rows 0 and 1 end at 700 and 800, so it is row 2.
        double start = 0;
        TSInt32 row = 0;
        while (row < static_cast<TSInt32>(rows.size()) && start + rows[row] <= pages[page].first)
            start += rows[row++];
        firstRows.push_back(row);
    }
    return firstRows;
}
}  // namespace

TEST(PreviewPaginationTest, PagesEndAfterWholeRowsAndTallRowsAreCutOnce)
{
    // In the first case 200 + 300 = 500 fits in 600 but 900 does not, so the page ends at 500. In
    // the third, the 700 row is cut at 600; its remaining 100 and the next 100 end at 800, because
    // 450 more would make that page 650 high.
    const std::vector<SPaginationCase> cases = {
        {"200/300/400 on 600", {200, 300, 400}, 600, {500, 900}, {2}},
        {"rows exactly filling pages", {300, 300, 300}, 600, {600, 900}, {2}},
        {"a row taller than a page", {700, 100, 450}, 600, {600, 800, 1250}, {0, 2}},
        {"one short row", {50}, 600, {50}, {}},
        {"no rows", {}, 600, {}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        PreviewPagination pagination(c.rows);
        const auto pages = pagination.paginate(c.pageHeight);
        std::vector<double> bottoms;
        for (const auto& page : pages)
            bottoms.push_back(page.second);
        EXPECT_EQ(bottoms, c.bottoms);
        EXPECT_EQ(FirstRowsOfPages(c.rows, pages), c.firstRows);
        // Every run leaves the state for the next one.
        EXPECT_EQ(pagination.lastRowPaginated(), 0);
    }
}

TEST(PreviewPaginationTest, ARunStartingAtTheTopForgetsTheLastOne)
{
    PreviewPagination pagination({200, 300, 400});
    EXPECT_EQ(pagination.adjustPageHeight(600, 0, 600, PreviewPagination::bottomLimit(0, 600)), 500);
    EXPECT_EQ(pagination.lastRowPaginated(), 2);
    // A new print run starts at the top: row 0 again, not row 2.
    EXPECT_EQ(pagination.adjustPageHeight(600, 0, 600, PreviewPagination::bottomLimit(0, 600)), 500);
    // A page whose whole rows would fill under 5% of it is held at the limit.
    PreviewPagination tiny({10, 700});
    // The 10 high row fits but the 700 high one does not, which would end the page at 10. That is
    // under 5% of 600, so the page ends at 30 instead and the tall row is cut.
    EXPECT_DOUBLE_EQ(tiny.adjustPageHeight(600, 0, 600, PreviewPagination::bottomLimit(0, 600)), 30);
    EXPECT_FLOAT_EQ(PreviewPagination::totalHeight({200, 300, 400}), 900);
}

class PreviewImageFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id and test name keep runs side by side out of each other's folder. Removing
        // it first clears what an earlier run with the same id left behind.
        mFolder =
            std::filesystem::path(testing::TempDir()) / ("preview-image-" + std::to_string(::getpid()) + "-" +
                                                         testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(mFolder);
        std::filesystem::create_directories(mFolder);
    }
    void TearDown() override { std::filesystem::remove_all(mFolder); }
    // The stream is a temporary, so the file is flushed and closed by the end of the statement.
    void Touch(const std::string& name) { std::ofstream(mFolder / name) << "taken"; }
    std::string Read(const std::string& path)
    {
        std::ifstream file(path);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    std::filesystem::path mFolder;
    const std::vector<TByte> mPng{0x89, 'P', 'N', 'G'};
};

TEST_F(PreviewImageFileTest, TakesTheFirstFreeNameAndNeverReplaces)
{
    struct SCase
    {
        const char* fontName;
        std::vector<std::string> taken;
        const char* expected;
    };
    // All cases share one folder, so each needs its own names. N finds N.png and N1.png taken and
    // goes on to N2.png; M takes the gap at M1.png. A slash becomes a dash, so ../up turns into a
    // plain file name inside the folder.
    const std::vector<SCase> cases = {
        {"Serif Bold", {}, "Serif Bold.png"}, {"N", {"N.png", "N1.png"}, "N2.png"},
        {"M", {"M.png", "M2.png"}, "M1.png"}, {"Either/Or", {}, "Either-Or.png"},
        {"../up", {}, "..-up.png"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fontName);
        for (const auto& name : c.taken)
            Touch(name);
        std::string written;
        ASSERT_EQ(PreviewImageFile::writeFileToDestination(mFolder.string(), c.fontName, mPng, &written), 0u);
        EXPECT_EQ(written, (mFolder / c.expected).string());
        EXPECT_EQ(Read(written), std::string("\x89PNG"));
        for (const auto& name : c.taken)
            EXPECT_EQ(Read((mFolder / name).string()), "taken");
    }
    // Nothing but the named files is left (no temporaries).
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(mFolder))
        ++files;
    // Five written files plus the four made by Touch.
    EXPECT_EQ(files, 5u + 4u);
}

TEST_F(PreviewImageFileTest, FailsWithoutBytesOrFolder)
{
    // A marker value, so the check below shows that neither failure touches the output.
    std::string written = "untouched";
    EXPECT_NE(PreviewImageFile::writeFileToDestination(mFolder.string(), "N", {}, &written), 0u);
    SPreviewImageFailure failure;
    EXPECT_NE(PreviewImageFile::writeFileToDestination((mFolder / "missing").string(), "N", mPng, &written, &failure),
              0u);
    EXPECT_EQ(written, "untouched");
    // The alert's reason: the file meant and the OS's error.
    EXPECT_EQ(failure.path, (mFolder / "missing" / "N.png").string());
    EXPECT_EQ(failure.osError, ENOENT);
}

TEST_F(PreviewImageFileTest, DragFoldersArePrivateAndNew)
{
    std::string first;
    std::string second;
    ASSERT_EQ(PreviewImageFile::makePrivateDragFolder(&first), 0u);
    ASSERT_EQ(PreviewImageFile::makePrivateDragFolder(&second), 0u);
    EXPECT_NE(first, second);
    struct stat info = {};
    ASSERT_EQ(::stat(first.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // The mask drops the file type bits; 0700 leaves access to the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // TearDown removes only mFolder, so these two are removed here.
    std::filesystem::remove_all(first);
    std::filesystem::remove_all(second);
}

TEST(PreviewListControlsTest, OnlyAnInactiveFontIsActivatedForATextDrag)
{
    // Every other mode is left alone: the agent would rewrite an active
    // face's mode (permanent or automatic) to a temporary one.
    for (TSInt32 mode = -1; mode <= 11; ++mode)
    {
        SCOPED_TRACE(mode);
        const auto action = PreviewListControls::textHandlePressActivation(mode);
        if (mode == 0)
            EXPECT_EQ(action, std::optional<TSInt32>(3));
        else
            EXPECT_EQ(action, std::nullopt);
    }
    // The origin stays and both sides grow by 64: 40 becomes 104 and 10 becomes 74.
    EXPECT_EQ(PreviewListControls::previewImageRect({3, 4, 40, 10}), (SPreviewRect{3, 4, 104, 74}));
}
