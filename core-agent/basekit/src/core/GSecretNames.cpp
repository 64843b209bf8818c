#include "GSecretNames.h"

#include <cctype>

namespace
{
// Wider than strictly needed: a value hidden by mistake costs a log line,
// a secret shown costs the account.
const char* const kSecretWords[] = {"password", "passwd", "secret",  "token", "credential",
                                    "apikey",   "privatekey", "session", "auth",  "cookie"};
} // namespace

bool GSecretNames::IsSecretName(const std::string& strName)
{
    std::string name;
    name.reserve(strName.size());
    for (const char c : strName)
        name.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    for (const char* word : kSecretWords)
        if (name.find(word) != std::string::npos)
            return true;
    // The last word, words being runs of letters and digits.
    size_t end = name.size();
    while (end > 0 && !std::isalnum(static_cast<unsigned char>(name[end - 1])))
        --end;
    size_t start = end;
    while (start > 0 && std::isalnum(static_cast<unsigned char>(name[start - 1])))
        --start;
    return name.compare(start, end - start, "key") == 0;
}
