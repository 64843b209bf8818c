#pragma once

// What the XML form of key/value trees and values can carry, for callers
// that must know before they build a message (a file path found on disk, for
// one): the writers refuse other text and the whole message with it.

#include <string>

namespace GXMLText
{
// True for whole UTF-8 characters other than U+FFFE and U+FFFF without a
// control character but tab, line feed and carriage return.
bool IsXMLText(const std::string& text);
}  // namespace GXMLText
