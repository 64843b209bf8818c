#pragma once

// One data-facade task of a command, run with a metadata printer
// (GQuilloMetadataToFontAdderTaskProxy) that prints its progress on the
// command's output.
#include <functional>
#include <iosfwd>
#include <string>

#include "GTaskProxy.h"
#include "GTypes.h"

class GOrchidraDataFacade;
class GQuilloRepeatableCommand;

// Hands the request over to the facade with the printer as its task proxy.
typedef std::function<TUInt32(GOrchidraDataFacade& facade, const GTaskProxy::TProxyPtr& printer)> TQuilloTaskSend;

// Runs one data-facade task with a metadata printer on out titled title:
// send hands the request over, then the run waits for the task's end. The
// first failing step's code (logged), else 0; taskResult is the task's own
// outcome (GQuilloTaskProxy::GetTaskResultCode).
TUInt32 RunQuilloDataTask(std::ostream& out, const std::string& title, const TQuilloTaskSend& send,
                          TUInt32& taskResult);
// The same for a repeatable command: a failed task fails the command
// (GQuilloRepeatableCommand::SetOutcomeFailed).
TUInt32 RunQuilloDataTask(GQuilloRepeatableCommand& command, std::ostream& out, const std::string& title,
                          const TQuilloTaskSend& send);
