#pragma once

// The attribute-list commands (keywords, foundries, classifications,
// styles): add prints the new id, edit prints its outcome line, delete runs
// an agent task printed by the metadata printer.
#include <ostream>

#include "GCheck.h"
#include "GErrorCodeRegistry.h"
#include "GOrchidraAttributeTableDefs.h"
#include "GOrchidraDataFacade.h"
#include "GQuilloCommands.h"
#include "GQuilloDataTask.h"
#include "GQuilloIdListValidator.h"
#include "GQuilloRepeatableCommand.h"

class GQuilloAttributeCommand : public GQuilloRepeatableCommand
{
public:
    static constexpr const char* kValueArg = "value";

    // idArg: the edit command's id, or the delete command's id list; null for add.
    GQuilloAttributeCommand(GCLIArgumentMap args, const char* commandWord, const char* idArg)
        : GQuilloRepeatableCommand(std::move(args)), m_idArg(idArg)
    {
        m_identifier = commandWord;
    }

protected:
    // A delete's id list is checked as one.
    GCLICommandValidator* AddClauses(bool value, GCLICommandValidator::ECLIArgType idType, bool idList = false)
    {
        GCLICommandValidator* validator = idList && m_idArg != nullptr
                                              ? new GQuilloIdListValidator({m_idArg})
                                              : GQuilloRepeatableCommand::CreateValidator();
        if (value)
            validator->AddClause(kValueArg, GCLICommandValidator::kString, GCLICommandValidator::kRequired);
        if (m_idArg != nullptr)
            validator->AddClause(m_idArg, idType, GCLICommandValidator::kRequired);
        return validator;
    }

    const char* m_idArg;
};

class GQuilloAddAttributeCommand : public GQuilloAttributeCommand
{
public:
    GQuilloAddAttributeCommand(GCLIArgumentMap args, const char* commandWord, const char* label)
        : GQuilloAttributeCommand(std::move(args), commandWord, nullptr), m_label(label)
    {
    }
    GCLICommandValidator* CreateValidator() override { return AddClauses(true, GCLICommandValidator::kString); }

    TUInt32 Execute(std::ostream& out) override
    {
        const std::string value = m_args.GetArgAsString(kValueArg);
        TUInt32 id = 0;
        GScopedOrchidraFacade scope;
        boost::shared_ptr<GOrchidraDataFacade> spFacade;
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", GetQuilloDataFacade(scope, spFacade));
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", Add(*spFacade, id, value));
        out << m_label << id << std::endl;
        return 0;
    }

protected:
    virtual TUInt32 Add(GOrchidraDataFacade& facade, TUInt32& id, const std::string& value) = 0;

private:
    const char* m_label;
};

class GQuilloEditAttributeCommand : public GQuilloAttributeCommand
{
public:
    using GQuilloAttributeCommand::GQuilloAttributeCommand;
    GCLICommandValidator* CreateValidator() override { return AddClauses(true, GCLICommandValidator::kPositiveNumber); }

    TUInt32 Execute(std::ostream& out) override
    {
        const TUInt32 err = EditValue();
        if (err != 0)
        {
            out << "Error: " << GetNameForErrorCode(err) << " (" << err << ")" << std::endl;
            return err;
        }
        out << "Success" << std::endl;
        return 0;
    }

protected:
    virtual TUInt32 Edit(GOrchidraDataFacade& facade, TUInt32 id, const std::string& value) = 0;

private:
    TUInt32 EditValue()
    {
        const std::string value = m_args.GetArgAsString(kValueArg);
        const TUInt32 id = m_args.GetArgAsUInt32(m_idArg);
        GScopedOrchidraFacade scope;
        boost::shared_ptr<GOrchidraDataFacade> spFacade;
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", GetQuilloDataFacade(scope, spFacade));
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", Edit(*spFacade, id, value));
        return 0;
    }
};

class GQuilloDeleteAttributesCommand : public GQuilloAttributeCommand
{
public:
    // table: where the ids must name rows; what: their name in the error.
    GQuilloDeleteAttributesCommand(GCLIArgumentMap args, const char* commandWord, const char* idsArg,
                                   const char* progressText, const std::string& table, const char* what)
        : GQuilloAttributeCommand(std::move(args), commandWord, idsArg), m_progressText(progressText),
          m_table(table), m_what(what)
    {
    }
    GCLICommandValidator* CreateValidator() override
    {
        return AddClauses(false, GCLICommandValidator::kString, true);
    }

