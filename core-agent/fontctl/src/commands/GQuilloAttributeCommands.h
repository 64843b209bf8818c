/*
 * Three base classes carry the shared flow of adding, editing and deleting an attribute, and three
 * macros generate the concrete commands from them. A generated class fills in one virtual that
 * forwards to a single method of GOrchidraDataFacade, while argument clauses, checks and output
 * stay in the bases. Edit and delete pass their ids through RequireKnownIDs first and go on only
 * when it sets known; add has no id to check. Add and edit open the facade themselves, whereas
 * delete hands a callback to RunQuilloDataTask and receives the facade there.
 */
#pragma once

// The attribute-list commands (keywords, foundries, classifications,
// styles): add prints the new id, edit prints its outcome line, delete runs
// an agent task printed by the metadata printer.
#include <ostream>

#include "GCheck.h"
#include "GOrchidraDataFacade.h"
#include "GQuilloCommands.h"
#include "GQuilloDataTask.h"
#include "GQuilloRepeatableCommand.h"

// Keeps the name of the id argument next to the kind of row it refers to. Edit and delete read
// m_idArg back when they execute, so the name declared to the validator and the name looked up
// cannot drift apart.
class GQuilloAttributeCommand : public GQuilloRepeatableCommand
{
public:
    static constexpr const char* kValueArg = "value";

    // idArg: the edit command's id, or the delete command's id list, of
    // the kind given; null for add.
    GQuilloAttributeCommand(GCLIArgumentMap args, const char* commandWord, const char* idArg,
                            EOrchidraIDKind kind = kOrchidraID_Keyword)
        : GQuilloRepeatableCommand(std::move(args)), m_idArg(idArg), m_kind(kind)
    {
        m_identifier = commandWord;
    }

protected:
    // Starts from the validator of the repeatable command, so whatever that one declares stays in
    // force, then appends value before the id. Both are required when they are declared. Delete
    // calls it with value false and kIdList, which adds the id list alone.
    GCLICommandValidator* AddClauses(bool value, GCLICommandValidator::ECLIArgType idType)
    {
        GCLICommandValidator* validator = GQuilloRepeatableCommand::CreateValidator();
        if (value)
            validator->AddClause(kValueArg, GCLICommandValidator::kString, GCLICommandValidator::kRequired);
        // Null marks a command without an id. idType is then not used at all, which is why add can
        // pass kString for it.
        if (m_idArg != nullptr)
            validator->AddClause(m_idArg, idType, GCLICommandValidator::kRequired);
        return validator;
    }

    // Borrowed and kept for the life of the command, so it has to point at storage that lasts as
    // long, such as a string literal.
    const char* m_idArg;
    // Add leaves this at the constructor's default, kOrchidraID_Keyword, and does not read it.
    EOrchidraIDKind m_kind;
};

// Works directly on the data facade with no agent task: the new id is there when Add returns, so
// it can be printed at once.
class GQuilloAddAttributeCommand : public GQuilloAttributeCommand
{
public:
    GQuilloAddAttributeCommand(GCLIArgumentMap args, const char* commandWord, const char* label)
        : GQuilloAttributeCommand(std::move(args), commandWord, nullptr), m_label(label)
    {
    }
    GCLICommandValidator* CreateValidator() override { return AddClauses(true, GCLICommandValidator::kString); }

    // A failing step leaves through CHK_ERR with its code, so the label and id are printed only
    // after Add has succeeded.
    TUInt32 Execute(std::ostream& out) override
    {
        const std::string value = m_args.GetArgAsString(kValueArg);
        TUInt32 id = 0;
        GScopedOrchidraFacade scope;
        // Declared after scope, so it is released before scope is destroyed, whichever way the
        // method ends.
        boost::shared_ptr<GOrchidraDataFacade> spFacade;
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", GetQuilloDataFacade(scope, spFacade));
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", Add(*spFacade, id, value));
        // Label and number are joined without a separator, so the label has to bring its own:
        // "Keyword id: " and 12 print "Keyword id: 12".
        out << m_label << id << std::endl;
        return 0;
    }

protected:
    // An implementation stores the new row's id in id and returns 0. With any other return value
    // the id is not printed.
    virtual TUInt32 Add(GOrchidraDataFacade& facade, TUInt32& id, const std::string& value) = 0;

private:
    const char* m_label;
};

class GQuilloEditAttributeCommand : public GQuilloAttributeCommand
{
public:
    using GQuilloAttributeCommand::GQuilloAttributeCommand;
    GCLICommandValidator* CreateValidator() override { return AddClauses(true, GCLICommandValidator::kPositiveNumber); }

