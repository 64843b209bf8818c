/*
 * Compares PostScript font names with growing tolerance, loads a font file whole under a size cap,
 * and counts the machine's cores. The functions share no state; the core count is taken once and
 * kept.
 */
#include "GShapeforgeUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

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
    // Level 3 also drops what follows a second hyphen: "Foo-Bold-Italic" is cut to "Foo-Bold" and
    // so matches "Foo Bold", as both reduce to "FooBold".
    return matchLevel >= 3 && LettersAndDigits(BeforeSecondHyphen(a)) == LettersAndDigits(BeforeSecondHyphen(b));
}

bool GShapeforgeUtils::ReadWholeFile(const std::string& path, std::vector<TByte>& bytes, bool bFollowLink)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer; the fstat check then
    // turns away whatever is not a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (bFollowLink ? 0 : O_NOFOLLOW));
    if (fd < 0)
        return false;
    struct stat st = {};
    bool bOk = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<TUInt64>(st.st_size) <= kMaxFontFileBytes;
    if (bOk)
    {
        bytes.resize(static_cast<size_t>(st.st_size));
        size_t nDone = 0;
        while (bOk && nDone < bytes.size())
        {
            const ssize_t n = ::read(fd, bytes.data() + nDone, bytes.size() - nDone);
            // A read of 0 means the file shrank after fstat; unless it counted as failure, the
            // loop would never end.
            bOk = n > 0;
            if (bOk)
                nDone += static_cast<size_t>(n);
        }
    }
    ::close(fd);
    return bOk;
}

unsigned int GShapeforgeUtils::Cores()
{
    // The library may report 0 when the count is unknown.
    static const unsigned int kCores = std::max(1u, std::thread::hardware_concurrency());
    return kCores;
}
