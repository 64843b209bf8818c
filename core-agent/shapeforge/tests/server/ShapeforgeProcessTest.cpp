// The real Shapeforge program, driven as the agent drives it: started with
// its command line, pinged, asked over the local IPC, told to quit.

#include <gtest/gtest.h>

#include <linux/fiemap.h>
#include <linux/fs.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fcntl.h>
#include <sstream>
#include <thread>

#include "FmTestSandbox.h"
#include "GIPCClient.h"
#include "GKVTree.h"
#include "GShapeforgeKeys.h"
#include "SfMacFonts.h"
#include "SfTestFonts.h"
#include "SfType1Fonts.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the helper
// inherits the test's environment.
extern char** environ;

namespace
{
typedef GShapeforgeKeys K;

// Owns one helper process and the client that talks to it. A test calls Start once, then Ask, or
// Send and NextAnswer in pairs, and ends with SendQuit and WaitForExit. ExitStatus means something
// only after WaitForExit has returned true.
class SfHelperProcess
{
public:
    SfHelperProcess()
    {
        // The process id keeps test programs running side by side apart, and the counter keeps
        // apart the helpers of one program: the first in process 4711 gets the tag 4711.1.
        static int sCounter = 0;
        const std::string tag = std::to_string(::getpid()) + "." + std::to_string(++sCounter);
        mHelperName = "font.helper-" + tag;
        mAgentName = "font.agent-" + tag;
        mLogPath = FmTestMakeTempFolder("sflog") + "/" + K::GetLogFileName();
        mClient.reset(new GIPCClient(mAgentName, mHelperName));
    }
    // Ends a helper that a failed or skipped test left running, and reaps it. Both conditions
    // matter: kill with -1 would signal every process the user may signal, and the id of a helper
    // already reaped may belong to another process by now.
    ~SfHelperProcess()
    {
        mClient.reset();
        if (mPid > 0 && !mExited)
        {
            ::kill(mPid, SIGKILL);
            WaitForExit(5000);
        }
    }

    // True only when the process was spawned and answered a ping within ten seconds, so a caller
    // may send at once. A second call would overwrite mPid and lose the first process.
    bool Start()
    {
        // The helper listens on the name the client sends to, and sends on the client's own. No
        // shell takes part in posix_spawn, so the quotes around the log path reach the helper as
        // part of the argument.
        std::vector<std::string> args = {FM_SHAPEFORGE_PATH,         K::GetListenOnPort(), mHelperName,
                                         K::GetSendOnPort(),         mAgentName,          K::GetLogFileParameter(),
                                         "\"" + mLogPath + "\""};
        // argv holds pointers into the strings of args, so args must not change or go away before
        // the spawn. The closing null marks the end of the list.
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        return ::posix_spawn(&mPid, FM_SHAPEFORGE_PATH, nullptr, nullptr, argv.data(), environ) == 0 &&
               mClient->PingService(10000) == 0;
    }

    // Sends the request as XML and waits up to 15 seconds. The result is the first error met, from
    // the transport or from parsing the answer; after a transport error reply is left as it was.
    TUInt32 Ask(const GKVTree& request, GKVTree& reply)
    {
        std::ostringstream xml;
        request.WriteToXMLStream(xml, "", true, 0);
        const std::string data = xml.str();
        std::vector<char> bytes;
        const TUInt32 err =
            mClient->SendRequestSync(data.c_str(), static_cast<TUInt32>(data.size()), 15000, bytes);
        if (err != 0)
            return err;
        // Tests reuse one tree for several answers. Without clearing, a key from the answer before
        // could pass for part of this one.
        reply.Clear();
        return reply.SetFromXMLBuffer(bytes.data(), static_cast<unsigned long>(bytes.size()));
    }

