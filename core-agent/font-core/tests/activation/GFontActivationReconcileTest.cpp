/*
 * Tests how the database is brought in line with the fonts the OS reports, and how the scanner
 * gets that report. The first tests override GetOSReportedActiveFonts, so UpdateFontActivations
 * works on a list made by the test or on a failure. The later ones replace the fake registry with
 * the real one, register copied files and run the scanner itself. The last test covers the list of
 * system fonts that one call can hand to the next scan: it may be used while nothing has changed
 * and must be dropped after a registration.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <thread>

#include "ActivationTestSupport.h"
#include "CoreErrorCodes.h"
#include "GFontActivationManager.h"

namespace
{
typedef GActiveFontScanner::SActiveScannerInfo Report;

// A manager whose OS reports what the test says.
class ReportedManager : public GFontActivationManager
{
public:
    // Takes the lock, which is then held through the whole reconciliation.
    ReportedManager() : GFontActivationManager(true) {}
    // UpdateFontActivations gets its report through this virtual method, so no real scan runs in
    // these tests.
    TUInt32 GetOSReportedActiveFonts(std::vector<Report>& vScannerInfo) override
    {
        vScannerInfo = reported;
        return 0;
    }
    std::vector<Report> reported;
};

// The default token 1000 differs from the 77 stored for the faces, so a check can tell a token
// taken from the report from one left as it was.
Report Reported(const std::string& path, const std::string& name, ESystemFontKind kind = kSystemFontKind_None,
                EFontLocationType location = kLocationType_LeftInPlace, TUInt64 token = 1000)
{
    Report report;
    report.path = path;
    report.postScriptName = name;
    report.systemFontKind = kind;
    report.fontLocation = location;
    report.activationToken = token;
    return report;
}

class GFontActivationReconcileTest : public ActivationDatabaseTest
{
protected:
    void SetUp() override
    {
        ActivationDatabaseTest::SetUp();
        UseFakeRegistry();
    }
    // Returns the number as text, so callers compare it with std::to_string of the expected kind.
    std::string Kind(TUInt32 face)
    {
        return Text("SELECT system_font_kind FROM FontFace WHERE id = " + std::to_string(face));
    }
};
}  // namespace

// All cases run in a single reconciliation, because faces of one file influence each other and
// unregistering is decided per file.
TEST_F(GFontActivationReconcileTest, TheDatabaseFollowsWhatTheOSReports)
{
    const std::string dir = m_folder + "/";
    // Each row gives a stored face, what the OS says about it and the state expected afterwards. A
    // permanent face that is gone becomes inactiveUserPermanent and keeps 77, so it can be told
    // from one switched off, while a temporary one turns inactive and loses its token. Design
    // faces aren't judged by the report. A Required font that is gone becomes Optional and
    // inactive, and one newly reported as Required gets mode system.
    const struct
    {
        TUInt32 id;
        const char* name;
        // Rows with the same file are faces of one collection. A report for one of them keeps the
        // others active: in trio.ttc the modes userPermanent, inactive and userTemporary all end
        // as userPermanent with token 1000.
        const char* file;
        EFontLocationType location;
        ESystemFontKind kind;
        int mode;  // -2: no activation row
        // False also for the Typekit row, whose report is added by hand after the loop because it
        // needs its own location.
        bool bReported;
        // May be empty or match no face of the file. "Unlisted" is no face of pair.ttc, and still
        // both faces stay active, since the path is enough to find the file.
        const char* reportedName;
        ESystemFontKind reportedKind;
        int expectedMode;
        const char* expectedToken;  // nullptr: not checked
        int expectedKind;           // -1: not checked
    } faces[] = {
        {1, "Kept-Regular", "kept.ttf", kLocationType_LeftInPlace, kSystemFontKind_None, kActivationMode_userTemporary, true,
         "Kept-Regular", kSystemFontKind_None, kActivationMode_userTemporary, "1000", 0},
        {2, "Inactive", "inactive.ttf", kLocationType_LeftInPlace, kSystemFontKind_None, kActivationMode_inactive, true,
         "Inactive", kSystemFontKind_None, kActivationMode_inactive, nullptr, -1},
        {3, "GonePermanent", "gone-perm.ttf", kLocationType_LeftInPlace, kSystemFontKind_None, kActivationMode_userPermanent,
         false, "", kSystemFontKind_None, kActivationMode_inactiveUserPermanent, "77", -1},
        {4, "GoneTemporary", "gone-temp.ttf", kLocationType_LeftInPlace, kSystemFontKind_None,
         kActivationMode_userTemporary, false, "", kSystemFontKind_None, kActivationMode_inactive, "{none}", -1},
        {5, "Design", "design.ttf", kLocationType_LeftInPlace, kSystemFontKind_None, kActivationMode_designUserPermanent,
         false, "", kSystemFontKind_None, kActivationMode_designUserPermanent, nullptr, -1},
        {9, "OptionalServer", "opt.ttf", kLocationType_System, kSystemFontKind_Optional, kActivationMode_serverPermanent,
         true, "OptionalServer", kSystemFontKind_Optional, kActivationMode_userPermanent, nullptr, kSystemFontKind_Optional},
        {10, "RequiredGone", "req-gone.ttf", kLocationType_System, kSystemFontKind_Required, kActivationMode_system, false,
         "", kSystemFontKind_None, kActivationMode_inactive, nullptr, kSystemFontKind_Optional},
        {11, "RequiredInactive", "req-inactive.ttf", kLocationType_System, kSystemFontKind_Required, -2, false, "",
         kSystemFontKind_None, kActivationMode_inactive, nullptr, kSystemFontKind_Optional},
        {12, "Typekit", "typekit.otf", kLocationType_Typekit, kSystemFontKind_None, kActivationMode_system, false, "",
         kSystemFontKind_None, kActivationMode_system, nullptr, -1},
        {13, "NowRequired", "now-req.ttf", kLocationType_System, kSystemFontKind_None, kActivationMode_userTemporary, true,
         "NowRequired", kSystemFontKind_Required, kActivationMode_system, nullptr, kSystemFontKind_Required},
        {14, "X-One", "pair.ttc", kLocationType_LeftInPlace, kSystemFontKind_None, kActivationMode_userTemporary, true,
         "Unlisted", kSystemFontKind_None, kActivationMode_userTemporary, nullptr, -1},
        {15, "X-Two", "pair.ttc", kLocationType_LeftInPlace, kSystemFontKind_None, kActivationMode_userTemporary, false, "",
         kSystemFontKind_None, kActivationMode_userTemporary, nullptr, -1},
        {20, "Trio-A", "trio.ttc", kLocationType_LeftInPlace, kSystemFontKind_None, kActivationMode_userPermanent, true, "",
         kSystemFontKind_None, kActivationMode_userPermanent, "1000", -1},
        {21, "Trio-B", "trio.ttc", kLocationType_LeftInPlace, kSystemFontKind_None, kActivationMode_inactive, false, "",
         kSystemFontKind_None, kActivationMode_userPermanent, "1000", -1},
        {22, "Trio-C", "trio.ttc", kLocationType_LeftInPlace, kSystemFontKind_None, kActivationMode_userTemporary, false, "",
         kSystemFontKind_None, kActivationMode_userPermanent, "1000", -1},
        // Reported twice below, the second time with token 2000: the last
        // report holds for every face of the file.
        {23, "Duo-A", "duo.ttc", kLocationType_LeftInPlace, kSystemFontKind_None, kActivationMode_userTemporary, true,
         "", kSystemFontKind_None, kActivationMode_userTemporary, "2000", -1},
        {24, "Duo-B", "duo.ttc", kLocationType_LeftInPlace, kSystemFontKind_None, kActivationMode_userTemporary, false,
         "", kSystemFontKind_None, kActivationMode_userTemporary, "2000", -1},
    };
    ReportedManager manager;
    for (const auto& face : faces)
    {
        AddFace(face.id, face.name, dir + face.file, face.location, face.kind);
        // Rows with -2 stay without an activation row, to show that reconciling copes with a face
        // that never had one.
        if (face.mode != -2)
            SetActivation(face.id, face.mode, 77);
        if (face.bReported)
            manager.reported.push_back(Reported(dir + face.file, face.reportedName, face.reportedKind));
    }
    // Has to follow the report made in the loop for the same file, since the later token, 2000, is
    // the one expected for both faces.
    manager.reported.push_back(Reported(dir + "duo.ttc", "", kSystemFontKind_None, kLocationType_LeftInPlace, 2000));
    // A typekit face the OS reports, and a file the database does not know.
    manager.reported.push_back(Reported(dir + "typekit.otf", "Typekit", kSystemFontKind_None, kLocationType_Typekit));
    // Belongs to no face in the database and is expected among the unregistered files below.
    manager.reported.push_back(Reported(dir + "unknown.ttf", "Unknown"));

    ASSERT_EQ(0u, manager.UpdateFontActivations());
    for (const auto& face : faces)
    {
        SCOPED_TRACE(face.name);
        EXPECT_EQ(face.expectedMode, Mode(face.id));
        if (face.expectedToken != nullptr)
        {
            EXPECT_EQ(face.expectedToken, Token(face.id));
        }
        if (face.expectedKind >= 0)
        {
            EXPECT_EQ(std::to_string(face.expectedKind), Kind(face.id));
        }
    }
    EXPECT_EQ("0", Text("SELECT COUNT(*) FROM FontFace WHERE id > 30"));
    // Files are taken out of the OS whole, only when no face of them stays.
    const std::set<std::string> unregistered(m_registry->unregisterCalls.begin(), m_registry->unregisterCalls.end());
    // inactive.ttf is reported by the OS although its face is recorded as inactive, and
    // unknown.ttf has no face at all. trio.ttc also holds an inactive face but stays registered,
    // because another face of it is active.
    EXPECT_EQ((std::set<std::string>{dir + "inactive.ttf", dir + "unknown.ttf"}), unregistered);
}

// The face is active in the database and nothing is reported. Had the failure been treated as an
// empty report, this temporary face would have turned inactive, as GoneTemporary does in the test
// above.
TEST_F(GFontActivationReconcileTest, AFailingScanChangesNothing)
{
    class FailingManager : public GFontActivationManager
    {
    public:
        FailingManager() : GFontActivationManager(true) {}
        TUInt32 GetOSReportedActiveFonts(std::vector<Report>&) override
        {
            // The scanner's own code must come back unchanged from UpdateFontActivations.
            return GActiveFontScanner::kScanInterruptedByFontActivationChange;
        }
    };
    AddFace(1, "Face", m_folder + "/face.ttf");
    SetActivation(1, kActivationMode_userTemporary, 5);
    FailingManager manager;
    EXPECT_EQ(GActiveFontScanner::kScanInterruptedByFontActivationChange, manager.UpdateFontActivations());
    EXPECT_EQ(kActivationMode_userTemporary, Mode(1));
}

TEST_F(GFontActivationReconcileTest, TheRealScanReportsRegisteredFilesAndSystemFonts)
{
    // Drops the fake set in SetUp, so that GetSharedInstance below supplies a real registry.
    GOSFontRegistry::SetSharedInstance(nullptr);
    const std::string file = CopyFont("DejaVuSans.ttf", "Scanned.ttf");
    // A registered file of the Typekit folder is reported as Typekit's.
    const std::string typekitFile = GOSFontRegistry::GetTypekitFontsFolder().GetFullPath() + "/Kit.ttf";
    // The Typekit folder need not exist yet, and copy_file doesn't create folders.
    std::filesystem::create_directories(std::filesystem::path(typekitFile).parent_path());
    std::filesystem::copy_file(file, typekitFile);
    std::vector<GOSFontRegistry::SFace> faces;
    for (const std::string& registered : {file, typekitFile})
        ASSERT_EQ(0u, GOSFontRegistry::GetSharedInstance()->RegisterFile(GFileSystemSpec(registered),
                                                                         GOSFontRegistry::kScope_Temporary, faces));
    // Sent once after both registrations and before the scan that has to see them.
    ASSERT_EQ(0u, GOSFontRegistry::GetSharedInstance()->NotifyChanged());
    std::vector<Report> reports;
    ASSERT_EQ(0u, GActiveFontScanner::OSGetActiveFonts(false, reports));
    // The expectations in the loop run only for reports with a matching path. Without these flags,
    // a scan that left a file out would pass unnoticed.
    bool bFound = false;
    bool bSystem = false;
    bool bTypekit = false;
    for (const Report& report : reports)
    {
        if (report.path == file)
        {
            bFound = true;
            EXPECT_EQ("DejaVuSans", report.postScriptName);
            EXPECT_EQ(GOSFontRegistry::MakeToken(file, 0), report.activationToken);
            EXPECT_EQ(kSystemFontKind_None, report.systemFontKind);
            // A registered file outside the known folders is reported as SystemUnknown, and its
            // kind is None even though the same font is Required in the system folder.
            EXPECT_EQ(kLocationType_SystemUnknown, report.fontLocation);
        }
        if (report.path == typekitFile)
        {
            bTypekit = true;
            EXPECT_EQ(kLocationType_Typekit, report.fontLocation);
        }
        // The installed original of the copied font. Path, and not name, tells the two apart, as
        // both contain DejaVuSans.
        if (report.path == SfDejaVuFolder() + "DejaVuSans.ttf")
        {
            bSystem = true;
            EXPECT_EQ(kLocationType_System, report.fontLocation);
            EXPECT_EQ(kSystemFontKind_Required, report.systemFontKind);
        }
    }
    EXPECT_TRUE(bFound);
    EXPECT_TRUE(bSystem);
    EXPECT_TRUE(bTypekit);
    // The list of system fonts is narrower than the scan: it holds the installed font but not the
    // file registered by this test.
    std::set<std::string> systemFonts;
    ASSERT_EQ(0u, GActiveFontScanner::OSGetSystemFonts(systemFonts));
    EXPECT_EQ(1u, systemFonts.count(SfDejaVuFolder() + "DejaVuSans.ttf"));
    EXPECT_EQ(0u, systemFonts.count(file));
    EXPECT_EQ("RequiredFonts_Linux.txt", GActiveFontScanner::OSGetRequiredFontsFileName());
}

// The list is handed over in an SListing. OSGetSystemFonts fills its state and OSScanOnce takes
// it, so the state is empty after a scan whether or not the list could be used.
TEST_F(GFontActivationReconcileTest, TheSystemFontsListServesTheNextScanOnlyWhileWhatItWasReadFromIsUnchanged)
{
    // The real registry is needed here, since the scanner is to notice changes in folders on disk.
    GOSFontRegistry::SetSharedInstance(nullptr);
    const std::shared_ptr<GOSFontRegistry> registry = GOSFontRegistry::GetSharedInstance();
    // An ASSERT inside a lambda leaves the lambda and not the test, so a failed registration is
    // marked as a failure but the test runs on.
    const auto registerFile = [&](const std::string& path)
    {
        std::vector<GOSFontRegistry::SFace> faces;
        ASSERT_EQ(0u, registry->RegisterFile(GFileSystemSpec(path), GOSFontRegistry::kScope_Temporary, faces));
        ASSERT_EQ(0u, registry->NotifyChanged());
    };
    const auto lists = [](const std::vector<Report>& reports, const std::string& path)
    { return std::any_of(reports.begin(), reports.end(), [&](const Report& report) { return report.path == path; }); };
    const std::string listed = CopyFont("DejaVuSans.ttf", "Listed.ttf");
    registerFile(listed);
    std::vector<Report> fresh;
    // Scanned without a listing, this is the reference that the scan from the kept list must
    // equal.
    ASSERT_EQ(0u, GActiveFontScanner::OSScanOnce(fresh));
    ASSERT_TRUE(lists(fresh, listed));

    // Unchanged: the scan reports from the kept list what a fresh read gives,
    // and takes it once. Settled first: a list read moments after a change
    // is not kept, as two changes that close may bear the same time.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    GActiveFontScanner::SListing listing;
    std::set<std::string> systemFonts;
    ASSERT_EQ(0u, GActiveFontScanner::OSGetSystemFonts(systemFonts, &listing));
    // A list that was not kept would make the next scan read afresh, and the comparison below
    // would prove nothing about reuse.
    ASSERT_TRUE(listing.state);
    std::vector<Report> kept;
    ASSERT_EQ(0u, GActiveFontScanner::OSScanOnce(kept, &listing));
    EXPECT_FALSE(listing.state);
    // Asserted, because the loop reads both vectors by the same index. The order of the reports
    // has to agree as well.
    ASSERT_EQ(fresh.size(), kept.size());
    for (size_t i = 0; i < fresh.size(); ++i)
    {
        EXPECT_EQ(fresh[i].path, kept[i].path);
        EXPECT_EQ(fresh[i].postScriptName, kept[i].postScriptName);
        EXPECT_EQ(fresh[i].activationToken, kept[i].activationToken);
        EXPECT_EQ(fresh[i].isCorrupt, kept[i].isCorrupt);
    }

    // A file registered after the list was read: the scan reads afresh and
    // lists it, whatever the file system's and the clock's times say.
    // fontconfig's own dates keep whole seconds and are compared with
    // time(), which the kernel's finer stamps of a change can be ahead of.
    const auto waitForNextSecond = []
    {
        // Returns just after time() has moved on, which takes a second at most plus one short
        // sleep.
        for (const time_t now = time(nullptr); time(nullptr) == now;)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    // Sets access and modification time of the folders below each scope folder. The iterator
    // doesn't visit the scope folder itself, so that one keeps its own time.
    const auto dateLinkFolders = [&](const timespec& date)
    {
        const timespec times[2] = {date, date};
        for (const GFileSystemSpec& scope : registry->GetScopeFolders())
            for (const auto& entry : std::filesystem::recursive_directory_iterator(scope.GetFullPath()))
            {
                if (entry.is_directory())
                {
                    ASSERT_EQ(0, ::utimensat(AT_FDCWD, entry.path().c_str(), times, 0)) << entry.path();
                }
            }
    };
    // Each row registers a file after the list was read, with a different relation between the
    // time of the read and the time stamps of the change. In all of them the new file must be
    // found.
    const struct
    {
        const char* change;
        bool bSameSecond;  // read and registered in one second of time()
        bool bDatedAhead;  // then the link folders dated ahead of the clock
    } changes[] = {
        {"registered in a later second", false, false},
        {"registered in the second of the read", true, false},
        {"registered, its folder dated ahead of the clock", false, true},
    };
    int number = 0;
    for (const auto& c : changes)
    {
        SCOPED_TRACE(c.change);
        std::string later;
        // A second may end between the read and the change: then again,
        // with a file of its own.
        for (int attempt = 0; attempt < 5; ++attempt)
        {
            // The number goes up over rows and attempts alike, because copy_file throws if the
            // target already exists.
            later = m_folder + "/Later" + std::to_string(++number) + ".ttf";
            // Settled after the change before: a list read that soon is
            // not kept whatever its stamps say, which would test nothing.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            // Starting right after a change of second leaves almost a full second for the read,
            // the copy and the registration.
            if (c.bSameSecond)
                waitForNextSecond();
            const time_t readAt = time(nullptr);
            ASSERT_EQ(0u, GActiveFontScanner::OSGetSystemFonts(systemFonts, &listing));
            ASSERT_TRUE(listing.state);
            // Here the change must fall into a later second than the read, so the wait comes
            // between the two.
            if (!c.bSameSecond)
                waitForNextSecond();
            // Copied under a new name after the list was read, so the old list can't contain this
            // path.
            std::filesystem::copy_file(SfDejaVuFolder() + "DejaVuSans.ttf", later);
            registerFile(later);
            // An hour ahead: a clock set back since, or a stamp ahead of time().
            if (c.bDatedAhead)
                dateLinkFolders({time(nullptr) + 3600, 0});
            // If time() still gives readAt, the read and the registration both fell into that
            // second and the case is met. If not, the pass is repeated.
            if (!c.bSameSecond || time(nullptr) == readAt)
                break;
        }
        std::vector<Report> afterChange;
        ASSERT_EQ(0u, GActiveFontScanner::OSScanOnce(afterChange, &listing));
        // The outdated list is given up as well, so it can't serve a later scan.
        EXPECT_FALSE(listing.state);
        // The actual proof: a scan that trusted the old list would not contain this file.
        EXPECT_TRUE(lists(afterChange, later));
        // With UTIME_NOW in the nanoseconds field, utimensat ignores the seconds and sets the
        // current time, so no folder keeps a date an hour ahead.
        if (c.bDatedAhead)
            dateLinkFolders({0, UTIME_NOW});
    }
}
