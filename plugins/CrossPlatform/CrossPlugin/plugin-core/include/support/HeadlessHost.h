#pragma once

// HeadlessHost: whether the host runs with nobody at the screen to answer a
// dialog (soffice --headless or --convert-to, gimp-console, GIMP with
// --no-interface or a batch). The adapter tells it once, before start-up,
// from the host process's command line; the dialog binding then lets no
// dialog the plug-in raises on its own wait for an answer.
//
// The rules are one table of (program, argument) rows in HeadlessHost.cpp.
// Set on the host's main thread before start-up; read from any thread.

#include <sys/types.h>

#include <string>
#include <vector>

class HeadlessHost
{
public:
    // The process's arguments, program first (/proc/<pid>/cmdline); empty
    // when they cannot be read.
    static std::vector<std::string> ReadCommandLine(pid_t pid);
    // Whether the arguments run a host with nobody to answer.
    static bool CommandLineIsHeadless(const std::vector<std::string>& arguments);
    // Reads the host process's command line, records the answer and traces it.
    static void NoteHostProcess(pid_t hostProcess);

    static void SetHostIsHeadless(bool headless);
    static bool IsHostHeadless();
};
