#pragma once

// GQuilloFailureWords: a command that fails says so on stderr, whatever it
// printed on stdout. The failures of its items (a face not activated, a file
// not added) and of its task are noted as the replies come in; when the
// command has failed and nothing reached stderr while it ran, its end
// writes one line naming the command and those items, each in words (the
// agent's description, or the words of its code), or the code it failed
// with. The XML on stdout is left as it is.
//
// The notes may come from the threads that deliver a task's replies; the
// command's start and end run on the main thread.
#include <string>

#include "GTypes.h"

class GErrorInfo;
class GKVMessage;

class GQuilloFailureWords
{
public:
    // Counts what goes to std::cerr from now on; once, before any command.
    static void WatchStderr();

    // A command starts: the notes of the last are dropped.
    static void BeginCommand();
    // An error record of one of the command's items (a face, a file).
    static void NoteItem(const GErrorInfo& record);
    // The finished record of the command's task; nothing when it succeeded.
    static void NoteOutcome(const GErrorInfo& finished);
    // A reply of the agent (its action, fault and "TModuleErrorCode");
    // nothing when it succeeded.
    static void NoteReply(const GKVMessage& reply);
    // The code the command failed with, where no reply said more.
    static void NoteCode(TUInt32 code);
    // The command ended: when it failed and wrote nothing on stderr, the
    // line "fontctl: -<command> failed for '<where>': <what>." there (where:
    // the path the command was given, if any).
    static void EndCommand(const std::string& command, const std::string& where, bool failed);

    // The line EndCommand writes, from the notes.
    static std::string Describe(const std::string& command, const std::string& where);
};
