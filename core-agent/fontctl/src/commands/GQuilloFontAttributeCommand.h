#pragma once

// The commands that change the attribute values fonts carry: attribute ids
// (a list or one id, or none), font ids and a library id, sent as one agent
// task printed by the metadata printer.
#include "GCheck.h"
#include "GOrchidraDataFacade.h"
#include "GQuilloCommands.h"
#include "GQuilloDataTask.h"
#include "GQuilloRepeatableCommand.h"

class GQuilloFontAttributeCommand : public GQuilloRepeatableCommand
{
public:
    static constexpr const char* kWorkgroupIDArg = "workgroupId";

    struct SKind
    {
        const char* commandWord;
        const char* attributeArg; // null when the command takes none
        EOrchidraIDKind attributeKind;
        bool singleAttribute;     // one id rather than a list
        const char* fontsArg;
        const char* progressText;
    };
    struct SRequest
    {
        std::vector<TUInt32> attributeIDs;
        TUInt32 attributeID = 0;
        std::vector<TUInt32> fontIDs;
        TUInt32 workgroupID = 0;
    };

    GQuilloFontAttributeCommand(GCLIArgumentMap args, const SKind& kind)
        : GQuilloRepeatableCommand(std::move(args)), m_kind(kind)
    {
        m_identifier = kind.commandWord;
    }

    GCLICommandValidator* CreateValidator() override
    {
        GCLICommandValidator* validator = GQuilloRepeatableCommand::CreateValidator();
        if (m_kind.attributeArg != nullptr)
            validator->AddClause(m_kind.attributeArg,
                                 m_kind.singleAttribute ? GCLICommandValidator::kPositiveNumber
                                                        : GCLICommandValidator::kIdList,
                                 GCLICommandValidator::kRequired);
        validator->AddClause(m_kind.fontsArg, GCLICommandValidator::kIdList, GCLICommandValidator::kRequired);
        validator->AddClause(kWorkgroupIDArg, GCLICommandValidator::kPositiveNumber, GCLICommandValidator::kRequired);
        return validator;
    }

    TUInt32 Execute(std::ostream& out) override
    {
        SRequest request;
        if (m_kind.attributeArg != nullptr && m_kind.singleAttribute)
            request.attributeID = m_args.GetArgAsUInt32(m_kind.attributeArg);
        else if (m_kind.attributeArg != nullptr)
            request.attributeIDs = m_args.GetArgAsTUInt32Vector(m_kind.attributeArg);
        request.fontIDs = m_args.GetArgAsTUInt32Vector(m_kind.fontsArg);
        request.workgroupID = m_args.GetArgAsUInt32(kWorkgroupIDArg);
        // The agent changes nothing for ids that name nothing and answers
        // success, or refuses with a bare code: they fail here first.
        std::vector<SOrchidraIDs> lists{{kOrchidraID_Font, request.fontIDs}};
        if (request.workgroupID != 0)
            lists.push_back({kOrchidraID_Library, {request.workgroupID}});
        if (m_kind.attributeArg != nullptr && !m_kind.singleAttribute)
            lists.push_back({m_kind.attributeKind, request.attributeIDs});
        else if (m_kind.attributeArg != nullptr && request.attributeID != 0)
            lists.push_back({m_kind.attributeKind, {request.attributeID}});
        bool known = false;
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", RequireKnownIDs(lists, known));
        if (!known)
            return 0;
        return RunQuilloDataTask(
            *this, out, m_kind.progressText,
            [&](GOrchidraDataFacade& facade, const GTaskProxy::TProxyPtr& printer) {
                return Send(facade, request, printer);
            });
    }

protected:
    virtual TUInt32 Send(GOrchidraDataFacade& facade, const SRequest& request,
                         const GTaskProxy::TProxyPtr& printer) = 0;

private:
    SKind m_kind;
};

// One font-attribute command: its class, word, arguments (the attribute ids'
// kind after their name), texts and request.
#define FM_QUILLO_FONT_ATTRIBUTE_COMMAND(cls, word, attributeArg, attributeKind, single, fontsArg, progress,       \
                                         description, call)                                                     \
    class cls : public GQuilloFontAttributeCommand                                                              \
    {                                                                                                           \
    public:                                                                                                     \
        static constexpr const char* kCommandWord = #word;                                                      \
        explicit cls(GCLIArgumentMap args)                                                                      \
            : GQuilloFontAttributeCommand(std::move(args), SKind{kCommandWord, attributeArg, attributeKind, single, fontsArg, progress}) \
        {                                                                                                       \
        }                                                                                                       \
        static GCLICommand* CreateInstance(GCLIArgumentMap args) { return new cls(std::move(args)); }          \
        std::string GetDescription() override { return description; }                                          \
                                                                                                                \
    protected:                                                                                                  \
        TUInt32 Send(GOrchidraDataFacade& facade, const SRequest& request,                                      \
                     const GTaskProxy::TProxyPtr& printer) override                                             \
        {                                                                                                       \
            return call;                                                                                        \
        }                                                                                                       \
    };                                                                                                          \
    void RegisterQuilloCommand_##word() { GCLICommandRegistrar<cls>(); }
