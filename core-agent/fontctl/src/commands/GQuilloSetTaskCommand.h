/*
 * Turns set, font and destination IDs from the command line into one request and hands it to a
 * data-facade task. The shape given at construction decides which arguments CreateValidator admits
 * and which ones Execute reads, so both must use the same argument names. Execute fills an
 * SRequest, has its IDs checked, then runs the task, which calls back into Send. The macro at the
 * end makes a concrete command from a word: its call argument becomes the body of Send and can use
 * facade, request and printer by name.
 */
#pragma once

// The set membership, move, copy and delete commands: one data-facade task
// each, printed by the metadata printer; a failed step gives the frame's
// error block, a failed task only the command's failure.
#include "GCheck.h"
#include "GOrchidraDataFacade.h"
#include "GQuilloCommands.h"
#include "GQuilloDataTask.h"
#include "GQuilloRepeatableCommand.h"

class GQuilloSetTaskCommand : public GQuilloRepeatableCommand
{
public:
    // A new shape needs its own case in CreateValidator and, if it has a destination, a place in
    // Execute's toDestination test; otherwise Execute reads it as a "setIds" command.
    enum EShape
    {
        kShape_FontsAndSets,  // "setIds", "fontIds", "deepDelete"
        kShape_Sets,          // "setIds", "deepDelete"
        kShape_SetsToSet,     // "srcSetIds", "destSetId"
        kShape_SetsToLibrary  // "srcSetIds", "destWorkgroupId"
    };
    // Fields that the shape has no argument for keep their defaults: no fonts, destination 0, no
    // deep delete.
    struct SRequest
    {
        std::vector<TUInt32> setIDs;
        std::vector<TUInt32> fontIDs;
        // A set ID for kShape_SetsToSet, a workgroup ID for kShape_SetsToLibrary.
        TUInt32 destinationID = 0;
        bool deepDelete = false;
    };

    // The command word does more than name the command: Execute looks at how it begins. The title
    // is kept as a bare pointer, so it must outlive the command, as a string literal does.
    GQuilloSetTaskCommand(GCLIArgumentMap args, const char* commandWord, EShape shape, const char* title)
        : GQuilloRepeatableCommand(std::move(args)), m_shape(shape), m_title(title)
    {
        m_identifier = commandWord;
    }

    GCLICommandValidator* CreateValidator() override
    {
        GCLICommandValidator* validator = GQuilloRepeatableCommand::CreateValidator();
        switch (m_shape)
        {
        case kShape_FontsAndSets:
            validator->AddClause("setIds", GCLICommandValidator::kIdList, GCLICommandValidator::kRequired);
            validator->AddClause("fontIds", GCLICommandValidator::kIdList, GCLICommandValidator::kRequired);
            validator->AddClause("deepDelete", GCLICommandValidator::kYesOrNo, GCLICommandValidator::kOptional);
            break;
        case kShape_Sets:
            validator->AddClause("setIds", GCLICommandValidator::kIdList, GCLICommandValidator::kRequired);
            validator->AddClause("deepDelete", GCLICommandValidator::kYesOrNo, GCLICommandValidator::kOptional);
            break;
        // The two destination shapes share the source list; they differ in the name of the
        // destination argument alone.
        case kShape_SetsToSet:
        case kShape_SetsToLibrary:
            validator->AddClause("srcSetIds", GCLICommandValidator::kIdList, GCLICommandValidator::kRequired);
            validator->AddClause(m_shape == kShape_SetsToSet ? "destSetId" : "destWorkgroupId",
                                 GCLICommandValidator::kPositiveNumber, GCLICommandValidator::kRequired);
            break;
        }
        return validator;
    }

