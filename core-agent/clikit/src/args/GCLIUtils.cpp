/*
 * Reads input that commands share: paths, XML text, input files and the verbose flag from an
 * argument map, and tokens from argv or from one line of text. GetXMLTextFromFileOrXMLArg prefers
 * the file argument and falls back to inline XML. ReadInputFile opens first and then judges the
 * open descriptor, carrying one code through to a single close. SplitCommandLine works in two
 * passes, because whether a quote groups depends on whether it has a partner further on.
 */
#include "GCLIUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "CoreErrorCodes.h"
#include "GCLIArgumentMap.h"
#include "GFileSystem.h"
#include "GFileSystemSpec.h"

bool GCLIUtils::GetFileSpecArg(const GCLIArgumentMap& args, GFileSystemSpec& outSpec, const std::string& name)
{
    if (!args.DoesArgExist(name))
        return false;
    const std::string value = args.GetArgAsString(name);
    if (value.empty())
        return false;
    // From here on the output is overwritten, even when the resulting path is empty and the answer
    // is false.
    outSpec = GFileSystemSpec(value);
    return !outSpec.GetFullPath().empty();
}

bool GCLIUtils::GetXMLArg(const GCLIArgumentMap& args, std::string& outXML, const std::string& name)
{
    if (!args.DoesArgExist(name))
        return false;
    // The output is set before the length test, so a value of "abc" returns false and still leaves
    // "abc" in outXML.
    outXML = args.GetArgAsString(name);
    return outXML.size() > 3;
}

TUInt32 GCLIUtils::GetXMLTextFromFileOrXMLArg(const GCLIArgumentMap& args, std::string& outXML,
                                              const std::string& fileArg, const std::string& xmlArg,
                                              std::string& problem)
{
    GFileSystemSpec fileSpec;
    // The spec only decides whether a file was named; the file is then opened by the argument's
    // own text. A file that cannot be read is an error and does not fall back to the XML argument.
    if (GetFileSpecArg(args, fileSpec, fileArg))
        return ReadInputFile(args.GetArgAsString(fileArg), outXML, problem);
    if (GetXMLArg(args, outXML, xmlArg))
        return 0;
    // Also reached when the XML argument is present but 3 characters or shorter.
    problem = "give the query as \"" + fileArg + "=\" (a file) or \"" + xmlArg + "=\" (its XML text)";
    return CoreErrorCodes::kInvalidParam;
}

TUInt32 GCLIUtils::ReadInputFile(const std::string& path, std::string& text, std::string& problem)
{
    const std::string quoted = "'" + path + "'";
    // O_NOCTTY keeps a terminal device from becoming the controlling terminal, and O_CLOEXEC keeps
    // the descriptor out of programs started meanwhile.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
    {
        // Saved at once, because building the strings below may change errno.
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR)
        {
            problem = "no file at " + quoted;
            return GFileSystem::kFileNotFound;
        }
        if (err == EACCES || err == EPERM)
        {
            problem = "permission denied: " + quoted + " may not be read";
            return GFileSystem::kFileIsLocked;
        }
        problem = quoted + " cannot be opened (" + std::strerror(err) + ")";
        return GFileSystem::kInvalidPath;
    }
    struct stat st;
    TUInt32 code = 0;
    // Asks about the open descriptor rather than the path, so the file judged is the file read
    // even if the path is replaced in between.
    if (::fstat(fd, &st) != 0)
    {
        problem = quoted + " cannot be read (" + std::strerror(errno) + ")";
        code = GFileSystem::kInvalidPath;
    }
    else if (S_ISDIR(st.st_mode))
    {
        problem = quoted + " is a folder, not a file";
        code = GFileSystem::kInvalidPath;
    }
    else if (!S_ISREG(st.st_mode))
    {
        problem = quoted + " is not a regular file (a pipe, a socket or a device)";
        code = GFileSystem::kInvalidPath;
    }
    std::string read;
    char buffer[65536];
    // Skipped when a check above has set code. A failure inside sets code instead of returning, so
    // every way out passes the close below.
    while (code == 0)
    {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal interrupted the read before any data came; try again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            problem = quoted + " cannot be read (" + std::strerror(errno) + ")";
            code = GFileSystem::kInvalidPath;
        }
        else if (n == 0)
            break;
        else if (read.size() + static_cast<size_t>(n) > kMaxInputFileBytes)
        {
            // Counted on the bytes really read, so a file that grows meanwhile is caught too.
            // Exactly 64 MiB passes, one byte more does not.
            problem = quoted + " is larger than " + std::to_string(kMaxInputFileBytes / (1024 * 1024)) + " MiB";
            code = CoreErrorCodes::kInvalidParam;
        }
        else
            read.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    // The caller's text is assigned only after success, so a failure leaves it as it was.
    if (code != 0)
        return code;
    // Text up to its first zero byte, as the file's text reader keeps it.
    text = read.substr(0, read.find('\0'));
    return 0;
}

bool GCLIUtils::GetVerboseArg(const GCLIArgumentMap& args)
{
    // Asking for existence first keeps Find from reporting a missing parameter for a flag that is
    // usually optional.
    return args.DoesArgExist("verbose") && args.GetArgAsBool("verbose");
}

void GCLIUtils::ArgsToUTF8StringVector(int argc, const char* const* argv, std::vector<std::string>& out,
                                       bool skipFirst)
{
    out.clear();
    // argv[0] is dropped with skipFirst; an argc of 1 then gives an empty list.
    for (int i = skipFirst ? 1 : 0; i < argc; ++i)
        out.emplace_back(argv[i]);
}

// For example, a "b c" d gives the tokens a, b c and d, and name="x y" stays one token, name=x y.
// Only the space character separates; a tab is ordinary text.
std::vector<std::string> GCLIUtils::SplitCommandLine(const std::string& text)
{
    // First pass: the quotes that delimit, those not escaped by a single
    // backslash; an odd last one has no partner and stays plain text.
    std::vector<size_t> delimiters;
    for (size_t i = 0; i < text.size(); ++i)
    {
        // Steps over both characters of an escape, so in \\" the backslashes pair up and the quote
        // still delimits. The second pass must recognise the same pairs, or the positions recorded
        // here would not fit.
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '\\' || text[i + 1] == '"'))
            ++i;
        else if (text[i] == '"')
            delimiters.push_back(i);
    }
    // With the last quote dropped, a "b c gives a, "b and c, the quote kept as a character.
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
        // The positions were recorded in ascending order, so one index is enough to follow them.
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
            // Inside quotes the escape yields just the quote; outside them the backslash is kept
            // as well.
            current += quoted ? "\"" : "\\\"";
            ++i;
        }
        else if (c == ' ' && !quoted)
        {
            // A run of spaces adds no empty tokens, while a quoted "" does, through haveToken.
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
