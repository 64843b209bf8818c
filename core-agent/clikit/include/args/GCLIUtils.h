#pragma once

// Turning a process's arguments or one command-line text into tokens.
#include <cstddef>
#include <string>
#include <vector>

#include "GTypes.h"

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
    // The named file's text (ReadInputFile) when the file argument is
    // there, else the inline XML: 0, or the code with the sentence that
    // says what is wrong (the file's problem, or neither argument given).
    static TUInt32 GetXMLTextFromFileOrXMLArg(const GCLIArgumentMap& args, std::string& outXML,
                                              const std::string& fileArg, const std::string& xmlArg,
                                              std::string& problem);
    // A command's own input file (a query, SQL statements, result specs)
    // is at most this large: larger is no such document.
    static constexpr size_t kMaxInputFileBytes = 64 * 1024 * 1024;
    // The text of the file at path (as the user gave it): only a regular
    // file is read, opened without waiting (a FIFO there would wait for a
    // writer for good), and no more than kMaxInputFileBytes. 0 and the
    // text; else the code, and problem naming the path and what is there
    // instead (nothing, a folder, a pipe or device, no permission, too
    // much).
    static TUInt32 ReadInputFile(const std::string& path, std::string& text, std::string& problem);
    static bool GetVerboseArg(const GCLIArgumentMap& args);

    static void ArgsToUTF8StringVector(int argc, const char* const* argv, std::vector<std::string>& out,
                                       bool skipFirst);

    // Splits at spaces; double quotes group (backslash-quote is a literal
    // quote, two backslashes one backslash); an unclosed quote is plain text.
    static std::vector<std::string> SplitCommandLine(const std::string& text);
};