    TUInt32 Execute(std::ostream& out) override
    {
        SRequest request;
        const bool toDestination = m_shape == kShape_SetsToSet || m_shape == kShape_SetsToLibrary;
        request.setIDs = m_args.GetArgAsTUInt32Vector(toDestination ? "srcSetIds" : "setIds");
        // For the other shapes fontIDs stays empty and goes into the ID check as an empty list.
        if (m_shape == kShape_FontsAndSets)
            request.fontIDs = m_args.GetArgAsTUInt32Vector("fontIds");
        if (toDestination)
            request.destinationID = m_args.GetArgAsUInt32(m_shape == kShape_SetsToSet ? "destSetId" : "destWorkgroupId");
        if (!toDestination && m_args.DoesArgExist("deepDelete"))
            request.deepDelete = m_args.GetArgAsBool("deepDelete");
        // A set, font or destination that does not exist fails the request
        // before anything changes. A face that exists but is not in the set
        // is no such failure. A move's destination of 0 is the agent's to
        // answer; the data facade reads a copy's before it sends, and would
        // refuse 0 without a word.
        std::vector<SOrchidraIDs> lists{{kOrchidraID_Set, request.setIDs}, {kOrchidraID_Font, request.fontIDs}};
        // True when the command word begins with "copy", since rfind from position 0 can match
        // nowhere but at the start. Renaming a copy command to a word that begins otherwise would
        // leave its destination of 0 out of the check below.
        const bool copies = m_identifier.rfind("copy", 0) == 0;
        // With source sets 4 and 5 and destSetId 9, the lists are sets {4, 5}, fonts {} and sets
        // {9}. With destSetId 0 a copy adds sets {0}, while a move adds no third list and sends
        // the 0 on in its request.
        if (toDestination && (request.destinationID != 0 || copies))
            lists.push_back({m_shape == kShape_SetsToSet ? kOrchidraID_Set : kOrchidraID_Library, {request.destinationID}});
        bool known = false;
        // Two answers come back: the return code for a check that could not be done, and known for
        // its result. Unknown IDs end the command with 0, so no error code goes up to the caller
        // for them.
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", RequireKnownIDs(lists, known));
        if (!known)
            return 0;
        // The lambda holds request by reference, and request lives in this call of Execute, so the
        // lambda must not be kept for use after Execute returns.
        return RunQuilloDataTask(
            *this, out, m_title,
            [&](GOrchidraDataFacade& facade, const GTaskProxy::TProxyPtr& printer) {
                return Send(facade, request, printer);
            });
    }

protected:
    // Execute reaches this through RunQuilloDataTask, after the ID check has passed. An
    // implementation should hand on the printer it is given, as that is the task's observer.
    virtual TUInt32 Send(GOrchidraDataFacade& facade, const SRequest& request,
                         const GTaskProxy::TProxyPtr& printer) = 0;

private:
    EShape m_shape;
    const char* m_title;
};

// One set task command: its word, shape, description, printer title and request.
#define FM_QUILLO_SET_TASK_COMMAND(word, shape, description, title, call)                                      \
    class GQuilloCommand_##word : public GQuilloSetTaskCommand                                                  \
    {                                                                                                           \
    public:                                                                                                     \
        static constexpr const char* kCommandWord = #word;                                                      \
        explicit GQuilloCommand_##word(GCLIArgumentMap args)                                                    \
            : GQuilloSetTaskCommand(std::move(args), kCommandWord, shape, title)                                \
        {                                                                                                       \
        }                                                                                                       \
        static GCLICommand* CreateInstance(GCLIArgumentMap args) { return new GQuilloCommand_##word(std::move(args)); } \
        std::string GetDescription() override { return description; }                                          \
                                                                                                                \
    protected:                                                                                                  \
        TUInt32 Send(GOrchidraDataFacade& facade, const SRequest& request,                                      \
                     const GTaskProxy::TProxyPtr& printer) override                                             \
        {                                                                                                       \
            return call;                                                                                        \
        }                                                                                                       \
    };                                                                                                          \
    void RegisterQuilloCommand_##word() { GCLICommandRegistrar<GQuilloCommand_##word>(); }
