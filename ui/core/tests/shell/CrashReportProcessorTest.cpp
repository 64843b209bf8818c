// The crash-report scan: which reports count (the crashed-thread test and
// its edge cases, names, subfolders, dates), what a failed upload keeps,
// the uploads reaching a crash service on 127.0.0.1 only with consent, and
// reports written by a real process crashing under our writer.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "CrashReportProcessor.h"
#include "FmTestHttpServer.h"
#include "GCrashReportUploader.h"
#include "GCrashReportWriter.h"
#include "GUserDefaults.h"
#include "UiFileTraps.h"

namespace
{
namespace fs = std::filesystem;

// The Identifier line holds a marking word in every report, also in those expected not to count,
// so a match must come from the image list. The blank line at the end closes the header.
const char* const kHeader =
    "Process:         Typewarden [1]\nIdentifier:      com.corvanta.Typewarden\nVersion:         1.0 (1)\n"
    "OS Version:      Linux 6.1\nDate/Time:       2026-12-20 10:00:00 +0000\n\n";

// A report whose crashed thread runs at the address, with our image at
// 0x1000-0x1fff and a system library at 0x8000-0x8fff.
std::string Report(const std::string& crashedFrames, const std::string& extra = "")
{
    // The newline after the frames makes the blank line that ends the crashed section, and extra
    // lands between that section and the image list. Only the first image has a marking word in
    // its path: 0x1234 lies in it, 0x8100 in libc.
    return std::string(kHeader) + "Thread 0 Crashed:\n" + crashedFrames + "\n" + extra +
           "Binary Images:\n0x1000 - 0x1fff /opt/corvanta/bin/Typewarden\n0x8000 - 0x8fff /usr/lib/libc.so.6\n\n";
}

// The last scan date is a stored user default shared by the whole process, not part of the folder.
// It is removed before and after each test, since a date left by one test would hide the reports
// of the next.
class CrashReportProcessorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test programs running side by side out of each other's folder.
        mFolder = fs::temp_directory_path() / ("crash-scan-" + std::to_string(::getpid()));
        fs::remove_all(mFolder);
        fs::create_directories(mFolder);
        (void)GUserDefaults::Standard().Remove(CrashReportProcessor::kLastScanDateKey);
    }
    void TearDown() override
    {
        fs::remove_all(mFolder);
        (void)GUserDefaults::Standard().Remove(CrashReportProcessor::kLastScanDateKey);
    }
    void Write(const std::string& relative, const std::string& text)
    {
        const fs::path path = mFolder / relative;
        fs::create_directories(path.parent_path());
        // The temporary stream is closed at the end of the statement, so the text is in the file
        // before a scan looks at it.
        std::ofstream(path) << text;
    }
    // The scan with every upload answered by ok; the names it sent.
    std::vector<std::string> Scan(bool ok = true)
    {
        // Each entry reads file|name|id, in the order the scan offers the reports. The scan's own
        // result is dropped here; tests see its effect through the stored date.
        std::vector<std::string> sent;
        CrashReportProcessor::scanFolder(mFolder.string(),
                                         [&](const std::string& path, const std::string& name, const std::string& id)
                                         {
                                             sent.push_back(fs::path(path).filename().string() + "|" + name + "|" + id);
                                             return ok;
                                         });
        return sent;
    }

    fs::path mFolder;
};
}  // namespace