    // Checks the id, then edits. EditValue is a separate method so that the early returns of its
    // CHK_ERR lines end up here, where the code can be written to out before it is passed on to
    // the caller.
    TUInt32 Execute(std::ostream& out) override
    {
        bool known = false;
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo",
                RequireKnownIDs({{m_kind, {m_args.GetArgAsUInt32(m_idArg)}}}, known));
        // An id that is not known ends the command before Edit is called, and with 0: the error
        // return above covers only a failure of the check itself.
        if (!known)
            return 0;
        const TUInt32 err = EditValue();
        if (err != 0)
        {
            WriteQuilloErrorLine(out, err);
            return err;
        }
        out << "Success" << std::endl;
        return 0;
    }

protected:
    virtual TUInt32 Edit(GOrchidraDataFacade& facade, TUInt32 id, const std::string& value) = 0;

private:
    // Opens the facade only once the id has been accepted. A failure to open it and a failure of
    // the edit come back the same way, as a code, and nothing is written to the command's stream
    // here.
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

// Takes a list of ids where edit takes one, and leaves the reporting of the outcome to the task's
// printer instead of writing a line of its own.
class GQuilloDeleteAttributesCommand : public GQuilloAttributeCommand
{
public:
    GQuilloDeleteAttributesCommand(GCLIArgumentMap args, const char* commandWord, const char* idsArg,
                                   const char* progressText, EOrchidraIDKind kind)
        : GQuilloAttributeCommand(std::move(args), commandWord, idsArg, kind), m_progressText(progressText)
    {
    }
    GCLICommandValidator* CreateValidator() override { return AddClauses(false, GCLICommandValidator::kIdList); }

    TUInt32 Execute(std::ostream& out) override
    {
        // Read once, so the ids that are checked are the same ones that are later handed to
        // Delete.
        const std::vector<TUInt32> ids = m_args.GetArgAsTUInt32Vector(m_idArg);
        bool known = false;
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", RequireKnownIDs({{m_kind, ids}}, known));
        // The list is checked as one group, so unless known comes back true no deletion is
        // requested for any id in it.
        if (!known)
            return 0;
        // The lambda refers to the local ids and to this command, so it is valid only while
        // Execute is running.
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
};

// The word is both quoted and pasted: addThing gives kCommandWord "addThing" and a CreateInstance
// that builds a GQuilloCommand_addThing. It therefore has to be expanded inside the class of
// exactly that name.
#define FM_QUILLO_COMMAND_BOILERPLATE(word)                                                                     \
    static constexpr const char* kCommandWord = #word;                                                          \
    static GCLICommand* CreateInstance(GCLIArgumentMap args) { return new GQuilloCommand_##word(std::move(args)); }

// operation is pasted as a member name, so it must be a method of GOrchidraDataFacade that can be
// called with (id, value) and fills in id. The expansion ends with a non-inline function
// definition, so use it at namespace scope and in one source file per word; a second one would
// clash at link time.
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

// idArg and kind have to agree, since kind decides which rows the number given under idArg is
// checked against. Here operation gets the id as an input, not as a place to store one.
#define FM_QUILLO_EDIT_ATTRIBUTE_COMMAND(word, idArg, kind, description, operation)                            \
    class GQuilloCommand_##word : public GQuilloEditAttributeCommand                                            \
    {                                                                                                           \
    public:                                                                                                     \
        FM_QUILLO_COMMAND_BOILERPLATE(word)                                                                     \
        explicit GQuilloCommand_##word(GCLIArgumentMap args)                                                    \
            : GQuilloEditAttributeCommand(std::move(args), kCommandWord, idArg, kind)                           \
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

// operation receives the whole vector and not one id at a time: 3,5,8 reaches it as three elements
// of ids. It also has to accept the printer as its second argument.
#define FM_QUILLO_DELETE_ATTRIBUTES_COMMAND(word, idsArg, progressText, kind, description, operation)          \
    class GQuilloCommand_##word : public GQuilloDeleteAttributesCommand                                         \
    {                                                                                                           \
    public:                                                                                                     \
        FM_QUILLO_COMMAND_BOILERPLATE(word)                                                                     \
        explicit GQuilloCommand_##word(GCLIArgumentMap args)                                                    \
            : GQuilloDeleteAttributesCommand(std::move(args), kCommandWord, idsArg, progressText, kind)         \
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
