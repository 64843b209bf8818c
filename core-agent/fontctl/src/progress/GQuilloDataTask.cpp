/*
 * Runs one facade request from start to end on the calling thread: it makes the printer, gets the
 * facade, hands both to send, and blocks until the printer has seen the finished event. Two
 * outcomes are kept apart: the return value tells whether the request could be made and waited
 * for, taskResult how the task itself ended.
 */
#include "GQuilloDataTask.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GOrchidraDataFacade.h"
#include "GQuilloCommands.h"
#include "GQuilloMetadataToFontAdderTaskProxy.h"
#include "GQuilloRepeatableCommand.h"
#include "GScopedFacade.h"

TUInt32 RunQuilloDataTask(std::ostream& out, const std::string& title, const TQuilloTaskSend& send,
                          TUInt32& taskResult)
{
    // Set first, so a return from a failing step below leaves 0 and not the caller's old value.
    taskResult = 0;
    auto* printer = new GQuilloMetadataToFontAdderTaskProxy(out, title);
    // This pointer owns the printer; the raw one stays usable until the function ends and reaches
    // the methods of the derived class.
    const GTaskProxy::TProxyPtr printerPtr(printer);
    GScopedOrchidraFacade scope;
    boost::shared_ptr<GOrchidraDataFacade> spFacade;
    CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", GetQuilloDataFacade(scope, spFacade));
    CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", send(*spFacade, printerPtr));
    CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", printer->WaitUntilFinished());
    taskResult = printer->GetTaskResultCode();
    // What the agent said of the failure (an id that named nothing, a full
    // disk), where fontctl's own checks put theirs.
    if (taskResult != 0 && !printer->GetTaskFault().empty())
        WriteQuilloFailureLine(taskResult, printer->GetTaskFault());
    return 0;
}

TUInt32 RunQuilloDataTask(GQuilloRepeatableCommand& command, std::ostream& out, const std::string& title,
                          const TQuilloTaskSend& send)
{
    TUInt32 taskResult = 0;
    const TUInt32 err = RunQuilloDataTask(out, title, send, taskResult);
    // The task's failure goes to the command alone: the return value stays 0, as the request
    // itself went through.
    if (err == 0 && taskResult != 0)
        command.SetOutcomeFailed();
    return err;
}
