#pragma once

// What the activation commands share: the mode words of the command line and
// the frame that hands one activation request to the font-manager facade and
// waits for the agent's task, printing its reports as they come.
#include <string>
#include <vector>

#include "GCLICommand.h"
#include "GFontActivationTableDef.h"
#include "GFontManagerFacade.h"
#include "GQuilloCommands.h"

// "system", "server", "permanent", "temporary", "global" or "plugin",
// compared exactly; CoreErrorCodes::kInvalidParam (mode unchanged) otherwise.
TUInt32 GetActivationMode(const std::string& word, EActivationMode& mode);

class GQuilloActivationCommand : public GCLICommand
{
public:
    // The arguments a command declares beside "ids".
    enum EOptions : TUInt32
    {
        kOption_mode = 1,
        kOption_systemOverride = 2,
        kOption_override = 4,
        kOption_recursive = 8
    };

    struct SRequest
    {
        std::vector<TUInt32> ids;
        EActivationMode mode = kActivationMode_userTemporary;
        bool systemOverride = false;
        bool overrideConflicts = true;
        bool recursive = false;
    };

    // clauseOrder: the option arguments in the order the validator declares them.
    GQuilloActivationCommand(GCLIArgumentMap args, const char* commandWord, std::vector<EOptions> clauseOrder,
                             const char* errorText);

    void Execute(GCLICommandInterpreter& interpreter, std::ostream& out) override;
    GCLICommandValidator* CreateValidator() override;

protected:
    // The kind of row every id must name before anything is sent; false for
    // ids the agent answers one by one.
    virtual bool GetIDsKind(EOrchidraIDKind& /*kind*/) const { return false; }
    virtual TUInt32 SendRequest(GFontManagerFacade& facade, const SRequest& request,
                                const GFontManagerFacade::TTaskProxyPtr& printer) = 0;

private:
    bool Declares(EOptions option) const;

    std::vector<EOptions> m_clauseOrder;
    const char* m_errorText;
};
