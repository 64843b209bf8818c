#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "DesktopEntryReader.h"
#include "FmTestSandbox.h"

namespace fs = std::filesystem;

namespace
{
// An entry as one line of text, so that a list compares whole.
std::string Shown(const DesktopEntryReader::SEntry& entry)
{
    return entry.name + "|" + entry.icon + "|" + entry.exec + "|" + entry.mimeTypes + (entry.hidden ? "|hidden" : "");
}

std::vector<std::string> Shown(const std::vector<DesktopEntryReader::SEntry>& entries)
{
    std::vector<std::string> shown;
    for (const DesktopEntryReader::SEntry& entry : entries)
        shown.push_back(Shown(entry));
    return shown;
}

std::string Numbered(const char* prefix, int i)
{
    char number[8];
    std::snprintf(number, sizeof number, "%03d", i);
    return prefix + std::string(number);
}

class DesktopEntryFolders
{
public:
    explicit DesktopEntryFolders(const std::string& root) : mRoot(root) {}

    // An entry whose name is its path, and what it reads as.
    void entry(const std::string& path, const std::string& extra = "")
    {
        write(path, "[Desktop Entry]\nName=" + path + "\nIcon=icon-" + path + "\nExec=/bin/" + path + " %U\n" + extra);
        expected.push_back(path + "|icon-" + path + "|/bin/" + path + " %U|");
    }
    void write(const std::string& path, const std::string& text)
    {
        fs::create_directories(fs::path(mRoot + "/" + path).parent_path());
        std::ofstream(mRoot + "/" + path) << text;
    }
    std::string folder(const std::string& name) const { return mRoot + "/" + name; }

    std::vector<std::string> expected;

private:
    std::string mRoot;
};
}  // namespace

// Enough entries that every count of threads starts helpers, and every
// case in the middle of them: the listing's order, ids hidden by an earlier
// folder, unreadable entries, a long entry, one too large, and more folders
// than the walk keeps open at once.
TEST(DesktopEntryReaderTest, EntriesReadOnSeveralThreadsAreTheOnesOfOneThreadInOrder)
{
    DesktopEntryFolders tree(FmTestMakeTempFolder("desktop-entries"));
    for (int i = 0; i < 60; ++i)
        tree.entry(Numbered("first/a-", i) + ".desktop");
    // A dangling link and a folder named like an entry read as empty ones;
    // the folder's own entries follow it.
    fs::create_directories(tree.folder("first"));
    // So does a FIFO, without waiting for a writer.
    ASSERT_EQ(0, ::mkfifo(tree.folder("first/b-fifo.desktop").c_str(), 0600));
    tree.expected.push_back("|||");
    fs::create_symlink(tree.folder("gone"), tree.folder("first/b-gone.desktop"));
    tree.expected.push_back("|||");
    fs::create_directories(tree.folder("first/c.desktop"));
    tree.expected.push_back("|||");
    tree.entry("first/c.desktop/inner.desktop");
    // One larger than any launcher's reads as an empty one.
    tree.write("first/d-huge.desktop", "[Desktop Entry]\nName=Huge\n" + std::string(1 << 20, '#'));
    tree.expected.push_back("|||");
    tree.entry("first/d-long.desktop", std::string(20000, '#') + "\nMimeType=text/plain;\n");
    tree.expected.back() += "text/plain;";
    // Subfolders by component: "e" before "e-x", though '-' sorts before '/'.
    tree.entry("first/e-x/one.desktop");
    tree.entry("first/e/one.desktop");
    std::swap(tree.expected[tree.expected.size() - 1], tree.expected[tree.expected.size() - 2]);
    for (int i = 0; i < 80; ++i)
        tree.entry(Numbered("first/f-", i) + "/entry.desktop");
    tree.write("first/g-hidden.desktop", "[Desktop Entry]\nName=Gone\nHidden=true\n");
    tree.expected.push_back("Gone||||hidden");
    tree.write("first/notes.txt", "[Desktop Entry]\nName=Not an entry\n");
    for (int i = 0; i < 60; ++i)
        tree.entry(Numbered("first/z-", i) + ".desktop");

    // The first folder's ids hide these; a subfolder's entry is an id of its own.
    tree.write("second/a-007.desktop", "[Desktop Entry]\nName=Hidden by the first\n");
    tree.write("second/e/one.desktop", "[Desktop Entry]\nName=Hidden by the first\n");
    tree.write("second/c.desktop", "[Desktop Entry]\nName=Hidden by the first's folder\n");
    tree.entry("second/e/two.desktop");
    for (int i = 0; i < 40; ++i)
        tree.entry(Numbered("second/h-", i) + ".desktop");

    const std::vector<std::string> folders = {tree.folder("first"), tree.folder("missing"), tree.folder("second")};
    // The plain walk first, then the same folders on helpers: taken at once
    // (this thread reads again what the helpers have not finished) and
    // taken once the helpers are likely done (their results are taken).
    for (const unsigned threads : {1u, 2u, 3u, 4u, 16u})
    {
        for (const bool late : {false, true})
        {
            DesktopEntryReader::SStarted started = DesktopEntryReader::startBelow(folders, threads);
            if (late)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const std::vector<std::string> read = Shown(started.take());
            ASSERT_EQ(read.size(), tree.expected.size()) << threads << " threads";
            for (size_t i = 0; i < read.size(); ++i)
                ASSERT_EQ(read[i], tree.expected[i]) << "entry " << i << ", " << threads << " threads";
        }
        // Dropped untaken: the helpers' reads are thrown away.
        (void)DesktopEntryReader::startBelow(folders, threads);
    }
    EXPECT_EQ(Shown(DesktopEntryReader::readBelow(folders)), tree.expected);
}

// A forked child has none of the parent's helper threads: it reads alone,
// and never waits for one.
TEST(DesktopEntryReaderTest, AForkedChildReadsTheEntriesAlone)
{
    DesktopEntryFolders tree(FmTestMakeTempFolder("desktop-entries"));
    for (int i = 0; i < 200; ++i)
        tree.entry(Numbered("apps/e-", i) + ".desktop");
    const std::vector<std::string> folders = {tree.folder("apps")};
    // The parent's helpers started first.
    ASSERT_EQ(Shown(DesktopEntryReader::readBelow(folders)), tree.expected);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        alarm(30);
        _exit(Shown(DesktopEntryReader::readBelow(folders)) == tree.expected ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child was stopped by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
