#pragma once

// A document's XML stream read by libxml2's reader, as the adapter's readers
// of a document's own XML (LOPackageLinks, LOStoredShapes) read it: without
// the network, DTDs or entity substitution, at most a given count of bytes
// of the stream; and a flat document's file read only when it is a regular
// file, opened without waiting (a FIFO is refused, not waited on).
//
// Threads: any; a reader and its stream belong to one thread.

#include <libxml/xmlreader.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// Fills buffer with up to size bytes of the stream; the count, 0 at its end,
// negative on an error.
using LOXmlSource = std::function<int(char* buffer, int size)>;

struct SLOXmlReaderDeleter
{
    void operator()(xmlTextReader* reader) const { xmlFreeTextReader(reader); }
};
using LOXmlReader = std::unique_ptr<xmlTextReader, SLOXmlReaderDeleter>;

// The source cut after maxBytes; it must outlive the reader.
class LOXmlStream
{
public:
    LOXmlStream(const LOXmlSource& source, std::int64_t maxBytes) : mSource(source), mLeft(maxBytes) {}
    LOXmlStream(const LOXmlStream&) = delete;
    LOXmlStream& operator=(const LOXmlStream&) = delete;

    // A reader of the stream, or null when libxml2 has none to give.
    LOXmlReader OpenReader();
    // The bytes of maxBytes the reader has not taken yet.
    std::int64_t Left() const { return mLeft; }

private:
    static int ReadSome(void* context, char* buffer, int size);

    const LOXmlSource& mSource;
    std::int64_t mLeft;
};

// The attribute's value, or none; ns null for an attribute of no namespace.
std::optional<std::string> LOXmlAttribute(xmlTextReader* reader, const char* name, const char* ns);
// Whether the reader stands on an element of that local name and namespace.
bool LOXmlIs(xmlTextReader* reader, const char* localName, const char* ns);
// Reads a regular file through read, opened without waiting; nothing for
// another kind of file or one that cannot be opened.
void LOXmlReadRegularFile(const std::string& path, const std::function<void(const LOXmlSource&)>& read);
