#pragma once

// Turning a process's arguments or one command-line text into tokens.
#include <string>
#include <vector>

class GCLIArgumentMap;
class GFileSystemSpec;

class GCLIUtils
{
public:
    // A path from the argument (quotes removed, relative to the current
    // folder); false when absent or empty, the output untouched then.
    static bool GetFileSpecArg(const GCLIArgumentMap& args, GFileSystemSpec& outSpec, const std::string& name);
    // The value; true only when it is longer than 3 characters.
    static bool GetXMLArg(const GCLIArgumentMap& args, std::string& outXML, const std::string& name);
    // The named file's text when the file argument is there, else the inline XML.
    static bool GetXMLTextFromFileOrXMLArg(const GCLIArgumentMap& args, std::string& outXML,
                                           const std::string& fileArg, const std::string& xmlArg);
    static bool GetVerboseArg(const GCLIArgumentMap& args);

    static void ArgsToUTF8StringVector(int argc, const char* const* argv, std::vector<std::string>& out,
                                       bool skipFirst);

    // Splits at spaces; double quotes group (backslash-quote is a literal
    // quote, two backslashes one backslash); an unclosed quote is plain text.
    static std::vector<std::string> SplitCommandLine(const std::string& text);
};
