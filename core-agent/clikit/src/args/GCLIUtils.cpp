#include "GCLIUtils.h"

#include "GCLIArgumentMap.h"
#include "GCheck.h"
#include "GFile.h"
#include "GFileSystemSpec.h"

namespace
{
const char* const kLogId = "Miscellaneous";
}

bool GCLIUtils::GetFileSpecArg(const GCLIArgumentMap& args, GFileSystemSpec& outSpec, const std::string& name)
{
    if (!args.DoesArgExist(name))
        return false;
    const std::string value = args.GetArgAsString(name);
    if (value.empty())
        return false;
    outSpec = GFileSystemSpec(value);
    return !outSpec.GetFullPath().empty();
}

bool GCLIUtils::GetXMLArg(const GCLIArgumentMap& args, std::string& outXML, const std::string& name)
{
    if (!args.DoesArgExist(name))
        return false;
    outXML = args.GetArgAsString(name);
    return outXML.size() > 3;
}

bool GCLIUtils::GetXMLTextFromFileOrXMLArg(const GCLIArgumentMap& args, std::string& outXML,
                                           const std::string& fileArg, const std::string& xmlArg)
{
    GFileSystemSpec fileSpec;
    if (!GetFileSpecArg(args, fileSpec, fileArg))
        return GetXMLArg(args, outXML, xmlArg);
    GFile file;
    TUInt32 err = file.Open(fileSpec, GFile::eRead);
    if (err != 0)
    {
        GCheckReportFailure(GLogger::kLoggingLevel_Error, kLogId, err, __FILE__, __LINE__,
                            "file.Open(fileSpec, GFile::eRead)");
        return false;
    }
    err = file.Read(outXML);
    if (err != 0)
    {
        GCheckReportFailure(GLogger::kLoggingLevel_Error, kLogId, err, __FILE__, __LINE__, "file.Read(strOutXML)");
        return false;
    }
    return true;
}

bool GCLIUtils::GetVerboseArg(const GCLIArgumentMap& args)
{
    return args.DoesArgExist("verbose") && args.GetArgAsBool("verbose");
}

void GCLIUtils::ArgsToUTF8StringVector(int argc, const char* const* argv, std::vector<std::string>& out,
                                       bool skipFirst)
{
    out.clear();
    for (int i = skipFirst ? 1 : 0; i < argc; ++i)
        out.emplace_back(argv[i]);
}

std::vector<std::string> GCLIUtils::SplitCommandLine(const std::string& text)
{
    // First pass: the quotes that delimit, those not escaped by a single
    // backslash; an odd last one has no partner and stays plain text.
    std::vector<size_t> delimiters;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '\\' || text[i + 1] == '"'))
            ++i;
        else if (text[i] == '"')
            delimiters.push_back(i);
    }
    if (delimiters.size() % 2 != 0)
        delimiters.pop_back();

    std::vector<std::string> tokens;
    std::string current;
    bool haveToken = false; // a quoted part makes a token even when empty
    bool quoted = false;
    size_t nextDelimiter = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (nextDelimiter < delimiters.size() && delimiters[nextDelimiter] == i)
        {
            ++nextDelimiter;
            quoted = !quoted;
            haveToken = true;
        }
        else if (c == '\\' && i + 1 < text.size() && text[i + 1] == '\\')
        {
            current += '\\';
            ++i;
        }
        else if (c == '\\' && i + 1 < text.size() && text[i + 1] == '"')
        {
            current += quoted ? "\"" : "\\\"";
            ++i;
        }
        else if (c == ' ' && !quoted)
        {
            if (haveToken || !current.empty())
                tokens.push_back(current);
            current.clear();
            haveToken = false;
        }
        else
        {
            current += c;
        }
    }
    if (haveToken || !current.empty())
        tokens.push_back(current);
    return tokens;
}
