#pragma once

// The base of every command: its identifier, its own copy of the arguments and
// its validator, made on first use. Commands are made by a factory kept in the
// process-wide registry under the command word.
#include <iosfwd>
#include <map>
#include <memory>
#include <string>

#include "GCLIArgumentMap.h"
#include "GCLICommandValidator.h"

class GCLICommandInterpreter;

class GCLICommand
{
public:
    static const char* const kStrArgName_file;
    static const char* const kStrArgName_xml;
    static const char* const kStrArgName_verbose;

    explicit GCLICommand(GCLIArgumentMap args);
    GCLICommand(const GCLICommand&) = delete;
    GCLICommand& operator=(const GCLICommand&) = delete;
    virtual ~GCLICommand();

    virtual void Execute(GCLICommandInterpreter& interpreter, std::ostream& out) = 0;
    virtual std::string GetDescription();
    virtual std::string GetInstanceIdentifier();
    virtual bool IsDeprecated();
    // A new validator filled with the command's clauses, or null for a command
    // that accepts any arguments. The command owns the result.
    virtual GCLICommandValidator* CreateValidator();

    bool Validate();
    GCLICommandValidator* GetValidator();

protected:
    std::string m_identifier;
    GCLIArgumentMap m_args;

private:
    std::unique_ptr<GCLICommandValidator> m_validator;
};

class GCLICommandRegistry
{
public:
    using Factory = GCLICommand* (*)(GCLIArgumentMap args);

    static GCLICommandRegistry& Get();
    // The last registration of a word (any case) wins.
    void Register(const std::string& word, Factory factory);
    Factory Find(const std::string& word) const;
    const std::map<std::string, Factory>& GetCommands() const { return m_factories; }

private:
    std::map<std::string, Factory> m_factories;
};

// Registers one command class: T::kCommandWord with T::CreateInstance.
template <typename T>
class GCLICommandRegistrar
{
public:
    GCLICommandRegistrar() { GCLICommandRegistry::Get().Register(T::kCommandWord, &T::CreateInstance); }
};

// The kit's own command, "about".
class GCommand_About : public GCLICommand
{
public:
    static const char* const kCommandWord;
    explicit GCommand_About(GCLIArgumentMap args);
    static GCLICommand* CreateInstance(GCLIArgumentMap args);

    void Execute(GCLICommandInterpreter& interpreter, std::ostream& out) override;
    std::string GetDescription() override;

    // Registers the kit's commands; a program calls it before its own
    // registrations, so its own "about" replaces this one.
    static void RegisterKitCommands();
};
