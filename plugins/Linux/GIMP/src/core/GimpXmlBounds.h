#pragma once

// A check of an untrusted XML file's markup, in one pass over its bytes,
// before libxml2 parses any of it. libxml2 (2.9) spends time in the square
// of some counts: each attribute of an element is checked against the ones
// before it, each attribute or entity a DTD declares against those declared
// before, and each name's namespace is looked up through every declaration
// in scope. A file of 1 MB can then hold a reader for seconds, a few MB for
// minutes. The check counts these (attributes and namespace declarations
// per element, namespace declarations in scope, declarations of the
// internal subset, the attributes its ATTLISTs define, and what could be
// attributes in its entities' values, which libxml2 parses as markup when
// they are referenced) and refuses a file past any bound, or with an
// attribute value longer than libxml2 itself reads.
//
// It reads the markup as libxml2 will: in UTF-16, or byte by byte in the
// encodings whose bytes below 0x40 always stand for ASCII (UTF-8, the ISO
// 8859 and Windows code pages, the East Asian multibyte encodings). A file
// libxml2 would read in another encoding (EBCDIC, UCS-4, or one its XML
// declaration names), or whose internal subset references a parameter
// entity (which libxml2 expands there), is refused: its counts cannot be
// read from its bytes. The bounds are far above what drawing programs
// write. Any thread; no state.

#include <string>

namespace GimpXmlBounds
{
// The file at path opened for reading (close-on-exec) once it was read
// whole within every bound, at its start; -1 when it cannot be read or is
// past a bound, which the trace log then names.
int OpenWithinBounds(const std::string& path);
}  // namespace GimpXmlBounds
