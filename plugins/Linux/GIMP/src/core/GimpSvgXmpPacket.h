#pragma once

// The XMP packet of an SVG (the x:xmpmeta element of its <metadata>), copied
// as XML text out of the stream libxml2 already reads the file in, so that
// exempi parses the packet alone. exempi's own SVG handler parses the whole
// file with expat, which parses a token again from its start each time the
// input buffer fills while the token is unfinished: a long attribute value
// (an embedded photo of megabytes) costs the square of its length there.
//
// The copy is the element with the namespace declarations in scope around
// it, its attributes and text as libxml2 read them, through libxml2's
// writer. A packet longer than kMaxXMPPacketBytes, or one holding an entity
// reference (never followed: it could stand for gigabytes), is not copied;
// the reader is then past the element all the same. Any thread; no state.

#include <string>

#include <libxml/xmlreader.h>

namespace GimpSvgXmpPacket
{
// Whether node is the packet's root element: x:xmpmeta of the XMP meta
// namespace.
bool IsPacketElement(const xmlNode* node);
// With the reader on the packet's root element: reads to the element's end,
// and gives its text; empty when it is not copied. False when the document
// stops parsing inside it.
bool Copy(xmlTextReader* reader, std::string& packet);
}  // namespace GimpSvgXmpPacket