    // Sends without waiting for the answer, which NextAnswer then takes.
    TUInt32 Send(const GKVTree& request)
    {
        std::ostringstream xml;
        request.WriteToXMLStream(xml, "", true, 0);
        const std::string data = xml.str();
        return mClient->SendRequestAsync(data.c_str(), static_cast<TUInt32>(data.size()));
    }
    // Takes one waiting answer, or waits up to timeoutMs for it. It does not say which request the
    // answer belongs to, so the caller has to know the order in which it sent them.
    TUInt32 NextAnswer(GKVTree& reply, TUInt32 timeoutMs)
    {
        std::vector<char> bytes;
        const TUInt32 err = mClient->GetDataAccumulator().WaitForData(timeoutMs, bytes, true);
        if (err != 0)
            return err;
        reply.Clear();
        return reply.SetFromXMLBuffer(bytes.data(), static_cast<unsigned long>(bytes.size()));
    }
    // Answers that came and were not taken.
    TUInt32 DropAnswers() { return mClient->GetDataAccumulator().DiscardQueuedData(); }

    // The quit message has the same string as key and value. It is sent without waiting for an
    // answer, so 0 says only that it was sent; WaitForExit shows whether the helper obeyed.
    TUInt32 SendQuit()
    {
        GKVTree quit;
        quit.SetValueForKey(GValue(K::GetQuiting()), K::GetQuiting());
        std::ostringstream xml;
        quit.WriteToXMLStream(xml, "", true, 0);
        const std::string data = xml.str();
        return mClient->SendRequestAsync(data.c_str(), static_cast<TUInt32>(data.size()));
    }