// A report counts when an address in the first crashed section lies inside an image whose line
// holds a marking word. The name in the frame plays no part: a frame called x at 0x2500 counts if
// 0x2000-0x2fff is ours.
TEST_F(CrashReportProcessorTest, OnlyTheFirstCrashedThreadAndOurImagesCount)
{
    struct SCase
    {
        const char* name;
        std::string text;
        bool ours;
    };
    // In the row with two image lists, 0x2500 misses the first one's 0x8000-0x8fff and would fit
    // the second, which is not read, so the answer is no. In the zero row, 0x0 would lie in
    // 0x0-0x2fff if that range were kept.
    const SCase cases[] = {
        {"our code crashed", Report("0 Typewarden 0x1234\n1 libc.so.6 0x8100\n"), true},
        {"only system code crashed while our image is loaded", Report("0 libc.so.6 0x8100\n1 libc.so.6 0x8200\n"),
         false},
        {"the range's ends count", Report("0 Typewarden 0x1fff\n"), true},
        {"a later crashed section is not read", Report("0 libc.so.6 0x8100\n", "Thread 3 Crashed:\n0 T 0x1234\n\n"),
         false},
        {"a lower-case marking word counts",
         std::string(kHeader) +
             "Thread 0 Crashed:\n0 x 0x2500\n\nBinary Images:\n0x2000 - 0x2fff com.corvanta.plugin (1.0)\n\n",
         true},
        {"an upper-case one too, in a list that ends the file",
         std::string(kHeader) + "Thread 0 Crashed:\n0 x 0x2500\n\nBinary Images:\n0x1 - 0x2 /usr/lib/a.so\n"
                                "0x2000 - 0x2fff /opt/CORVANTA/lib/libx.so",
         true},
        {"a later image list is not read once one gave our ranges",
         std::string(kHeader) + "Thread 0 Crashed:\n0 x 0x2500\n\nBinary Images:\n0x8000 - 0x8fff /opt/corvanta/b\n\n"
                                "Binary Images:\n0x2000 - 0x2fff /opt/corvanta/lib/libx.so\n",
         false},
        {"an image without a marking word does not",
         std::string(kHeader) + "Thread 0 Crashed:\n0 x 0x2500\n\nBinary Images:\n0x2000 - 0x2fff /usr/lib/libz.so\n\n",
         false},
        {"a zero range is dropped",
         std::string(kHeader) + "Thread 0 Crashed:\n0 x 0x0\n\nBinary Images:\n0x0 - 0x2fff /opt/corvanta/lib\n\n",
         false},
        {"no crashed thread", std::string(kHeader) + "Binary Images:\n0x1000 - 0x1fff /opt/corvanta/bin/T\n", false},
        {"an empty report", "", false},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(c.ours, CrashReportProcessor::corvantaIsInCrashedThreadOfText(c.text)) << c.name;
    // A file that cannot be opened answers no, the same as a report that is not ours.
    EXPECT_FALSE(CrashReportProcessor::corvantaIsInCrashedThreadOfFile((mFolder / "missing.crash").string()));

    // The marking word at every offset, inside the list or ending the file,
    // among lines holding a word's first letters; one letter short is no word.
    std::string images;
    // These forty images span 0x1-0x2, far from the crashed address 0x2500, so the image added
    // after them decides the result alone.
    for (int i = 0; i < 40; ++i)
        images += "0x1 - 0x2 /usr/lib/libshared" + std::to_string(i) + ".so\n";
    // Pads 0 to 17 move the word one byte at a time, which takes it through every alignment to 16
    // bytes.
    for (size_t pad = 0; pad < 18; ++pad)
        for (const bool last : {false, true})
            for (const char* word : {"ShapeForge", "Shapeforg"})
            {
                const std::string text = std::string(kHeader) + "Thread 0 Crashed:\n0 x 0x2500\n\nBinary Images:\n" +
                                         images + "0x2000 - 0x2fff /opt/" + std::string(pad, 'x') + word +
                                         (last ? "" : "\n0x3 - 0x4 /usr/lib/libz.so\n");
                // The full word has 10 letters and the cut one 9, so the length gives the expected
                // answer. The capital F also shows that case does not matter.
                EXPECT_EQ(std::string(word).size() == 10, CrashReportProcessor::corvantaIsInCrashedThreadOfText(text))
                    << word << " after " << pad << (last ? ", last" : "");
            }
}

// Anyone who may write in the reports' folder may leave a FIFO or a huge
// file under a report's name: the test comes back at once and finds no
// crashed thread of ours, as for a missing report, even when the file
// begins with one.
TEST_F(CrashReportProcessorTest, AReportThatIsAFifoOrPastTheBoundIsNotOurs)
{
    const std::string report = (mFolder / "Typewarden_trap.crash").string();
    for (const EUiFileTrap kind : kUiFileTraps)
    {
        SCOPED_TRACE(UiFileTrapName(kind));
        // The trap is given the text of a report that would count, so a no must come from the kind
        // or size of the file and not from its contents.
        UiPlaceFileTrap(kind, report, Report("0 Typewarden 0x1234\n"), CrashReportProcessor::kMaxReportBytes);
        // The lambda holds its own copy of the path, so the read does not depend on this step's
        // locals.
        const auto ours =
            UiReadWithin([report] { return CrashReportProcessor::corvantaIsInCrashedThreadOfFile(report); }, {report});
        // This asks whether an answer came back at all; the answer itself is read on the next
        // line, which needs the value to exist.
        ASSERT_TRUE(ours) << "the scan waits on a FIFO";
        EXPECT_FALSE(*ours);
    }
}

TEST_F(CrashReportProcessorTest, ReportsAreMatchedByNameInTheFolderItselfAndSentOnceAfterAScan)
{
    // Files share one of two texts, so what differs between them is the name, the ending or the
    // folder, and each skipped file has one reason to be skipped.
    const std::string ours = Report("0 Typewarden 0x1234\n");
    const std::string system = Report("0 libc.so.6 0x8100\n");
    Write("Typewarden_100_1.crash", ours);
    Write("Shapeforge_100_2.crash", ours);
    Write("Typewarden_100_3.crash", system);      // system code only
    Write("Typewarden_100_4.log", ours);          // not a report
    Write("old/Typewarden_100_5.crash", ours);    // in a subfolder
    Write("TressoryLumera_100_6.crash", system);  // the GUI's own: no crashed-thread test
    Write("Someone_100_7.crash", ours);           // no such source
    auto sent = Scan();
    // A directory is listed in no fixed order, so the names are sorted before they are compared.
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ((std::vector<std::string>{"Shapeforge_100_2.crash|Shapeforge|aaaa0010bbbb0010cccc0010dddd0010",
                                        "TressoryLumera_100_6.crash|TressoryLumera|aaaa0001bbbb0001cccc0001dddd0001",
                                        "Typewarden_100_1.crash|Typewarden|aaaa0008bbbb0008cccc0008dddd0008"}),
              sent);
    // The scan stores its date once every upload has gone through, and the next scan starts from
    // it.
    EXPECT_TRUE(GUserDefaults::Standard().HasStoredValue(CrashReportProcessor::kLastScanDateKey));

    // After a complete scan only newer reports go.
    EXPECT_TRUE(Scan().empty());
    // File times can be coarser than the clock. Without the pause the new report could seem no
    // newer than the stored date and be passed over.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Write("Limnograph_200_8.crash", ours);
    EXPECT_EQ(std::vector<std::string>{"Limnograph_200_8.crash|Limnograph|aaaa0009bbbb0009cccc0009dddd0009"}, Scan());
}

TEST_F(CrashReportProcessorTest, AFailedUploadKeepsTheDateSoTheScanIsTriedAgain)
{
    Write("Typewarden_1_1.crash", Report("0 Typewarden 0x1234\n"));
    Write("Limnograph_1_2.crash", Report("0 Limnograph 0x1234\n"));
    // A refused upload does not end the scan: the second report is still offered, which makes two.
    EXPECT_EQ(2u, Scan(false).size());
    // The date is stored for the scan as a whole, not for each report. One failure therefore
    // brings back all of that scan's reports.
    EXPECT_FALSE(GUserDefaults::Standard().HasStoredValue(CrashReportProcessor::kLastScanDateKey));
    EXPECT_EQ(2u, Scan(true).size()) << "both again, the one that went too";
    EXPECT_TRUE(Scan(true).empty());

    // No folder at all is a complete scan.
    fs::remove_all(mFolder);
    (void)GUserDefaults::Standard().Remove(CrashReportProcessor::kLastScanDateKey);
    EXPECT_TRUE(Scan().empty());
    // Storing the date here means that a program that has not crashed yet is not treated as a
    // failed scan.
    EXPECT_TRUE(GUserDefaults::Standard().HasStoredValue(CrashReportProcessor::kLastScanDateKey));
}

TEST_F(CrashReportProcessorTest, TheDateWindowNeedsADateAndExcludesTheFuture)
{
    // The contents need not be a report, as this function looks just at the file's time.
    Write("Typewarden_1_1.crash", "x");
    const std::string path = (mFolder / "Typewarden_1_1.crash").string();
    const auto now = std::chrono::system_clock::now();
    // Without a date the answer is no. Yet a scan with no stored date does send reports, so
    // scanFolder cannot rest on this answer alone in that case.
    EXPECT_FALSE(CrashReportProcessor::isCreationTimeOfFileBeforeNowAndLaterThanDate(path, std::nullopt));
    EXPECT_TRUE(CrashReportProcessor::isCreationTimeOfFileBeforeNowAndLaterThanDate(path, now - std::chrono::hours(1)));
    EXPECT_FALSE(
        CrashReportProcessor::isCreationTimeOfFileBeforeNowAndLaterThanDate(path, now + std::chrono::hours(1)));
    // A file dated ahead of the clock is not taken yet.
    const fs::file_time_type ahead = fs::file_time_type::clock::now() + std::chrono::hours(2);
    // This changes the modification time, which turns the earlier yes into a no, so that is the
    // time the window goes by.
    fs::last_write_time(path, ahead);
    EXPECT_FALSE(
        CrashReportProcessor::isCreationTimeOfFileBeforeNowAndLaterThanDate(path, now - std::chrono::hours(1)));
}

TEST_F(CrashReportProcessorTest, UploadsReachTheServiceOnlyWithConsent)
{
    // Guards targets, which the service's handler fills as requests arrive.
    std::mutex lock;
    std::vector<std::string> targets;
    FmTestHttpServer service(
        [&](const FmTestHttpRequest& request)
        {
            std::lock_guard<std::mutex> guard(lock);
            targets.push_back(request.target);
            return FmTestHttpResponse{};
        });
    // The uploader's settings belong to the whole process, so they are kept here and put back at
    // the end for the tests that follow.
    const GCrashReportUploader::SSettings saved = GCrashReportUploader::GetSettings();
    GCrashReportUploader::SSettings settings = saved;
    settings.appsBaseURL = service.Url("/api/2/apps/");
    Write("Typewarden_1_1.crash", Report("0 Typewarden 0x1234\n"));
    // The uploader answers 0 for success, while the scan wants true, hence the comparison.
    const CrashReportProcessor::FSend upload =
        [](const std::string& path, const std::string& name, const std::string& id)
    { return GCrashReportUploader::SendCrashReport(path, name, id) == 0; };

    settings.uploadAllowed = false;
    GCrashReportUploader::SetSettings(settings);
    // Without consent the send fails, so the scan is incomplete and stores no date. That is why
    // the same report can still go out once consent is given.
    EXPECT_FALSE(CrashReportProcessor::scanFolder(mFolder.string(), upload));
    EXPECT_TRUE(targets.empty());

    settings.uploadAllowed = true;
    GCrashReportUploader::SetSettings(settings);
    EXPECT_TRUE(CrashReportProcessor::scanFolder(mFolder.string(), upload));
    // The second scan finds nothing newer and is still complete, so the service sees one request
    // in all.
    EXPECT_TRUE(CrashReportProcessor::scanFolder(mFolder.string(), upload));
    GCrashReportUploader::SetSettings(saved);
    std::lock_guard<std::mutex> guard(lock);
    // The target is the base path, then the id the scan chose for Typewarden, then crashes.
    EXPECT_EQ(std::vector<std::string>{"/api/2/apps/aaaa0008bbbb0008cccc0008dddd0008/crashes"}, targets);
}

// Runs only as the child the next test starts: installs the writer and
// crashes as FM_CRASH_CHILD says.
TEST(CrashWriterChild, Crash)
{
    // In an ordinary run the variable is unset, so this test is skipped instead of ending the
    // whole test program.
    const char* how = std::getenv("FM_CRASH_CHILD");
    if (how == nullptr)
        GTEST_SKIP() << "started only by CrashReportWriterRealProcess";
    GCrashReportWriter::SSettings settings;
    settings.program = "TressoryLumera";
    settings.folder = std::getenv("FM_CRASH_FOLDER");
    // If the writer does not install, the child leaves the test and ends without a signal, which
    // the parent notices.
    ASSERT_EQ(0u, GCrashReportWriter::Install(settings));
    if (std::string(how) == "segv")
    {
        // Volatile keeps the compiler from dropping the store, so the write really happens and
        // raises SIGSEGV.
        volatile int* nowhere = nullptr;
        *nowhere = 1;
    }
    // Reached for every value of the variable other than segv.
    std::abort();
}

TEST_F(CrashReportProcessorTest, AProgramCrashingUnderTheWriterLeavesOneReportSentOnce)
{
    char self[4096];
    // The child must run this same test program. readlink adds no terminator, so one byte is held
    // back and filled in below.
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof(self) - 1);
    ASSERT_GT(n, 0);
    self[n] = '\0';
    for (const auto& [how, signal] : std::map<std::string, int>{{"segv", SIGSEGV}, {"abort", SIGABRT}})
    {
        SCOPED_TRACE(how);
        // The folder is emptied for each signal, so the count of one report further down belongs
        // to this crash alone.
        fs::remove_all(mFolder);
        fs::create_directories(mFolder);
        (void)GUserDefaults::Standard().Remove(CrashReportProcessor::kLastScanDateKey);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child replaces itself at once, so the writer is installed in a new process and not
        // in this one. The core limit and both variables survive execl. The exit with 127 is
        // reached just when execl fails; it skips the fixture's cleanup in the child, and the
        // parent then sees no signal.
        if (child == 0)
        {
            // No core file of the deliberate crash.
            const rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            ::setenv("FM_CRASH_CHILD", how.c_str(), 1);
            ::setenv("FM_CRASH_FOLDER", mFolder.c_str(), 1);
            ::execl(self, self, "--gtest_filter=CrashWriterChild.Crash", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        // Waiting for the child's end means the report is fully written before the folder is read.
        ASSERT_EQ(child, ::waitpid(child, &status, 0));
        // The writer has to let the signal take its course after writing. A normal exit would hide
        // the crash from whoever started the program.
        ASSERT_TRUE(WIFSIGNALED(status)) << "ends by its signal, status " << status;
        EXPECT_EQ(signal, WTERMSIG(status));

        std::vector<fs::path> reports;
        for (const auto& entry : fs::directory_iterator(mFolder))
            reports.push_back(entry.path());
        ASSERT_EQ(1u, reports.size());
        // rfind from position 0 can match just at the start, so this is a test for the prefix.
        EXPECT_EQ(0, reports[0].filename().string().rfind("TressoryLumera_", 0));
        std::ifstream file(reports[0]);
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());

        // The first crashed frame lies in a listed image.
        const size_t crashed = text.find("Thread 0 Crashed:\n");
        ASSERT_NE(std::string::npos, crashed);
        // The first 0x after the heading is the address of the top frame. The next line skips
        // these two characters and reads up to 16 hex digits, which fit in 64 bits; stoull stops
        // earlier at a character that is no hex digit.
        const size_t frame = text.find("0x", crashed);
        const unsigned long long address = std::stoull(text.substr(frame + 2, 16), nullptr, 16);
        bool listed = false;
        // Image lines start with 0x right after a newline, and the search begins at the list's
        // heading, so frame lines are not taken for images.
        for (size_t at = text.find("\n0x", text.find("Binary Images:")); at != std::string::npos;
             at = text.find("\n0x", at + 1))
        {
            const size_t dash = text.find(" - 0x", at);
            const unsigned long long start = std::stoull(text.substr(at + 3, 16), nullptr, 16);
            const unsigned long long end = std::stoull(text.substr(dash + 5, 16), nullptr, 16);
            listed = listed || (address >= start && address <= end);
        }
        EXPECT_TRUE(listed) << text;
        std::string package, version, build, os, maker, model, date;
        // The writer's header must be readable by the uploader, so this ties the two formats
        // together.
        EXPECT_EQ(0u, GCrashReportUploader::ExtractHeaders(text, package, version, build, os, maker, model, date));

        // Reports under this name go out without the crashed-thread test, which is why the address
        // is compared with the images by hand above.
        EXPECT_EQ(1u, Scan().size());
        EXPECT_TRUE(Scan().empty()) << "sent once";
    }
}
