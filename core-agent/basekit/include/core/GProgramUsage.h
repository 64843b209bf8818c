#pragma once

// GProgramUsage: how every program of the system answers the words a
// newcomer types first, so that all of them answer alike and none has
// started anything or made a file by then.
//
// "--help" or "-h" asks for the usage: it goes to stdout and the program
// ends with status 0 (1 when stdout cannot take it). A word the program
// does not take, or no word where it needs some, gets one line saying so
// and the usage on stderr, and status 2.
//
// Header only: the small helper programs (the fontconfig cache builder,
// the relauncher, the plug-ins' dialog program) use it without loading the
// library.
#include <cstdio>
#include <cstring>
#include <string>

namespace GProgramUsage
{
// The status of a command line the program does not take.
constexpr int kExitStatus_Usage = 2;

// Whether word asks for the usage.
inline bool IsHelpWord(const std::string& word)
{
    return word == "--help" || word == "-h";
}

// Whether the command line (argv[0] the program) is one word asking for the
// usage.
inline bool AsksForHelp(int argc, char** argv)
{
    return argc == 2 && IsHelpWord(argv[1]);
}

// A help word asks for the usage only alone: on a line that starts with one
// and goes on, the word after it is the one not taken; null on any other
// line.
inline const char* WordAfterHelp(int argc, char** argv)
{
    return argc > 2 && IsHelpWord(argv[1]) ? argv[2] : nullptr;
}


// The usage (whole lines) on stdout: 0, or 1 when it was not written.
inline int WriteHelp(const std::string& usage)
{
    const bool written = std::fputs(usage.c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
    return written ? 0 : 1;
}

// The refusal of a word, quoted as typed: "<program> does not take '<word>'."
inline std::string NotTaken(const std::string& program, const std::string& word)
{
    return program + " does not take '" + word + "'.";
}

// refusal (one line, none when empty) and the usage on stderr:
// kExitStatus_Usage, for the program to return.
inline int Refuse(const std::string& refusal, const std::string& usage)
{
    if (!refusal.empty())
        std::fprintf(stderr, "%s\n", refusal.c_str());
    std::fputs(usage.c_str(), stderr);
    return kExitStatus_Usage;
}

// The status of a program that could not do what it was asked.
constexpr int kExitStatus_Failed = 1;

// A failure, in one line on stderr: kExitStatus_Failed, for the program to
// return; no exit without its reason.
inline int Fail(const std::string& sentence)
{
    std::fprintf(stderr, "%s\n", sentence.c_str());
    return kExitStatus_Failed;
}

// The help words first, as every program answers them: the usage for a lone
// help word, and for a help word followed by more, the refusal naming the
// word after it. true when the line was answered so, with the program's
// status in status.
inline bool AnswerHelpWords(const std::string& program, int argc, char** argv, const std::string& usage, int& status)
{
    if (AsksForHelp(argc, argv))
    {
        status = WriteHelp(usage);
        return true;
    }
    if (const char* word = WordAfterHelp(argc, argv))
    {
        status = Refuse(NotTaken(program, word), usage);
        return true;
    }
    return false;
}
} // namespace GProgramUsage