    // Polls every 10 ms, so a helper that hangs costs the test no more than about timeoutMs.
    // Success reaps the process: a further call would find no child, run to its deadline and
    // return false.
    bool WaitForExit(int timeoutMs)
    {
        // The steady clock keeps the limit right even if the system time is changed meanwhile.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline)
        {
            int status = 0;
            if (::waitpid(mPid, &status, WNOHANG) == mPid)
            {
                mExited = true;
                // Death by a signal gives -1, so it cannot pass for the clean exit with 0 that the
                // tests expect.
                mExitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    int ExitStatus() const { return mExitStatus; }
    const std::string& LogPath() const { return mLogPath; }

private:
    std::string mHelperName, mAgentName, mLogPath;
    std::unique_ptr<GIPCClient> mClient;
    // Stays -1 until Start, which tells the destructor that there is nothing to kill.
    pid_t mPid = -1;
    bool mExited = false;
    int mExitStatus = -1;
};

// Repair is always off. The work folder's key is left out when the folder is empty, and its
// presence is what makes the helper split a collection into files of its own.
GKVTree AnalysisRequest(const std::string& path, bool bCheck, const std::string& workFolder = "")
{
    GKVTree t;
    t.SetValueForKey(GValue(path), K::GetFontFileToAdd());
    t.SetValueForKey(GValue(bCheck), K::GetCorruptionCheck());
    t.SetValueForKey(GValue(false), K::GetRepair());
    if (!workFolder.empty())
        t.SetValueForKey(GValue(workFolder), K::GetWorkDirectory());
    return t;
}

// Reads trees by index until one cannot be had, so the list needs no count. A missing key gives an
// empty list, and the limit of 1000 keeps the loop finite.
std::vector<GValue::TreePtr> Trees(const GKVTree& tree, const std::string& key)
{
    std::vector<GValue::TreePtr> out;
    const GValue* v = tree.GetValuePtrForKey(key);
    for (unsigned int i = 0; v && i < 1000; ++i)
    {
        GValue::TreePtr p;
        if (v->GetKVTreeValuePtr(p, i) != 0)
            break;
        out.push_back(p);
    }
    return out;
}

// Whether some of the file's data has no place on the disk yet (held back
// in memory, not written out); false in `known` where the file system does
// not say.
bool HasDataHeldBack(const std::string& path, bool& known)
{
    known = false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    constexpr unsigned int kExtents = 64;
    // The extents follow the header in the same block, hence one header plus 64 extents. The zero
    // fill also sets the start to 0 and leaves the flags empty: the sync flag would make the
    // kernel write the data out first and so destroy what is being measured.
    std::vector<char> buffer(sizeof(fiemap) + kExtents * sizeof(fiemap_extent), 0);
    fiemap* map = reinterpret_cast<fiemap*>(buffer.data());
    map->fm_length = FIEMAP_MAX_OFFSET;
    map->fm_extent_count = kExtents;
    // No extents at all, as for an empty file, also counts as not known, since nothing can be
    // concluded from it.
    known = ::ioctl(fd, FS_IOC_FIEMAP, map) == 0 && map->fm_mapped_extents > 0;
    ::close(fd);
    bool held = false;
    // One extent that is delayed or has no known place is enough. Only the first 64 are looked at.
    for (unsigned int i = 0; known && i < map->fm_mapped_extents; ++i)
        held = held || (map->fm_extents[i].fe_flags & (FIEMAP_EXTENT_DELALLOC | FIEMAP_EXTENT_UNKNOWN)) != 0;
    return held;
}

// A missing key and an empty text both give "". Tests that need the key to be absent look at the
// value pointer instead.
std::string Text(const GKVTree& tree, const std::string& key)
{
    std::string s;
    if (const GValue* v = tree.GetValuePtrForKey(key))
        v->GetUTF8StringValue(s, 0);
    return s;
}

// The handshake naming version 1.minor.
GKVTree Hello(TUInt32 minor)
{
    GKVTree hello;
    hello.SetValueForKey(GValue(1u), K::GetMajorVersion());
    hello.SetValueForKey(GValue(minor), K::GetMinorVersion());
    return hello;
}
}  // namespace

TEST(ShapeforgeProcessTest, HandshakeAcceptsOnlyVersionOnePointEight)
{
    SfHelperProcess helper;
    ASSERT_TRUE(helper.Start());
    GKVTree reply;
    ASSERT_EQ(0u, helper.Ask(Hello(8), reply));
    // On a match the key and its value are the same string.
    EXPECT_EQ(K::GetVersionsMatchResult(), Text(reply, K::GetVersionsMatchResult()));

    // The same helper is asked again with version 1.7. The refusal carries an error and no match
    // key, and it does not end the helper, which must still obey the quit below.
    ASSERT_EQ(0u, helper.Ask(Hello(7), reply));
    EXPECT_EQ(K::GetInvalidShapeforgeVersion(), Text(reply, K::GetError()));
    EXPECT_EQ(nullptr, reply.GetValuePtrForKey(K::GetVersionsMatchResult()));

    ASSERT_EQ(0u, helper.SendQuit());
    ASSERT_TRUE(helper.WaitForExit(1000));
    EXPECT_EQ(0, helper.ExitStatus());
}

// The helper serves a request on the thread that read it when its main
// thread is idle, and on its main thread otherwise: either way each request
// gets one answer, in the order sent, and the quit still ends the helper.
TEST(ShapeforgeProcessTest, RequestsSentBackToBackAreEachAnsweredOnceInTheirOrder)
{
    SfHelperProcess helper;
    ASSERT_TRUE(helper.Start());
    const GKVTree hello = Hello(8);
    const GKVTree stale = Hello(7);
    const std::string dejaVu = SfDejaVuFolder();
    // Neighbours always call for different answers, an analysis being told by its file name, so
    // two answers that changed places would be noticed. Quick handshakes stand between slower
    // analyses, where overtaking is most likely.
    const std::vector<std::string> sent = {
        "DejaVuSans.ttf", "hello", "DejaVuSerif-Bold.ttf",  "stale", "DejaVuSansMono.ttf",
        "stale",          "hello", "DejaVuSans-Oblique.ttf"};
    // All eight requests go out before the first answer is taken, so the helper has to queue them.
    for (const std::string& what : sent)
    {
        const GKVTree request = what == "hello"   ? hello
                                : what == "stale" ? stale
                                                  : AnalysisRequest(dejaVu + what, true);
        ASSERT_EQ(0u, helper.Send(request)) << what;
    }
    for (const std::string& what : sent)
    {
        SCOPED_TRACE(what);
        GKVTree reply;
        ASSERT_EQ(0u, helper.NextAnswer(reply, 15000));
        if (what == "hello")
            EXPECT_EQ(K::GetVersionsMatchResult(), Text(reply, K::GetVersionsMatchResult()));
        else if (what == "stale")
            EXPECT_EQ(K::GetInvalidShapeforgeVersion(), Text(reply, K::GetError()));
        else
        {
            const std::vector<GValue::TreePtr> files = Trees(reply, K::GetResultsKVTreeVector());
            ASSERT_EQ(1u, files.size());
            EXPECT_EQ(dejaVu + what, Text(*files[0], K::GetFontFileName()));
        }
    }
    ASSERT_EQ(0u, helper.SendQuit());
    ASSERT_TRUE(helper.WaitForExit(2000));
    EXPECT_EQ(0, helper.ExitStatus());
    // Every answer was acknowledged before the helper ended: none came twice.
    EXPECT_EQ(0u, helper.DropAnswers());
}

TEST(ShapeforgeProcessTest, AnalysesGoodDamagedAndForeignFilesInOneRun)
{
    SfHelperProcess helper;
    ASSERT_TRUE(helper.Start());
    const std::string folder = FmTestMakeTempFolder("sffonts");
    const std::string sans = SfDejaVuFolder() + "DejaVuSans-Bold.ttf";
    std::vector<TByte> bytes = SfReadFile(sans);
    // The first third keeps the start of a real font but lacks most of its data, so the file is
    // damaged rather than foreign.
    SfWriteFile(folder + "/truncated.ttf", std::vector<TByte>(bytes.begin(), bytes.begin() + bytes.size() / 3));
    std::vector<TByte> badSum = bytes;
    // The table records of an sfnt file start at byte 12, each with a four-byte tag followed by a
    // four-byte checksum. Byte 16 is thus the first of the first table's stored checksum; flipping
    // one bit there makes it wrong while the table itself stays whole.
    badSum[12 + 4] ^= 0x01;
    SfWriteFile(folder + "/badsum.ttf", badSum);
    SfWriteFile(folder + "/noise.ttf", std::vector<TByte>(5000, 0x37));

    GKVTree reply;
    ASSERT_EQ(0u, helper.Ask(AnalysisRequest(sans, true), reply));
    std::vector<GValue::TreePtr> files = Trees(reply, K::GetResultsKVTreeVector());
    ASSERT_EQ(1u, files.size());
    EXPECT_EQ(sans, Text(*files[0], K::GetFontFileName()));
    std::vector<GValue::TreePtr> faces = Trees(*files[0], K::GetMetaDataName());
    ASSERT_EQ(1u, faces.size());
    // Refers to a tree held by faces, which the loop over the cases fills anew, so it must not be
    // used from there on.
    const GKVTree& face = *faces[0];
    EXPECT_EQ("OpenType - TT", Text(face, K::GetFontType()));
    EXPECT_EQ("DejaVuSans-Bold", Text(face, K::GetPostscriptName()));
    EXPECT_EQ("crossplatform", Text(face, K::GetPlatformName()));
    // The expected names come from fontconfig's reading of the same file, so they hold for
    // whichever DejaVu release is installed.
    EXPECT_EQ(SfFcQuery(sans, "%{family[0]}"), Text(face, K::GetFamilyName()));
    EXPECT_EQ(SfFcQuery(sans, "%{fullname[0]}"), Text(face, K::GetFullName()));
    EXPECT_EQ(SfFcQuery(sans, "%{fullname[0]}"), Text(face, K::GetWindowsFullName()));
    EXPECT_FALSE(Text(face, K::GetFontVersion()).empty());
    EXPECT_EQ(nullptr, face.GetValuePtrForKey(K::GetError()));  // good
    std::vector<std::string> styles;
    ASSERT_NE(nullptr, face.GetValuePtrForKey(K::GetStyles()));
    face.GetValuePtrForKey(K::GetStyles())->GetUTF8StringVectorValue(styles);
    ASSERT_FALSE(styles.empty());
    EXPECT_EQ("Bold", styles[0]);
    // Only the type is checked: the sums must be present as numbers, but their values are not
    // fixed here.
    for (const std::string& key : {K::GetGlyphSealChecksum(), K::GetLegacyGlyphSealChecksum(), K::GetKerningChecksum()})
        EXPECT_EQ(GValue::kValueType_ulong, face.GetValueTypeForKey(key)) << key;

    // Without the check, a good face says it was not checked.
    ASSERT_EQ(0u, helper.Ask(AnalysisRequest(sans, false), reply));
    files = Trees(reply, K::GetResultsKVTreeVector());
    ASSERT_EQ(1u, files.size());
    EXPECT_EQ(K::GetFontNotChecked(), Text(*Trees(*files[0], K::GetMetaDataName())[0], K::GetError()));

    struct SCase
    {
        std::string file;
        std::string fileStatus;
        std::string faceStatus;
    };
    // The status sits on the file when no face could be read, and on the face when one could. The
    // wrong checksum is the second kind: the face is listed and marked corrupt. missing.ttf is
    // never written, and gets the same status as noise.
    const std::vector<SCase> cases = {
        {"truncated.ttf", K::GetCorruptCantRepair(), ""},
        {"noise.ttf", K::GetNotAFontFile(), ""},
        {"missing.ttf", K::GetNotAFontFile(), ""},
        {"badsum.ttf", "", K::GetCorrupt()},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.file);
        ASSERT_EQ(0u, helper.Ask(AnalysisRequest(folder + "/" + c.file, true), reply));
        files = Trees(reply, K::GetResultsKVTreeVector());
        ASSERT_EQ(1u, files.size());
        EXPECT_EQ(c.fileStatus, Text(*files[0], K::GetError()));
        faces = Trees(*files[0], K::GetMetaDataName());
        // An empty face status in the table stands for no face at all, not for a good one.
        EXPECT_EQ(c.faceStatus.empty() ? 0u : 1u, faces.size());
        if (!faces.empty())
        {
            EXPECT_EQ(c.faceStatus, Text(*faces[0], K::GetError()));
        }
    }
    // The user's damaged file was not touched.
    EXPECT_EQ(badSum, SfReadFile(folder + "/badsum.ttf"));
    ASSERT_EQ(0u, helper.SendQuit());
    EXPECT_TRUE(helper.WaitForExit(1000));
}

// Names holding characters XML cannot carry: the answer is whole, with the
// names less those characters, and the same helper answers on.
TEST(ShapeforgeProcessTest, FontWithNamesXMLCannotCarryIsAnsweredWithWhatItCan)
{
    SfHelperProcess helper;
    ASSERT_TRUE(helper.Start());
    const std::string path = FmTestMakeTempFolder("sfodd") + "/OddSans.ttf";
    SfWriteFile(path, SfMakeOddNamesFont());

    GKVTree reply;
    ASSERT_EQ(0u, helper.Ask(AnalysisRequest(path, true), reply));
    std::vector<GValue::TreePtr> files = Trees(reply, K::GetResultsKVTreeVector());
    ASSERT_EQ(1u, files.size());
    EXPECT_EQ("", Text(*files[0], K::GetError()));
    std::vector<GValue::TreePtr> faces = Trees(*files[0], K::GetMetaDataName());
    ASSERT_EQ(1u, faces.size());
    const GKVTree& face = *faces[0];
    // Leaving characters out of the names does not count as damage, so the checked face carries no
    // error key.
    EXPECT_EQ(nullptr, face.GetValuePtrForKey(K::GetError()));  // good
    EXPECT_EQ(SSfOddNames::kPostScriptName, Text(face, K::GetPostscriptName()));
    EXPECT_EQ(SSfOddNames::kFamily, Text(face, K::GetFamilyName()));
    EXPECT_EQ(SSfOddNames::kFullName, Text(face, K::GetDisplayName()));
    EXPECT_EQ(SSfOddNames::kFullName, Text(face, K::GetFullName()));
    EXPECT_EQ(SSfOddNames::kFullName, Text(face, K::GetWindowsFullName()));
    EXPECT_EQ(SSfOddNames::kVersion, Text(face, K::GetFontVersion()));

    ASSERT_EQ(0u, helper.Ask(AnalysisRequest(SfDejaVuFolder() + "DejaVuSerif.ttf", true), reply));
    EXPECT_EQ(1u, Trees(reply, K::GetResultsKVTreeVector()).size());
    ASSERT_EQ(0u, helper.SendQuit());
    EXPECT_TRUE(helper.WaitForExit(1000));
}

// A FIFO named for analysis is opened without waiting for a writer and
// found to be no font.
TEST(ShapeforgeProcessTest, FifoIsNoFontAndIsAnsweredAtOnce)
{
    SfHelperProcess helper;
    ASSERT_TRUE(helper.Start());
    const std::string fifo = FmTestMakeTempFolder("sffifo") + "/Pipe.ttf";
    // No one ever opens this pipe for writing. An ordinary blocking open for reading would wait
    // for a writer, and Ask would then fail at its 15 second limit.
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));

