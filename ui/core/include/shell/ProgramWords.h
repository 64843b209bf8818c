#pragma once

// ProgramWords: the desktop program's command line, read before anything
// starts: no application, no display connection, no file made. Qt's own
// options (-platform, -style ..., with one dash or two) are left to Qt with
// their values; any other word with a dash is one the program does not
// take; the remaining words are the font files to open.
//
// Pure function of its arguments; any thread.

#include <optional>
#include <string>
#include <vector>

class ProgramWords
{
public:
    struct SWords
    {
        std::vector<std::string> files;
        // The first word the program does not take; none when all are taken.
        std::optional<std::string> refused;
    };

    // argv[0] is the program. A value option's last word without its value
    // is refused: Qt would take it as no option at all.
    static SWords Read(int argc, const char* const* argv);
};
