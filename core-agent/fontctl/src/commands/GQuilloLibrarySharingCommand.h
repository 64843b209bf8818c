#pragma once

// The base of the commands that hand libraries to the font server or take
// them back: one agent task after the other per library, each printed by a
// generic printer whose texts end with the library id. A task that ends with
// a fault fails the command once all are done; the printed lines stay.
#include <functional>
#include <ostream>

#include <boost/make_shared.hpp>

#include "GCheck.h"
#include "GGenericQuilloTaskProxy.h"
#include "GQuilloCommands.h"
#include "GQuilloRepeatableCommand.h"
#include "GStringUtils.h"

class GQuilloLibrarySharingCommand : public GQuilloRepeatableCommand
{
public:
    static constexpr const char* kLibraryIDsArg = "libraryIDs";

    // The texts of one task's printer, each followed by the library id.
    struct STaskTexts
    {
        const char* started;
        const char* finished;
        const char* error;
    };
    typedef std::function<TUInt32(TUInt32 libraryID, const GTaskProxy::TProxyPtr& printer)> TSendTask;

    GQuilloLibrarySharingCommand(GCLIArgumentMap args, const char* commandWord)
        : GQuilloRepeatableCommand(std::move(args))
    {
        m_identifier = commandWord;
    }

    GCLICommandValidator* CreateValidator() override
    {
        GCLICommandValidator* validator = GQuilloRepeatableCommand::CreateValidator();
        validator->AddClause(kLibraryIDsArg, GCLICommandValidator::kIdList, GCLICommandValidator::kRequired);
        return validator;
    }

protected:
    std::vector<TUInt32> GetLibraryIDs() { return m_args.GetArgAsTUInt32Vector(kLibraryIDsArg); }

    // Sends one task for libraryID and waits for its end. The sending or
    // waiting code, else 0; failed tells whether the task reported an error
    // or ended with a fault.
    TUInt32 RunTask(std::ostream& out, TUInt32 libraryID, const STaskTexts& texts, const TSendTask& send,
                    bool& failed)
    {
        failed = false;
        const std::string id = GStringUtils::AsciiStringFromUnsignedNumber(libraryID);
        const boost::shared_ptr<GGenericQuilloTaskProxy> printer = boost::make_shared<GGenericQuilloTaskProxy>(
            texts.started + id, texts.finished + id, texts.error + id, out);
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", send(libraryID, printer));
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", printer->WaitUntilFinished());
        failed = printer->mErrorOccurred || printer->GetTaskResultCode() != 0;
        if (printer->GetTaskResultCode() != 0)
            SetOutcomeFailed();
        return 0;
    }
};
