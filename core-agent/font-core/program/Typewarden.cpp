// Typewarden: the font manager's agent, one per user. Started with a mode
// word ("-standalone", "-clientserver" or "-thinclient"), by the user's
// service manager or by a client.

#include <string>

#include "GCrashReportWriter.h"
#include "GAgentAppController.h"
#include "GAgentMessageHandlerTable.h"
#include "GCLICommand.h"
#include "GOSFontRegistry.h"
#include "GOrchidraAgentAppController.h"
#include "GOrchidraAgentServices.h"
#include "GScopedManagedMemory.h"
#include "GShapeforgeFontFileAnalyzer.h"
#include "GSqliteDatabase.h"
#include "GStringUtils.h"
#include "GSystem.h"

int main(int argc, char** argv)
{
    std::string commandText;
    for (int i = 1; i < argc; ++i)
    {
        commandText += argv[i];
        commandText += ' ';
    }
    commandText = GStringUtils::StripTrailingWhitespace(commandText);
    // Words that start nothing (--help, a word the agent does not take) are
    // answered first, before anything below makes a file or a thread.
    GCommand_About::RegisterKitCommands();
    GOrchidraAgentAppController& controller = GOrchidraAgentAppController::GetSharedInstance();
    TUInt32 answer = 0;
    if (!controller.ReadCommandLine(commandText, answer))
        return controller.ExitStatusForRun(answer);

    // First of the start, so a crash anywhere after it leaves a report.
    (void)GCrashReportWriter::Install();
    // Before any thread exists, so that every thread inherits the mask and
    // only the event loop's signalfd sees the stop signals.
    (void)GAgentAppController::OSBlockShutdownSignals();
    // Before any thread exists, as the arenas are taken by the threads.
    GSystem::OSLimitAllocatorArenas();
    // Before anything of the agent uses SQLite.
    (void)GSqliteDatabase::TurnOffMemoryStatistics();
    GScopedManagedMemory managedMemory;

    RegisterAgentMessageHandlers();
    InstallOrchidraAgentServices();
    // Temporary font activations end with the agent that made them.
    (void)GOSFontRegistry::ScheduleAgentStartAndStop();
    // The font manager reads font files through the analysis helper.
    GShapeforgeFontFileAnalyzer::Install();
    return controller.ExitStatusForRun(controller.RunApplication(commandText));
}
