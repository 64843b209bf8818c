// The runner with the scripted dialog program: one program kept for the
// dialogs of a session, a new one after it ended, none left after the
// runner; and the program's reading of its requests.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "CPFDialogChannel.h"
#include "CPFDialogRunner.h"
#include "FmTestSandbox.h"
#include "FmTestWait.h"

namespace
{
// Builds a one-entry message such as {"Dialog": "MessageBox"}. The type callbacks make the
// dictionary retain its key and value, so both are released here and the caller releases just the
// dictionary.
CFDictionaryRef Dictionary(const char* key, const char* text)
{
    CFMutableDictionaryRef dictionary = CFDictionaryCreateMutable(
        kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    CFStringRef name = CFStringCreateWithCString(kCFAllocatorDefault, key, kCFStringEncodingUTF8);
    CFStringRef value = CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8);
    CFDictionarySetValue(dictionary, name, value);
    CFRelease(value);
    CFRelease(name);
    return dictionary;
}

// The button of a message box shown through the runner; -1 for no answer.
int MessageBox(CPF::CPFDialogRunner& runner)
{
    CFDictionaryRef request = Dictionary("Dialog", "MessageBox");
    CFDictionaryRef answer = runner.Run(request);
    CFRelease(request);
    if (answer == nullptr)
        return -1;
    SInt32 button = -1;
    const void* value = CFDictionaryGetValue(answer, CFSTR("Button"));
    // -2 marks an answer without a usable number and keeps it apart from -1, no answer at all. The
    // scripted program's empty answer, given when no script line matches, ends up here.
    if (value == nullptr || CFGetTypeID(value) != CFNumberGetTypeID() ||
        !CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, &button))
        button = -2;
    CFRelease(answer);
    return button;
}

// The running (not yet reaped or ended) children of this process.
std::vector<pid_t> LiveChildren()
{
    std::vector<pid_t> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc"))
    {
        const std::string name = entry.path().filename().string();
        // Only the folders in /proc named with digits alone are processes.
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // pid (comm) state ppid ...; the name may hold blanks and parentheses.
        const std::string::size_type close = line.rfind(')');
        // A process that ends between the listing and this read leaves an empty line, which has no
        // parenthesis.
        if (close == std::string::npos)
            continue;
        char state = 0;
        long ppid = 0;
        // A zombie ('Z') has ended and waits to be reaped, so it does not count as running.
        if (sscanf(line.c_str() + close + 1, " %c %ld", &state, &ppid) == 2 && ppid == getpid() && state != 'Z')
            children.push_back(static_cast<pid_t>(std::atol(name.c_str())));
    }
    return children;
}

// Gives each test a script file of its own, whose path the scripted program inherits through the
// environment. With the log variable removed, the program records no requests.
class CPFDialogRunnerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FmTestSandboxInstall();
        mScript = FmTestMakeTempFolder("runner") + "/script";
        setenv("CPF_SCRIPTED_UI_SCRIPT", mScript.c_str(), 1);
        unsetenv("CPF_SCRIPTED_UI_LOG");
    }
    void Script(const std::string& lines) { std::ofstream(mScript) << lines; }

    std::string mScript;
};
}  // namespace

// Each case sends three boxes through one runner. The first takes the line marked "once", which
// the scripted program then removes from the file, so the second and third find "MessageBox button
// 2". Comparing the child processes after each box shows whether the program was kept or replaced.
TEST_F(CPFDialogRunnerTest, OneProgramAnswersTheDialogsOfASessionAndANewOneFollowsOneThatEnded)
{
    enum EBetween
    {
        kNothing,
        kProgramKilled
    };
    const struct
    {
        const char* name;
        const char* script;      // the first dialog's line; the second answers 2
        int firstButton;         // -1: no answer
        EBetween between;
        bool bSameProgram;       // the second dialog's program is the first one's
    } cases[] = {
        {"answered", "MessageBox button 1 once\n", 1, kNothing, true},
        {"killed while idle", "MessageBox button 1 once\n", 1, kProgramKilled, false},
        {"killed in the dialog", "MessageBox kill once\n", -1, kNothing, false},
        {"ended without answer", "MessageBox silent once\n", -1, kNothing, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(LiveChildren().empty());
        {
            CPF::CPFDialogRunner runner(FM_PLUGINS_SCRIPTED_UI_PATH);
            Script(std::string(c.script) + "MessageBox button 2\n");
            EXPECT_EQ(c.firstButton, MessageBox(runner));
            const std::vector<pid_t> kept = LiveChildren();
            // A program that answered stays for the next dialog, so one child is left; one that
            // died or ended without an answer leaves none.
            EXPECT_EQ(c.firstButton >= 0 ? 1u : 0u, kept.size());
            if (c.between == kProgramKilled && !kept.empty())
            {
                ::kill(kept.front(), SIGKILL);
                // A signal takes effect in its own time; without this wait the next box might
                // still meet the dying program.
                EXPECT_TRUE(EventuallyTrue([] { return LiveChildren().empty(); }));
            }
            EXPECT_EQ(2, MessageBox(runner));
            const std::vector<pid_t> second = LiveChildren();
            ASSERT_EQ(1u, second.size());
            // An empty kept means the first program is gone, which counts as a different program
            // and spares the call of front().
            EXPECT_EQ(c.bSameProgram, !kept.empty() && kept.front() == second.front());
            EXPECT_EQ(2, MessageBox(runner));
            EXPECT_EQ(second, LiveChildren());
        }
        // The runner's end closes the program's input, and the program leaves.
        EXPECT_TRUE(LiveChildren().empty());
    }
}

// BringToFront and SetIsOnline are meant for a dialog already open, so the reader has to pass over
// both frames and return the MessageBox request behind them.
TEST(CPFDialogChannel, ARequestIsReadPastMessagesLeftFromTheDialogBefore)
{
    CFDictionaryRef message = Dictionary("Dialog", "BringToFront");
    CFDictionaryRef online = Dictionary("Dialog", "SetIsOnline");
    CFDictionaryRef request = Dictionary("Dialog", "MessageBox");
    int ends[2];
    ASSERT_EQ(0, pipe(ends));
    const std::string bytes = CPF::EncodeFrame(message) + CPF::EncodeFrame(online) + CPF::EncodeFrame(request);
    ASSERT_EQ(static_cast<ssize_t>(bytes.size()), write(ends[1], bytes.data(), bytes.size()));
    // With the write end closed, the second read below meets the end of input instead of blocking.
    close(ends[1]);

    std::string buffer;
    CFDictionaryRef read = nullptr;
    ASSERT_TRUE(CPF::ReadRequestFrame(ends[0], buffer, read));
    ASSERT_NE(nullptr, read);
    EXPECT_TRUE(CFEqual(read, request));
    CFRelease(read);
    // The end of input: no more requests.
    EXPECT_FALSE(CPF::ReadRequestFrame(ends[0], buffer, read));
    // read still held the released dictionary before that call, so a failing read has to reset it
    // to null.
    EXPECT_EQ(nullptr, read);
    close(ends[0]);
    CFRelease(request);
    CFRelease(online);
    CFRelease(message);
}
