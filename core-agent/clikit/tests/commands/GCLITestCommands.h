/*
 * Supplies small commands that the tests can register and run in place of real ones. The template
 * holds the common behaviour, and a clauses struct passed to it fixes the command word, the
 * validator and whether the run reports failure. A new shape needs a struct, an alias and, to be
 * found by its word, a line in RegisterTestCommands.
 */
#pragma once

// Commands for the kit's tests: one per validator shape, each recording runs.
#include <ostream>
#include <string>

#include "GCLICommand.h"
#include "GCLICommandInterpreter.h"

// A command whose clauses are given by Clauses::Add; prints its word and args.
template <typename Clauses>
class GCLITestCommand : public GCLICommand
{
public:
    static constexpr const char* kCommandWord = Clauses::kWord;
    explicit GCLITestCommand(GCLIArgumentMap args) : GCLICommand(std::move(args)) { m_identifier = kCommandWord; }
    // The caller owns the returned command; the request keeps it in m_command and the tests hold
    // it in a unique_ptr.
    static GCLICommand* CreateInstance(GCLIArgumentMap args) { return new GCLITestCommand(std::move(args)); }

    void Execute(GCLICommandInterpreter& interpreter, std::ostream& out) override
    {
        out << "ran " << kCommandWord;
        // The arguments come out in the map's sorted order and with folded names, so 'setId=4
        // name=x' prints as 'name=x setid=4'. Expected outputs depend on this.
        for (const auto& [name, value] : m_args.GetArgs())
            out << " " << name << "=" << value;
        out << std::endl;
        // The failure is told to the interpreter only; the 'ran' line is printed either way.
        if (Clauses::kFails)
            interpreter.SetDidLastCommandSucceed(false);
    }
    GCLICommandValidator* CreateValidator() override { return Clauses::Make(); }
};

struct SPlainClauses
{
    static constexpr const char* kWord = "plain";
    static constexpr bool kFails = false;
    // Null stands for a command that has no validator at all.
    static GCLICommandValidator* Make() { return nullptr; }
};

struct SSetClauses
{
    static constexpr const char* kWord = "renameSet";
    static constexpr bool kFails = false;
    // Required and optional clauses of several types are mixed, and 'setId' is added before 'name'
    // so that the sorting of the usage text shows.
    static GCLICommandValidator* Make()
    {
        auto* v = new GCLICommandValidator;
        v->AddClause("setId", GCLICommandValidator::kPositiveNumber, GCLICommandValidator::kRequired);
        v->AddClause("name", GCLICommandValidator::kString, GCLICommandValidator::kRequired);
        v->AddClause("count", GCLICommandValidator::kNonZeroNumber, GCLICommandValidator::kOptional);
        v->AddClause("flag", GCLICommandValidator::kYesOrNo, GCLICommandValidator::kOptional);
        v->AddClause("n", GCLICommandValidator::kNumber, GCLICommandValidator::kOptional);
        return v;
    }
};

struct SFailingClauses
{
    static constexpr const char* kWord = "failing";
    static constexpr bool kFails = true;
    static GCLICommandValidator* Make() { return new GCLICommandValidator; }
};

struct SThrowingClauses
{
    static constexpr const char* kWord = "throwing";
    static constexpr bool kFails = false;
    static GCLICommandValidator* Make() { throw 1; }
};

using GCLIPlainCommand = GCLITestCommand<SPlainClauses>;
using GCLISetCommand = GCLITestCommand<SSetClauses>;
using GCLIFailingCommand = GCLITestCommand<SFailingClauses>;

// Can be called before every test, since registering a word again just replaces its entry. It is
// inline because several test sources include this header.
inline void RegisterTestCommands()
{
    GCommand_About::RegisterKitCommands();
    // The registrar is a temporary, gone at the end of the statement, but the entry it makes stays
    // in the registry.
    GCLICommandRegistrar<GCLIPlainCommand>();
    GCLICommandRegistrar<GCLISetCommand>();
    GCLICommandRegistrar<GCLIFailingCommand>();
}
