#pragma once

// Turning a process's arguments or one command-line text into tokens.
#include <string>
#include <vector>

class GCLIUtils
{
public:
    static void ArgsToUTF8StringVector(int argc, const char* const* argv, std::vector<std::string>& out,
                                       bool skipFirst);

    // Splits at spaces; double quotes group (backslash-quote is a literal
    // quote, two backslashes one backslash); an unclosed quote is plain text.
    static std::vector<std::string> SplitCommandLine(const std::string& text);
};
