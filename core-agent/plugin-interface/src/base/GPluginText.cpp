#include "GPluginText.h"

#include <cstring>

namespace PluginInterface
{
size_t CopyBoundedText(char* dst, const char* src, size_t size)
{
    const size_t length = std::strlen(src);
    if (size == 0)
        return length;
    const size_t copied = length < size - 1 ? length : size - 1;
    std::memcpy(dst, src, copied);
    dst[copied] = '\0';
    return length;
}

std::string CutUtf8Text(const std::string& text, size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    size_t end = maxBytes;
    // Back up over continuation bytes to the lead byte of the cut sequence,
    // which is then left out whole.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}
}  // namespace PluginInterface
