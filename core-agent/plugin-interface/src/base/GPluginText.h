#pragma once

// Bounded text copies for the caller buffers of the plug-in interface.
//
// CopyBoundedText has the semantics hosts expect of BSD strlcpy (glibc has
// none before 2.38): at most size - 1 bytes and a terminating NUL, nothing
// written for size 0, the whole source length returned so a caller can see
// a cut. CutUtf8Text shortens a text to a byte budget without splitting a
// UTF-8 sequence, for names that must stay valid text after the cut.

#include <cstddef>
#include <string>

namespace PluginInterface
{
// Copies src into dst of size bytes; returns strlen(src).
size_t CopyBoundedText(char* dst, const char* src, size_t size);

// The longest prefix of text of at most maxBytes bytes that does not end
// inside a multi-byte UTF-8 sequence.
std::string CutUtf8Text(const std::string& text, size_t maxBytes);
}  // namespace PluginInterface