    GKVTree reply;
    ASSERT_EQ(0u, helper.Ask(AnalysisRequest(fifo, true), reply));
    std::vector<GValue::TreePtr> files = Trees(reply, K::GetResultsKVTreeVector());
    ASSERT_EQ(1u, files.size());
    EXPECT_EQ(fifo, Text(*files[0], K::GetFontFileName()));
    EXPECT_EQ(K::GetNotAFontFile(), Text(*files[0], K::GetError()));
    ASSERT_EQ(0u, helper.SendQuit());
    EXPECT_TRUE(helper.WaitForExit(1000));
}

// Asks about one collection twice. Without a work folder the answer is one file with two faces;
// with one it is two files of one face each, and their type changes from collection to single
// font.
TEST(ShapeforgeProcessTest, CollectionIsSplitIntoTheWorkFolderOrReportedWhole)
{
    SfHelperProcess helper;
    ASSERT_TRUE(helper.Start());
    const std::string folder = FmTestMakeTempFolder("sfttc");
    const std::string work = FmTestMakeTempFolder("sfwork");
    const std::string ttc = folder + "/Pair.ttc";
    SfWriteFile(ttc, SfDejaVuCollection({"DejaVuSans.ttf", "DejaVuSansMono.ttf"}));

    GKVTree reply;
    ASSERT_EQ(0u, helper.Ask(AnalysisRequest(ttc, true), reply));
    std::vector<GValue::TreePtr> files = Trees(reply, K::GetResultsKVTreeVector());
    ASSERT_EQ(1u, files.size());
    std::vector<GValue::TreePtr> faces = Trees(*files[0], K::GetMetaDataName());
    ASSERT_EQ(2u, faces.size());
    EXPECT_EQ("TrueType Collection", Text(*faces[0], K::GetFontType()));
    EXPECT_EQ("DejaVuSansMono", Text(*faces[1], K::GetPostscriptName()));

    ASSERT_EQ(0u, helper.Ask(AnalysisRequest(ttc, true, work), reply));
    files = Trees(reply, K::GetResultsKVTreeVector());
    ASSERT_EQ(2u, files.size());
    for (size_t i = 0; i < files.size(); ++i)
    {
        const std::string path = Text(*files[i], K::GetFontFileName());
        // rfind with position 0 can match only at the start, so this checks that the path lies in
        // the work folder.
        EXPECT_EQ(0u, path.rfind(work + "/", 0)) << path;
        faces = Trees(*files[i], K::GetMetaDataName());
        ASSERT_EQ(1u, faces.size());
        EXPECT_EQ("OpenType - TT", Text(*faces[0], K::GetFontType()));
        EXPECT_EQ(nullptr, faces[0]->GetValuePtrForKey(K::GetError()));
        // The split file is a font of its own.
        EXPECT_EQ(Text(*faces[0], K::GetPostscriptName()), SfFcQuery(path, "%{postscriptname}"));
    }
    ASSERT_EQ(0u, helper.SendQuit());
    EXPECT_TRUE(helper.WaitForExit(1000));
}

