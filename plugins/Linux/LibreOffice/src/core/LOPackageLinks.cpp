#include "LOPackageLinks.h"

#include <fcntl.h>
#include <libxml/xmlreader.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>

#include "PluginTraceLog.h"

namespace
{
const char kDrawNamespace[] = "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0";
const char kXlinkNamespace[] = "http://www.w3.org/1999/xlink";

struct SStream
{
    const LOPackageLinks::Source* source;
    std::int64_t left;
};

int ReadSome(void* context, char* buffer, int size)
{
    auto* stream = static_cast<SStream*>(context);
    if (stream->left <= 0)
        return 0;
    const int n = (*stream->source)(buffer, static_cast<int>(std::min<std::int64_t>(size, stream->left)));
    if (n < 0)
        return -1;
    stream->left -= n;
    return n;
}

int CloseNothing(void*)
{
    return 0;
}

struct SReaderDeleter
{
    void operator()(xmlTextReader* reader) const { xmlFreeTextReader(reader); }
};

// The attribute's value, or empty.
std::string Attribute(xmlTextReader* reader, const char* name, const char* ns)
{
    xmlChar* value = xmlTextReaderGetAttributeNs(reader, reinterpret_cast<const xmlChar*>(name),
                                                 reinterpret_cast<const xmlChar*>(ns));
    std::string text = value != nullptr ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

bool Is(xmlTextReader* reader, const char* localName, const char* ns)
{
    const xmlChar* name = xmlTextReaderConstLocalName(reader);
    const xmlChar* uri = xmlTextReaderConstNamespaceUri(reader);
    return name != nullptr && uri != nullptr && std::strcmp(reinterpret_cast<const char*>(name), localName) == 0 &&
           std::strcmp(reinterpret_cast<const char*>(uri), ns) == 0;
}
}  // namespace

bool LOPackageLinks::IsInsidePackage(const std::string& href)
{
    if (href.empty() || href[0] == '/' || href[0] == '#' || href.rfind("../", 0) == 0 || href == "..")
        return false;
    // A scheme: a letter, then letters, digits, "+", "-" or ".", then ":".
    const std::size_t colon = href.find(':');
    if (colon != std::string::npos && colon > 0 && std::isalpha(static_cast<unsigned char>(href[0])) &&
        std::all_of(href.begin(), href.begin() + static_cast<std::ptrdiff_t>(colon),
                    [](char c)
                    { return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'; }))
        return false;
    return true;
}

void LOPackageLinks::Read(const Source& source, bool package)
{
    if (mLinks.size() >= kMaxLinks)
        return;
    SStream stream{&source, kMaxXmlBytes};
    std::unique_ptr<xmlTextReader, SReaderDeleter> reader(
        xmlReaderForIO(ReadSome, CloseNothing, &stream, nullptr, nullptr,
                       XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA));
    if (!reader)
        return;
    // The frames open around the reader's position: their depth and name.
    std::vector<std::pair<int, std::string>> frames;
    int result = 0;
    while (mLinks.size() < kMaxLinks && (result = xmlTextReaderRead(reader.get())) == 1)
    {
        if (xmlTextReaderNodeType(reader.get()) != XML_READER_TYPE_ELEMENT)
            continue;
        const int depth = xmlTextReaderDepth(reader.get());
        while (!frames.empty() && frames.back().first >= depth)
            frames.pop_back();
        if (Is(reader.get(), "frame", kDrawNamespace))
        {
            if (!xmlTextReaderIsEmptyElement(reader.get()))
                frames.emplace_back(depth, Attribute(reader.get(), "name", kDrawNamespace));
            continue;
        }
        if (!Is(reader.get(), "image", kDrawNamespace))
            continue;
        std::string href = Attribute(reader.get(), "href", kXlinkNamespace);
        if (href.empty() || href[0] == '#' || (package && IsInsidePackage(href)))
            continue;
        mLinks.push_back({frames.empty() ? std::string() : frames.back().second, std::move(href)});
    }
    if (result < 0)
        OutputIndentedAndFormattedString(0, "The document's XML ends in a fault; %d links read before it",
                                         static_cast<int>(mLinks.size()));
    if (mLinks.size() >= kMaxLinks)
        OutputIndentedAndFormattedString(0, "The document's links past the first %d are left",
                                         static_cast<int>(kMaxLinks));
}

void LOPackageLinks::ReadFlatFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
    {
        const Source source = [fd](char* buffer, int size)
        {
            ssize_t n;
            do
                n = ::read(fd, buffer, static_cast<std::size_t>(size));
            while (n < 0 && errno == EINTR);
            return static_cast<int>(n);
        };
        Read(source, false);
    }
    ::close(fd);
}
