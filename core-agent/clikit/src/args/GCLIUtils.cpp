#include "GCLIUtils.h"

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