// The agent syncs the split faces before it records them: the helper has
// already set the disk writing them when it answers.
TEST(ShapeforgeProcessTest, SplitFacesAreBeingWrittenToDiskWhenTheAnswerComes)
{
    SfHelperProcess helper;
    ASSERT_TRUE(helper.Start());
    const std::string folder = FmTestMakeTempFolder("sfttc");
    const std::string work = FmTestMakeTempFolder("sfwork");
    const std::string ttc = folder + "/Trio.ttc";
    SfWriteFile(ttc, SfDejaVuCollection({"DejaVuSans.ttf", "DejaVuSerif.ttf", "DejaVuSansMono.ttf"}));
    // The source is written and not synced: its data is held back.
    bool known = false;
    const bool sourceHeld = HasDataHeldBack(ttc, known);
    // The source shows whether the check can work here. If its data were already on disk, or the
    // file system said nothing, the check below would pass without proving anything. The skip
    // leaves the test without a quit, and the destructor ends the helper.
    if (!known || !sourceHeld)
        GTEST_SKIP() << "the file system does not tell whether data is held back";

    GKVTree reply;
    ASSERT_EQ(0u, helper.Ask(AnalysisRequest(ttc, true, work), reply));
    const std::vector<GValue::TreePtr> files = Trees(reply, K::GetResultsKVTreeVector());
    ASSERT_EQ(3u, files.size());
    for (const GValue::TreePtr& file : files)
    {
        const std::string path = Text(*file, K::GetFontFileName());
        SCOPED_TRACE(path);
        // False is also returned when the state cannot be read, so the result counts only together
        // with known on the next line.
        EXPECT_FALSE(HasDataHeldBack(path, known));
        EXPECT_TRUE(known);
    }
    ASSERT_EQ(0u, helper.SendQuit());
    EXPECT_TRUE(helper.WaitForExit(1000));
}

