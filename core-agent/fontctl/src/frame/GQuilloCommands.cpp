#include "GQuilloCommands.h"

#include <iostream>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GErrorCodeRegistry.h"
#include "GOrchidraDataFacade.h"
#include "GOrchidraFacade.h"
#include "GSqliteResultset.h"
#include "GTressoryServerFacade.h"

std::ostream& GQuilloCommandInterpreter::PrintHelpMessage(std::ostream& out)
{
    return GCLICommandInterpreter::PrintHelpMessage(out);
}

std::string GQuilloCommandInterpreter::GetAppName()
{
    return "quillo";
}

void ReportQuilloFailure(GCLICommandInterpreter& interpreter, TUInt32 code)
{
    std::cerr << "Error: " << GetNameForErrorCode(code) << " (" << code << ")" << std::endl;
    interpreter.ReportCommandFailure();
}

namespace
{
// A new facade, held by scope, and the sub-facade getter hands out.
template <class TSubFacade>
TUInt32 GetQuilloSubFacade(GScopedOrchidraFacade& scope,
                           TUInt32 (GOrchidraFacade::*getter)(boost::shared_ptr<TSubFacade>&),
                           boost::shared_ptr<TSubFacade>& subFacade)
{
    boost::shared_ptr<GOrchidraFacade> spOrchidraFacade;
    CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", scope.CreateInstance(spOrchidraFacade));
    CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", ((*spOrchidraFacade).*getter)(subFacade));
    CHK_NULL(GLogger::kLoggingLevel_Error, "Quillo", subFacade.get(), CoreErrorCodes::kNullPointer);
    return 0;
}
} // namespace

TUInt32 GetQuilloDataFacade(GScopedOrchidraFacade& scope, boost::shared_ptr<GOrchidraDataFacade>& dataFacade)
{
    return GetQuilloSubFacade(scope, &GOrchidraFacade::GetDataFacade, dataFacade);
}

TUInt32 GetQuilloTressoryServerFacade(GScopedOrchidraFacade& scope, boost::shared_ptr<GTressoryServerFacade>& facade)
{
    return GetQuilloSubFacade(scope, &GOrchidraFacade::GetTressoryServerFacade, facade);
}

void WriteQuilloResultset(std::ostream& out, const GSqliteResultset& resultset)
{
    resultset.WriteToXMLStream(out, "", true, 0);
    out << std::endl;
}

void WriteQuilloOutcomeLine(GCLICommandInterpreter& interpreter, std::ostream& out, TUInt32 code)
{
    if (code == 0)
    {
        out << "Success" << std::endl;
        return;
    }
    out << "Error: " << GetNameForErrorCode(code) << " (" << code << ")" << std::endl;
    interpreter.ReportCommandFailure();
}
