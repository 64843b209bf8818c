// fontctl: reads the product-mode word, starts the library in that mode and
// opens its log (unless the line's commands need neither), prepares the
// process and runs the command line through the tool's interpreter.
//
// Exit status: 0 every command succeeded; 1 a command failed or the output
// could not be written whole; 2 a parse or validation error, or no command;
// 255 the run could not start.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "GAgentIF.h"
#include "GErrorCodeRegistry.h"
#include "GIPCClient.h"
#include "GOrchidraConfig.h"
#include "GOrchidraFacade.h"
#include "GOrchidraSdk.h"
#include "GProgramUsage.h"
#include "GQuilloCommandRegistration.h"
#include "GQuilloCommands.h"
#include "GQuilloFailureWords.h"
#include "GQuilloOutputBuffer.h"
#include "GScopedManagedMemory.h"
#include "GStartRefusal.h"
#include "GSingleton.h"
#include "GSystem.h"

namespace
{
constexpr int kExitCommandFailed = 1;
constexpr int kExitRejected = GProgramUsage::kExitStatus_Usage;
constexpr int kExitStartFailed = 255;

struct SModeWord
{
    const char* word;
    GOrchidraConfig::EProductMode mode;
};
const SModeWord kModeWords[] = {
    {"-standalone", GOrchidraConfig::eStandalone},
    {"-clientserver", GOrchidraConfig::eClientServer},
    {"-thinclient", GOrchidraConfig::eThinClient},
};
// Whether standard output is open. A closed one is refused before anything
// opens a file: the first file opened would take its descriptor and get the
// output written into it.
bool IsOutputOpen()
{
    return ::fcntl(STDOUT_FILENO, F_GETFD) != -1;
}

// What the commands printed, all of it or the reason it was cut (a full
// disk cuts a file mid-way, /dev/full takes nothing): a cut answer must not
// pass for a whole one. false, with the reason on stderr, when it was cut.
bool FinishOutput(GQuilloOutputBuffer& output)
{
    std::cout.flush();
    const int reason = output.Finish();
    if (reason == 0)
        return true;
    std::cerr << "fontctl: its output could not be written whole (" << std::strerror(reason) << ")." << std::endl;
    return false;
}

// The line's commands checked before anything runs, so that a bad line
// starts nothing and makes no file: the reason, the usage and where the
// commands are listed on stderr.
bool CheckLine(const std::vector<std::string>& tokens)
{
    GQuilloCommandInterpreter& interpreter = GSingleton<GQuilloCommandInterpreter>::GetSharedInstance();
    // A help word asks for the usage alone: the word after it is the one
    // not taken.
    if (tokens.size() > 1 && GProgramUsage::IsHelpWord(tokens.front()))
        std::cerr << "ERROR: '" << tokens[1] << "' is not taken: a help word asks for the usage alone" << std::endl;
    else if (interpreter.CheckCommands(tokens, std::cerr))
        return true;
    std::cerr << "Usage: " << kQuilloUsageLine << std::endl
              << "Run 'fontctl -help' for the commands and the arguments each takes." << std::endl;
    return false;
}

int Run(int argc, char** argv);
} // namespace

int QuilloMain(const std::vector<std::string>& tokens)
{
    GQuilloCommandInterpreter& interpreter = GSingleton<GQuilloCommandInterpreter>::GetSharedInstance();
    interpreter.InterpretCommands(tokens, std::cout);
    switch (interpreter.GetLastLineOutcome())
    {
    case GCLICommandInterpreter::kLineSucceeded:
        return 0;
    case GCLICommandInterpreter::kLineCommandFailed:
        return kExitCommandFailed;
    case GCLICommandInterpreter::kLineRejected:
        break;
    }
    return kExitRejected;
}

int main(int argc, char** argv)
{
    GScopedManagedMemory managedMemory;
    RegisterQuilloCommands();
    if (!IsOutputOpen())
    {
        std::cerr << "fontctl: its standard output is closed; nothing was run." << std::endl;
        return kExitCommandFailed;
    }
    GQuilloFailureWords::WatchStderr();
    GQuilloOutputBuffer output(STDOUT_FILENO);
    std::streambuf* const stdoutBuffer = std::cout.rdbuf(&output);
    const int status = Run(argc, argv);
    const bool written = FinishOutput(output);
    std::cout.rdbuf(stdoutBuffer);
    return written ? status : kExitCommandFailed;
}

