#include "GShapeforgeUtils.h"

namespace
{
std::string LettersAndDigits(const std::string& text)
{
    std::string kept;
    for (char c : text)
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            kept += c;
    return kept;
}

std::string BeforeSecondHyphen(const std::string& text)
{
    const size_t first = text.find('-');
    if (first == std::string::npos)
        return text;
    const size_t second = text.find('-', first + 1);
    return second == std::string::npos ? text : text.substr(0, second);
}
}  // namespace

bool GShapeforgeUtils::DoPostScriptNamesMatch(const std::string& a, const std::string& b, int matchLevel)
{
    if (a == b)
        return true;
    if (matchLevel >= 2 && LettersAndDigits(a) == LettersAndDigits(b))
        return true;
    return matchLevel >= 3 && LettersAndDigits(BeforeSecondHyphen(a)) == LettersAndDigits(BeforeSecondHyphen(b));
}
