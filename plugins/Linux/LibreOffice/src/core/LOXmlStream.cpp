/*
 * Feeds libxml2's reader from a caller's callback within a byte budget, and wraps attribute
 * look-up, name tests and file reading. OpenReader passes the stream itself as context, which
 * ReadSome gets back at each refill, so the stream must outlive the reader.
 */
#include "LOXmlStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace
{
int CloseNothing(void*)
{
    return 0;
}
}  // namespace

int LOXmlStream::ReadSome(void* context, char* buffer, int size)
{
    auto* stream = static_cast<LOXmlStream*>(context);
    // A spent budget looks like the end of input, so a longer document is cut there.
    if (stream->mLeft <= 0)
        return 0;
    // With 100 bytes left and a size of 4000, the source is asked for 100. The minimum is taken in
    // 64 bits, so the cast cannot overflow.
    const int n = stream->mSource(buffer, static_cast<int>(std::min<std::int64_t>(size, stream->mLeft)));
    if (n < 0)
        return -1;
    stream->mLeft -= n;
    return n;
}

LOXmlReader LOXmlStream::OpenReader()
{
    return LOXmlReader(xmlReaderForIO(ReadSome, CloseNothing, this, nullptr, nullptr,
                                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA));
}

std::optional<std::string> LOXmlAttribute(xmlTextReader* reader, const char* name, const char* ns)
{
    xmlChar* value = xmlTextReaderGetAttributeNs(reader, reinterpret_cast<const xmlChar*>(name),
                                                 reinterpret_cast<const xmlChar*>(ns));
    if (value == nullptr)
        return std::nullopt;
    // Copied first, because libxml2 allocated the value and xmlFree releases it.
    std::string text = reinterpret_cast<const char*>(value);
    xmlFree(value);
    return text;
}

bool LOXmlIs(xmlTextReader* reader, const char* localName, const char* ns)
{
    const xmlChar* name = xmlTextReaderConstLocalName(reader);
    const xmlChar* uri = xmlTextReaderConstNamespaceUri(reader);
    // An element without a namespace has a null URI and never matches.
    return name != nullptr && uri != nullptr && std::strcmp(reinterpret_cast<const char*>(name), localName) == 0 &&
           std::strcmp(reinterpret_cast<const char*>(uri), ns) == 0;
}

void LOXmlReadRegularFile(const std::string& path, const std::function<void(const LOXmlSource&)>& read)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return;
    struct stat st;
    // The check is on the open descriptor, so the file tested is the file read. The source works
    // only during this call.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        read(
            [fd](char* buffer, int size)
            {
                ssize_t n;
                do
                    n = ::read(fd, buffer, static_cast<std::size_t>(size));
                while (n < 0 && errno == EINTR);
                return static_cast<int>(n);
            });
    ::close(fd);
}