    TUInt32 Execute(std::ostream& out) override
    {
        const std::vector<TUInt32> ids = m_args.GetArgAsTUInt32Vector(m_idArg);
        bool known = false;
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", RequireKnownIDs(m_table, m_what, ids, known));
        if (!known)
            return 0;
        return RunQuilloDataTask(
            *this, out, m_progressText,
            [&](GOrchidraDataFacade& facade, const GTaskProxy::TProxyPtr& printer) {
                return Delete(facade, ids, printer);
            });
    }

protected:
    virtual TUInt32 Delete(GOrchidraDataFacade& facade, const std::vector<TUInt32>& ids,
                           const GTaskProxy::TProxyPtr& printer) = 0;

private:
    const char* m_progressText;
    std::string m_table;
    const char* m_what;
};

#define FM_QUILLO_COMMAND_BOILERPLATE(word)                                                                     \
    static constexpr const char* kCommandWord = #word;                                                          \
    static GCLICommand* CreateInstance(GCLIArgumentMap args) { return new GQuilloCommand_##word(std::move(args)); }

#define FM_QUILLO_ADD_ATTRIBUTE_COMMAND(word, label, description, operation)                                   \
    class GQuilloCommand_##word : public GQuilloAddAttributeCommand                                             \
    {                                                                                                           \
    public:                                                                                                     \
        FM_QUILLO_COMMAND_BOILERPLATE(word)                                                                     \
        explicit GQuilloCommand_##word(GCLIArgumentMap args)                                                    \
            : GQuilloAddAttributeCommand(std::move(args), kCommandWord, label)                                  \
        {                                                                                                       \
        }                                                                                                       \
        std::string GetDescription() override { return description; }                                          \
                                                                                                                \
    protected:                                                                                                  \
        TUInt32 Add(GOrchidraDataFacade& facade, TUInt32& id, const std::string& value) override                \
        {                                                                                                       \
            return facade.operation(id, value);                                                                 \
        }                                                                                                       \
    };                                                                                                          \
    void RegisterQuilloCommand_##word() { GCLICommandRegistrar<GQuilloCommand_##word>(); }

#define FM_QUILLO_EDIT_ATTRIBUTE_COMMAND(word, idArg, description, operation)                                  \
    class GQuilloCommand_##word : public GQuilloEditAttributeCommand                                            \
    {                                                                                                           \
    public:                                                                                                     \
        FM_QUILLO_COMMAND_BOILERPLATE(word)                                                                     \
        explicit GQuilloCommand_##word(GCLIArgumentMap args)                                                    \
            : GQuilloEditAttributeCommand(std::move(args), kCommandWord, idArg)                                 \
        {                                                                                                       \
        }                                                                                                       \
        std::string GetDescription() override { return description; }                                          \
                                                                                                                \
    protected:                                                                                                  \
        TUInt32 Edit(GOrchidraDataFacade& facade, TUInt32 id, const std::string& value) override                \
        {                                                                                                       \
            return facade.operation(id, value);                                                                 \
        }                                                                                                       \
    };                                                                                                          \
    void RegisterQuilloCommand_##word() { GCLICommandRegistrar<GQuilloCommand_##word>(); }

#define FM_QUILLO_DELETE_ATTRIBUTES_COMMAND(word, idsArg, progressText, table, what, description, operation)   \
    class GQuilloCommand_##word : public GQuilloDeleteAttributesCommand                                         \
    {                                                                                                           \
    public:                                                                                                     \
        FM_QUILLO_COMMAND_BOILERPLATE(word)                                                                     \
        explicit GQuilloCommand_##word(GCLIArgumentMap args)                                                    \
            : GQuilloDeleteAttributesCommand(std::move(args), kCommandWord, idsArg, progressText, table, what)  \
        {                                                                                                       \
        }                                                                                                       \
        std::string GetDescription() override { return description; }                                          \
                                                                                                                \
    protected:                                                                                                  \
        TUInt32 Delete(GOrchidraDataFacade& facade, const std::vector<TUInt32>& ids,                            \
                       const GTaskProxy::TProxyPtr& printer) override                                           \
        {                                                                                                       \
            return facade.operation(ids, printer);                                                              \
        }                                                                                                       \
    };                                                                                                          \
    void RegisterQuilloCommand_##word() { GCLICommandRegistrar<GQuilloCommand_##word>(); }
