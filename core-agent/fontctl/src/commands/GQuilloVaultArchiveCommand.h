#pragma once

// The vault archive and restore commands: the data facade runs the archiver
// as a task in this process, printed by the generic printer. A failure
// before the task starts shows nowhere else, so it is reported on stderr.
// The archiver stops a running agent first; the agent ends the command as
// it began it: running when it ran, stopped when it did not. An interrupt
// (SIGINT, SIGTERM, SIGHUP) cancels the run, which undoes what it made
// unless it was past its point of no return; the agent is started again,
// the outcome said, and the process then ends by the signal.
#include <iostream>
#include <map>
#include <ostream>
#include <string>

#include <boost/make_shared.hpp>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GCLICommandInterpreter.h"
#include "GFileSystemSpec.h"
#include "GGenericQuilloTaskProxy.h"
#include "GOrchidraDataFacade.h"
#include "GOrchidraFacade.h"
#include "GQuilloCommands.h"
#include "GQuilloInterruptWatch.h"

// The archiver's progress keys in words: a key is no sentence for a user.
inline std::map<std::string, std::string> QuilloVaultArchiverSteps()
{
    return {
        {"GVaultArchiver_ShuttingDownCore", "Stopping Typewarden"},
        {"GVaultArchiver_CreatingTempDir", "Making a working folder"},
        {"GVaultArchiver_CopyingVault", "Copying the vault"},
        {"GVaultArchiver_CollectingInPlace", "Collecting the fonts left in place"},
        {"GVaultArchiver_Compressing", "Compressing the archive"},
        {"GVaultArchiver_RemovingTempDir", "Removing the working folder"},
        {"GVaultArchiver_CreatingNewVault", "Making the new vault"},
        {"GVaultArchiver_DecompressingArchive", "Unpacking the archive"},
        {"GVaultArchiver_UpdatingInPlaceFonts", "Restoring the fonts left in place"},
        {"GVaultArchiver_ChangingVaultPath", "Switching to the restored vault"},
        {"GVaultArchiver_RemovingArchive", "Cleaning up"},
    };
}

class GQuilloVaultArchiveCommand : public GCLICommand
{
public:
    static constexpr const char* kPathArg = "path";

    // verb: "archiving"; done: what the run does to the vault ("archived").
    GQuilloVaultArchiveCommand(GCLIArgumentMap args, const char* commandWord, const char* verb, const char* done)
        : GCLICommand(std::move(args)), m_verb(verb), m_done(done)
    {
        m_identifier = commandWord;
    }

    void Execute(GCLICommandInterpreter& interpreter, std::ostream& out) override
    {
        const GFileSystemSpec fileSpec(m_args.GetArgAsString(kPathArg));
        const std::string verb = m_verb;
        const boost::shared_ptr<GGenericQuilloTaskProxy> printer = boost::make_shared<GGenericQuilloTaskProxy>(
            "Started " + verb + " vault", "Finished " + verb + " vault", "Error " + verb + " vault", out,
            QuilloVaultArchiverSteps());
        int interrupted = 0;
        TUInt32 err = 0;
        {
            GQuilloInterruptWatch watch;
            err = Run(fileSpec, printer, watch);
            interrupted = watch.GetSignal();
        }
        if (err != 0 && !m_failureDetail.empty())
        {
            WriteQuilloFailureLine(err, m_failureDetail);
            interpreter.ReportCommandFailure();
        }
        else if (err != 0)
            ReportQuilloFailure(interpreter, err);
        else if (printer->GetTaskResultCode() != 0)
        {
            // The printed record has it too; stderr is where the user looks.
            // The generic code says nothing the sentence does not.
            if (printer->GetTaskResultCode() == CoreErrorCodes::kError && !printer->GetTaskFault().empty())
                std::cerr << "Error: " << printer->GetTaskFault() << std::endl;
            else if (!printer->GetTaskFault().empty())
                WriteQuilloFailureLine(printer->GetTaskResultCode(), printer->GetTaskFault());
            interpreter.ReportCommandFailure();
        }
        else
            WriteOutcome(out);
        if (interrupted == 0)
            return;
        const std::string signal = GQuilloInterruptWatch::GetSignalName(interrupted);
        std::cerr << "Error: interrupted by " << signal
                  << (err == 0 && printer->GetTaskResultCode() == 0
                          ? " once the vault was " + std::string(m_done) + ": that stands"
                          : ": nothing was " + std::string(m_done) + "; the vault in use is the one before")
                  << std::endl;
        out.flush();
        GQuilloInterruptWatch::RaiseAgain(interrupted);
    }

protected:
    // Starts the task; 0 once it runs. agentWasRunning: the agent ran when
    // the command began.
    virtual TUInt32 Start(GOrchidraDataFacade& facade, const GFileSystemSpec& fileSpec,
                          const GTaskProxy::TProxyPtr& printer, bool agentWasRunning) = 0;
    // After a task that succeeded: what the user should know of its result.
    virtual void WriteOutcome(std::ostream& /*out*/) {}
    // What a failed Start was about, naming the file or argument; the
    // failure line shows it after the code.
    void SetFailureDetail(const std::string& detail) { m_failureDetail = detail; }

private:
    TUInt32 Run(const GFileSystemSpec& fileSpec, const boost::shared_ptr<GGenericQuilloTaskProxy>& printer,
                GQuilloInterruptWatch& watch)
    {
        GScopedOrchidraFacade scope;
        boost::shared_ptr<GOrchidraDataFacade> dataFacade;
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", GetQuilloDataFacade(scope, dataFacade));
        bool agentWasRunning = false;
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", GOrchidraFacade::GetIsCoreAgentProcessRunning(agentWasRunning));
        // Interrupted before the run began: nothing is started.
        CHK_COND(GLogger::kLoggingLevel_Info, "Quillo", watch.GetSignal() != 0, CoreErrorCodes::kStopped);
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", Start(*dataFacade, fileSpec, printer, agentWasRunning));
        watch.SetStopRequest([dataFacade] { dataFacade->CancelVaultArchiver(); });
        const TUInt32 waited = printer->WaitUntilFinished();
        watch.SetStopRequest(std::function<void()>());
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", waited);
        // A restore leaves the agent stopped, and so may a failed run. After
        // a failed run its own words stand; after one that did its work, the
        // agent that does not come back is the failure, said in words.
        if (agentWasRunning)
        {
            const TUInt32 startErr = dataFacade->StartAgentAfterVaultChange();
            if (startErr != 0 && printer->GetTaskResultCode() == 0)
            {
                SetFailureDetail("the agent did not start again: " + DescribeQuilloAgentStartFailure(startErr));
                CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", startErr);
            }
        }
        return 0;
    }

    const char* m_verb;
    const char* m_done;
    std::string m_failureDetail;
};
