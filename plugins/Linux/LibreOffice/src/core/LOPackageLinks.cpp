#include "LOPackageLinks.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>

#include "LOXmlStream.h"
#include "PluginTraceLog.h"

namespace
{
const char kDrawNamespace[] = "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0";
const char kXlinkNamespace[] = "http://www.w3.org/1999/xlink";

// The attribute's value, or empty.
std::string Attribute(xmlTextReader* reader, const char* name, const char* ns)
{
    return LOXmlAttribute(reader, name, ns).value_or(std::string());
}
// The elements of which a frame's first tells what it is: a text box, an
// image, an object or a plug-in (titles, descriptions and contours tell nothing).
bool IsFrameContent(xmlTextReader* reader)
{
    for (const char* name : {"text-box", "image", "object", "object-ole", "applet", "plugin", "floating-frame"})
        if (LOXmlIs(reader, name, kDrawNamespace))
            return true;
    return false;
}

// soffice's rank of a frame's image by its reference's ending, as its import
// picks among a frame's images: the first of the highest rank, or the last
// when none ranks (other endings, capitals included, rank 0).
int Rank(const std::string& href)
{
    static const char* const kRanked[] = {".bmp", ".gif", ".jpg", ".png", ".svm",
                                          ".wmf", ".emf", ".eps", ".pdf", ".svg"};
    for (size_t i = 0; i < std::size(kRanked); ++i)
    {
        const size_t length = std::strlen(kRanked[i]);
        if (href.size() >= length && href.compare(href.size() - length, length, kRanked[i]) == 0)
            return static_cast<int>(i) + 1;
    }
    return 0;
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
    LOXmlStream stream(source, kMaxXmlBytes);
    const LOXmlReader reader = stream.OpenReader();
    if (!reader)
        return;
    // The frames and groups open around the reader's position: their depths,
    // and a frame's index in mFrames (-1 past the cap), whether its first
    // content element was met, the rank of the image soffice shows so far
    // (-1 before its first image) and that image's link (-1 when embedded).
    struct SOpenFrame
    {
        int depth;
        int index;
        bool decided;
        int shownRank = -1;
        int shownLink = -1;
    };
    std::vector<SOpenFrame> frames;
    std::vector<int> groups;
    int result = 0;
    while (mLinks.size() < kMaxLinks && (result = xmlTextReaderRead(reader.get())) == 1)
    {
        if (xmlTextReaderNodeType(reader.get()) != XML_READER_TYPE_ELEMENT)
            continue;
        const int depth = xmlTextReaderDepth(reader.get());
        while (!frames.empty() && frames.back().depth >= depth)
            frames.pop_back();
        while (!groups.empty() && groups.back() >= depth)
            groups.pop_back();
        const bool empty = xmlTextReaderIsEmptyElement(reader.get());
        if (LOXmlIs(reader.get(), "g", kDrawNamespace))
        {
            if (!empty)
                groups.push_back(depth);
            continue;
        }
        if (LOXmlIs(reader.get(), "frame", kDrawNamespace))
        {
            int index = -1;
            if (mFrames.size() < kMaxFrames)
            {
                index = static_cast<int>(mFrames.size());
                mFrames.push_back({Attribute(reader.get(), "name", kDrawNamespace), false, !groups.empty()});
            }
            else
                mFramesCut = true;
            if (!empty)
                frames.push_back({depth, index, false, -1, -1});
            continue;
        }
        // What a frame holds is told by its first content element.
        SOpenFrame* holder = !frames.empty() && frames.back().depth == depth - 1 ? &frames.back() : nullptr;
        const bool image = LOXmlIs(reader.get(), "image", kDrawNamespace);
        if (holder != nullptr && !holder->decided && IsFrameContent(reader.get()))
        {
            holder->decided = true;
            if (holder->index >= 0)
                mFrames[static_cast<size_t>(holder->index)].graphic = image;
        }
        if (!image)
            continue;
        std::string href = Attribute(reader.get(), "href", kXlinkNamespace);
        const bool linked = !(href.empty() || href[0] == '#' || (package && IsInsidePackage(href)));
        // Every image of a frame, embedded or linked, competes for the frame.
        bool shown = true;
        if (holder != nullptr)
        {
            const int rank = Rank(href);
            shown = rank > holder->shownRank || holder->shownRank == 0;
            if (shown)
            {
                if (holder->shownLink >= 0)
                    mLinks[static_cast<size_t>(holder->shownLink)].shown = false;
                holder->shownRank = rank;
                holder->shownLink = linked ? static_cast<int>(mLinks.size()) : -1;
            }
        }
        if (!linked)
            continue;
        const int frame = holder != nullptr ? holder->index : -1;
        mLinks.push_back(
            {frame >= 0 ? mFrames[static_cast<size_t>(frame)].name : std::string(), std::move(href), frame, shown});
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
    LOXmlReadRegularFile(path, [this](const LOXmlSource& source) { Read(source, false); });
}
