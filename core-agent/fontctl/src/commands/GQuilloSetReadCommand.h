#pragma once

// The set-reading commands: rows of the set table for ids read from one
// argument, in the default set columns or those of a result-spec file.
#include <ostream>

#include "GCheck.h"
#include "GOrchidraDataFacade.h"
#include "GQuilloCommands.h"
#include "GQuilloEnvironment.h"
#include "GQuilloRepeatableCommand.h"
#include "GResultSpecVectorXMLParser.h"
#include "GSqliteResultset.h"
#include "GSystem.h"

class GQuilloSetReadCommand : public GQuilloRepeatableCommand
{
public:
    static constexpr const char* kResultSpecFileArg = "result-spec-file";

    struct SKind
    {
        const char* commandWord;
        const char* idsArg;
        bool singleId;        // a positive number, not an id list
        bool profilesQuery;   // the profile entry times the query alone
        bool printsErrorLine; // "Error: <name> (<code>)" before the frame's block
    };

    GQuilloSetReadCommand(GCLIArgumentMap args, const SKind& kind) : GQuilloRepeatableCommand(std::move(args)), m_kind(kind)
    {
        m_identifier = kind.commandWord;
    }

    GCLICommandValidator* CreateValidator() override
    {
        GCLICommandValidator* validator = GQuilloRepeatableCommand::CreateValidator();
        validator->AddClause(m_kind.idsArg,
                             m_kind.singleId ? GCLICommandValidator::kPositiveNumber : GCLICommandValidator::kIdList,
                             GCLICommandValidator::kRequired);
        validator->AddClause(kResultSpecFileArg, GCLICommandValidator::kString, GCLICommandValidator::kOptional);
        if (m_kind.profilesQuery)
            SetCustomLogProfileHandling(true);
        return validator;
    }

    TUInt32 Execute(std::ostream& out) override
    {
        GSqliteResultset rs;
        const TUInt32 err = Read(rs);
        if (err != 0)
        {
            if (m_kind.printsErrorLine)
                WriteQuilloErrorLine(out, err);
            return err;
        }
        WriteQuilloRows(out, rs);
        return 0;
    }

protected:
    virtual TUInt32 Query(GOrchidraDataFacade& facade, GSqliteResultset& rs, const std::vector<TUInt32>& ids,
                          const GOrchidraDataFacade::TColumnSpecs& columns) = 0;

private:
    TUInt32 Read(GSqliteResultset& rs)
    {
        const std::vector<TUInt32> ids = m_kind.singleId
                                             ? std::vector<TUInt32>{m_args.GetArgAsUInt32(m_kind.idsArg)}
                                             : m_args.GetArgAsTUInt32Vector(m_kind.idsArg);
        GResultSpecVectorXMLParser::TColumnSpecs columns = GResultSpecVectorXMLParser::GetDefaultSetColumnSpecs();
        GScopedOrchidraFacade scope;
        boost::shared_ptr<GOrchidraDataFacade> spFacade;
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", GetQuilloDataFacade(scope, spFacade));
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", ReadQuilloResultSpecArg(m_args, columns));
        const double t0 = GSystem::OSTimeStamp();
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", Query(*spFacade, rs, ids, columns));
        if (m_kind.profilesQuery)
            GQuilloEnvironment::Get().LogProfileMessage(m_identifier + " invocation", t0);
        return 0;
    }

    SKind m_kind;
};

// One set-reading command: its word, id argument, kinds and query.
#define FM_QUILLO_SET_READ_COMMAND(word, idsArg, singleId, profiles, errorLine, description, call)              \
    class GQuilloCommand_##word : public GQuilloSetReadCommand                                                  \
    {                                                                                                           \
    public:                                                                                                     \
        explicit GQuilloCommand_##word(GCLIArgumentMap args)                                                    \
            : GQuilloSetReadCommand(std::move(args), SKind{#word, idsArg, singleId, profiles, errorLine})       \
        {                                                                                                       \
        }                                                                                                       \
        static constexpr const char* kCommandWord = #word;                                                      \
        static GCLICommand* CreateInstance(GCLIArgumentMap args) { return new GQuilloCommand_##word(std::move(args)); } \
        std::string GetDescription() override { return description; }                                          \
                                                                                                                \
    protected:                                                                                                  \
        TUInt32 Query(GOrchidraDataFacade& facade, GSqliteResultset& rs, const std::vector<TUInt32>& ids,       \
                      const GOrchidraDataFacade::TColumnSpecs& columns) override                                \
        {                                                                                                       \
            return call;                                                                                        \
        }                                                                                                       \
    };                                                                                                          \
    void RegisterQuilloCommand_##word() { GCLICommandRegistrar<GQuilloCommand_##word>(); }
