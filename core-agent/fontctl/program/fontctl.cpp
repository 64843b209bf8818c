// fontctl: reads the product-mode word, starts the library in that mode and
// opens its log (unless the line's commands need neither), prepares the
// process and runs the command line through the tool's interpreter.
//
// Exit status: 0 every command succeeded; 1 a command failed; 2 a parse or
// validation error, or no command; 255 the run could not start.
#include <iostream>
#include <string>
#include <vector>

#include "GAgentIF.h"
#include "GOrchidraConfig.h"
#include "GOrchidraFacade.h"
#include "GOrchidraSdk.h"
#include "GQuilloCommandRegistration.h"
#include "GQuilloCommands.h"
#include "GScopedManagedMemory.h"
#include "GStartRefusal.h"
#include "GSingleton.h"
#include "GSystem.h"

namespace
{
constexpr int kExitCommandFailed = 1;
constexpr int kExitRejected = 2;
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

    const std::string first = argc > 1 ? argv[1] : "";
    GOrchidraConfig::EProductMode mode = GOrchidraConfig::eStandalone;
    int firstToken = 1;
    if (first == "-veridane")
    {
        std::cout << "First argument must be either -standalone or -clientserver or -thinclient" << std::endl;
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
            return kExitStartFailed;
        }
        if (err != 0)
        {
            // A folder of the user's at fault is named on stderr; any other
            // failure keeps its line, which scripts read.
            const GStartRefusal::SReason reason = GStartRefusal::Explain("fontctl", err, false);
            if (!reason.userMustAct)
                std::cout << "Error initializing agent error: " << err << std::endl;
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