// The suitcase holds bitmaps and names, while the outlines lie in a second file. The one face must
// join the two: it is listed under the suitcase and names the printer file.
TEST(ShapeforgeProcessTest, BitmapSuitcaseFaceIsReadFromThePrinterFileBesideIt)
{
    SfHelperProcess helper;
    ASSERT_TRUE(helper.Start());
    const std::string folder = FmTestMakeTempFolder("sfmac");
    // The printer file's name follows the Mac rule of five letters from the first part of the
    // PostScript name and three from each later part: TestSans-Bold gives Test, San and Bol.
    const std::string suitcase = folder + "/Test Sans", printer = folder + "/TestSanBol";
    // The suffixes are joined to the base name TestSans, giving TestSans-Bold, the name of the
    // Type 1 program in the printer file.
    const std::vector<SSfFondStyle> bold = {{1, 1001, {"-", "Bold"}}};
    ASSERT_EQ(0u, SfWriteMacFile(suitcase, SfMakeBitmapSuitcase("Test Sans", "TestSans", bold)));
    ASSERT_EQ(0u, SfWriteMacFile(printer, SfMakeResourceFork(SfMakePostPieces(SfMakeType1(SSfType1Spec()), 300))));

    GKVTree reply;
    // A work folder is offered, yet the answer still names the suitcase itself: this face is not
    // split out into a file.
    ASSERT_EQ(0u, helper.Ask(AnalysisRequest(suitcase, true, FmTestMakeTempFolder("sfwork")), reply));
    std::vector<GValue::TreePtr> files = Trees(reply, K::GetResultsKVTreeVector());
    ASSERT_EQ(1u, files.size());
    EXPECT_EQ(suitcase, Text(*files[0], K::GetFontFileName()));
    std::vector<GValue::TreePtr> faces = Trees(*files[0], K::GetMetaDataName());
    ASSERT_EQ(1u, faces.size());
    EXPECT_EQ("TestSans-Bold", Text(*faces[0], K::GetPostscriptName()));
    EXPECT_EQ(printer, Text(*faces[0], K::GetPrinterName()));
    EXPECT_EQ("mac", Text(*faces[0], K::GetPlatformName()));
    EXPECT_EQ(nullptr, faces[0]->GetValuePtrForKey(K::GetError()));
    ASSERT_EQ(0u, helper.SendQuit());
    EXPECT_TRUE(helper.WaitForExit(1000));
}
