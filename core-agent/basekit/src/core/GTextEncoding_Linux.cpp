/*
 * Converts a text between two named encodings with a single iconv call, giving either the whole
 * result or false and an empty output.
 */
#include "GTextEncoding.h"

#include <iconv.h>

bool GTextEncoding::OSConvert(const char* to, const char* from, std::string_view text, size_t maxBytes,
                              std::string& out)
{
    out.clear();
    iconv_t cd = ::iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    out.resize(maxBytes);
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* written = out.data();
    size_t outLeft = out.size();
    const size_t done = ::iconv(cd, &in, &inLeft, &written, &outLeft);
    ::iconv_close(cd);
    // Input left unread counts as a failure too, so a partly converted text is not returned.
    if (done == static_cast<size_t>(-1) || inLeft != 0)
    {
        out.clear();
        return false;
    }
    out.resize(out.size() - outLeft);
    return true;
}