namespace
{
int Run(int argc, char** argv)
{
    const std::string first = argc > 1 ? argv[1] : "";
    GOrchidraConfig::EProductMode mode = GOrchidraConfig::eStandalone;
    int firstToken = 1;
    if (first == "-veridane")
    {
        std::cout << "First argument must be either -standalone or -clientserver or -thinclient" << std::endl;
        std::cerr << "fontctl: '" << first << "' is not a product mode; the first word is -standalone, "
                  << "-clientserver or -thinclient." << std::endl;
        return kExitStartFailed;
    }
    for (const SModeWord& entry : kModeWords)
    {
        if (first == entry.word)
        {
            mode = entry.mode;
            firstToken = 2;
        }
    }

    std::vector<std::string> tokens;
    for (int i = firstToken; i < argc; ++i)
        tokens.emplace_back(argv[i]);
    // The words a newcomer asks for the usage with run -help.
    if (tokens.size() == 1 && GProgramUsage::IsHelpWord(tokens.front()))
        tokens.front() = "-help";
    if (!CheckLine(tokens))
        return kExitRejected;
    // -version and -about use nothing of the library: without its start they
    // take a fraction of the time.
    const bool needsLibrary = QuilloLineNeedsLibrary(tokens);
    if (needsLibrary)
    {
        // The configuration asks the running agent for its mode over this link.
        GOrchidraConfig::SetAgentLinkFactory(&GAgentIF::CreateConfigAgentLink);
        // fontctl never starts the agent: without one it says so at once.
        GAgentIF::SetFailsAtOnceWithoutAgentProcess(true);
        const TUInt32 err = GOrchidraSdk::Initialize(mode, GOrchidraSdk::kDatabaseUpgrade_None, false,
                                                     GOrchidraSdk::kSDKHostType_Quillo, 0);
        if (err == GOrchidraConfig::kAgentRunningInWrongMode)
        {
            std::cout << "Error Agent is not running in mode: " << first << std::endl;
            std::cerr << "fontctl: the running Typewarden is not in the product mode '" << first
                      << "'; name the agent's mode as the first word." << std::endl;
            return kExitStartFailed;
        }
        if (err != 0)
        {
            // A folder of the user's at fault is named on stderr; any other
            // failure keeps its line, which scripts read.
            const GStartRefusal::SReason reason = GStartRefusal::Explain("fontctl", err, false);
            if (!reason.userMustAct)
                std::cout << "Error initializing agent error: " << err << std::endl;
            // A code whose name alone says little (an agent that does not
            // answer) is said in words.
            const std::string words = GetWordsForErrorCode(err);
            if (!reason.userMustAct && !words.empty())
                std::cerr << "fontctl cannot start: " << words << " (" << GetNameForErrorCode(err) << ")." << std::endl;
            else if (!reason.userMustAct && err == GIPCClient::kServiceUnavailable &&
                     GStartRefusal::DescribeUnansweredAgent(err).empty())
                // The agent asked for its mode ended meanwhile (a stop):
                // told as a command that finds none is.
                WriteQuilloAgentHint(err);
            else
                std::cerr << reason.sentence << std::endl;
            return kExitStartFailed;
        }
        (void)GOrchidraSdk::InitializeDebugLog(mode, "", GOrchidraSdk::kMaxLogFileSize, kQuilloVersion);
    }

    GSystem::OSInitializeRuntime();
    GSystem::InitializeSockets();
    if (needsLibrary)
        (void)GOrchidraFacade::InitThreadInstance();
    const int status = QuilloMain(tokens);
    if (needsLibrary)
        (void)GOrchidraFacade::DestroyThreadInstance();
    GSystem::UninitializeSockets();
    GSystem::OSShutdownRuntime();
    return status;
}
} // namespace
