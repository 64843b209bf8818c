/*
 * Copies one element of an SVG, with its content, out of a streaming libxml2 read into XML text
 * that stands alone. Copy moves the reader node by node and hands what it meets to SPacketWriter,
 * which rebuilds the markup in a memory buffer. A failure in the writer is kept in one flag that
 * turns its later calls into no-ops, so the read still runs on to the element's end and only the
 * packet is given up.
 */
#include "GimpSvgXmpPacket.h"

#include <libxml/xmlwriter.h>

#include <cstring>
#include <memory>

#include "GimpXmlAttribute.h"
#include "GlyphsealXMP.h"

namespace
{
const char* const kXmpMetaNamespace = "adobe:ns:meta/";

// libxml2 keeps prefix and local name apart, so they are joined again here: prefix "x" and name
// "xmpmeta" give "x:xmpmeta". The prefix only means something in the copy because Start also
// writes its declaration.
std::string QualifiedName(const xmlNs* ns, const xmlChar* name)
{
    const std::string local = reinterpret_cast<const char*>(name);
    if (ns == nullptr || ns->prefix == nullptr)
        return local;
    return std::string(reinterpret_cast<const char*>(ns->prefix)) + ":" + local;
}

struct SBufferDeleter
{
    void operator()(xmlBuffer* buffer) const { xmlBufferFree(buffer); }
};
struct SWriterDeleter
{
    void operator()(xmlTextWriter* writer) const { xmlFreeTextWriter(writer); }
};

// The packet's text as libxml2's writer makes it, given up (Failed) once it
// would pass kMaxXMPPacketBytes or meets what is not copied.
class SPacketWriter
{
public:
    SPacketWriter()
        : mBuffer(xmlBufferCreate()), mWriter(mBuffer ? xmlNewTextWriterMemory(mBuffer.get(), 0) : nullptr)
    {
        // Covers a buffer that could not be made as well, as the writer is then null too. The
        // other methods test the flag before they use either pointer.
        mFailed = mWriter == nullptr;
    }

    bool Failed() const { return mFailed; }

    // An element's start tag; the root declares every namespace in scope,
    // as the packet stands alone.
    void Start(const xmlNode* node, bool root)
    {
        if (mFailed || !Wrote(xmlTextWriterStartElement(mWriter.get(), Name(QualifiedName(node->ns, node->name)))))
            return;
        if (root)
        {
            // The list takes in declarations on the elements around this one, which the copy would
            // otherwise lose. Only the array is ours to free; the namespaces in it belong to the
            // document.
            xmlNsPtr* scope = xmlGetNsList(node->doc, node);
            for (xmlNsPtr* ns = scope; ns != nullptr && *ns != nullptr; ++ns)
                Declare(*ns);
            xmlFree(scope);
        }
        else
            for (const xmlNs* ns = node->nsDef; ns != nullptr; ns = ns->next)
                Declare(ns);
        std::string value;
        for (const xmlAttr* attribute = node->properties; attribute != nullptr && !mFailed;
             attribute = attribute->next)
        {
            // One attribute that cannot be had or does not fit fails the whole packet, so it never
            // comes out with an attribute missing. The size tested is the unescaped one; Wrote
            // tests again once escaping has lengthened it ("&" becomes "&amp;").
            if (!GimpXmlAttribute::Text(attribute, kMaxXMPPacketBytes, value) || !Fits(value.size()))
                return Fail();
            (void)Wrote(xmlTextWriterWriteAttribute(mWriter.get(), Name(QualifiedName(attribute->ns, attribute->name)),
                                                    Name(value)));
        }
    }

    void End()
    {
        if (!mFailed)
            (void)Wrote(xmlTextWriterEndElement(mWriter.get()));
    }

    void Text(const xmlChar* text)
    {
        if (mFailed || text == nullptr)
            return;
        if (!Fits(std::strlen(reinterpret_cast<const char*>(text))))
            return Fail();
        (void)Wrote(xmlTextWriterWriteString(mWriter.get(), text));
    }

    void Fail() { mFailed = true; }

    // The text written; empty once failed.
    std::string Take()
    {
        // The flush must come before the buffer is read, or the bytes the writer still holds would
        // be cut off the end.
        if (mFailed || xmlTextWriterFlush(mWriter.get()) < 0 || !Fits(0))
            return std::string();
        return std::string(reinterpret_cast<const char*>(xmlBufferContent(mBuffer.get())),
                           static_cast<std::size_t>(xmlBufferLength(mBuffer.get())));
    }

private:
    static const xmlChar* Name(const std::string& text) { return reinterpret_cast<const xmlChar*>(text.c_str()); }

    void Declare(const xmlNs* ns)
    {
        if (mFailed || ns->href == nullptr)
            return;
        const std::string name = ns->prefix == nullptr ? std::string("xmlns")
                                                       : "xmlns:" + std::string(reinterpret_cast<const char*>(ns->prefix));
        (void)Wrote(xmlTextWriterWriteAttribute(mWriter.get(), Name(name), ns->href));
    }

    // Whether bytes more still fit: what the writer has handed the buffer,
    // and what it may still hold of its own (it hands it on in kilobytes).
    bool Fits(std::size_t bytes) const
    {
        constexpr std::size_t kWriterHolds = 4096;
        const std::size_t written = static_cast<std::size_t>(xmlBufferLength(mBuffer.get()));
        // Each subtraction comes after the test that keeps it from wrapping below zero. Were the
        // limit 1000000 with 990000 written, 5904 bytes more would fit, leaving exactly 4096, and
        // 5905 would not.
        return written <= kMaxXMPPacketBytes && bytes <= kMaxXMPPacketBytes - written &&
               kWriterHolds <= kMaxXMPPacketBytes - written - bytes;
    }

    bool Wrote(int result)
    {
        if (result < 0 || !Fits(0))
            mFailed = true;
        return !mFailed;
    }

    // Declared first: the writer hands its last bytes on as it is freed.
    std::unique_ptr<xmlBuffer, SBufferDeleter> mBuffer;
    std::unique_ptr<xmlTextWriter, SWriterDeleter> mWriter;
    bool mFailed = false;
};
}  // namespace

namespace GimpSvgXmpPacket
{
// Goes by namespace and local name, so the prefix the file chose does not matter.
bool IsPacketElement(const xmlNode* node)
{
    return node != nullptr && node->type == XML_ELEMENT_NODE && node->ns != nullptr && node->ns->href != nullptr &&
           std::strcmp(reinterpret_cast<const char*>(node->ns->href), kXmpMetaNamespace) == 0 &&
           std::strcmp(reinterpret_cast<const char*>(node->name), "xmpmeta") == 0;
}

// The reader must stand on the element's start tag. On true it stands on the matching end tag, or
// still on an empty element, and packet is empty if the writer failed. False means there was no
// current node or the read stopped before the end tag.
bool Copy(xmlTextReader* reader, std::string& packet)
{
    packet.clear();
    SPacketWriter writer;
    const int depth = xmlTextReaderDepth(reader);
    const xmlNode* root = xmlTextReaderCurrentNode(reader);
    if (root == nullptr)
        return false;
    writer.Start(root, true);
    // The reader reports no end tag for an empty element such as "<a/>", so the loop would run
    // past it into what follows.
    if (!xmlTextReaderIsEmptyElement(reader))
    {
        int result = 0;
        while ((result = xmlTextReaderRead(reader)) == 1)
        {
            const int type = xmlTextReaderNodeType(reader);
            // An end tag has its start tag's depth: for a root at depth 2, those of its children
            // come at 3 or deeper, even one of the same name. The root's own is left to the End
            // after the loop, which serves an empty root too.
            if (type == XML_READER_TYPE_END_ELEMENT && xmlTextReaderDepth(reader) == depth)
                break;
            switch (type)
            {
                case XML_READER_TYPE_ELEMENT:
                    if (const xmlNode* node = xmlTextReaderCurrentNode(reader))
                        writer.Start(node, false);
                    else
                        writer.Fail();
                    if (xmlTextReaderIsEmptyElement(reader))
                        writer.End();
                    break;
                case XML_READER_TYPE_END_ELEMENT:
                    writer.End();
                    break;
                case XML_READER_TYPE_TEXT:
                case XML_READER_TYPE_CDATA:
                case XML_READER_TYPE_WHITESPACE:
                case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
                    // CDATA is written as escaped text, which parses back to the same characters.
                    writer.Text(xmlTextReaderConstValue(reader));
                    break;
                case XML_READER_TYPE_ENTITY_REFERENCE:
                    // The reference's text is not at hand, and leaving it out would change a value
                    // unnoticed.
                    writer.Fail();
                    break;
                default:
                    // Comments and instructions say nothing of the metadata.
                    break;
            }
        }
        if (result != 1)
            return false;
    }
    writer.End();
    packet = writer.Take();
    return true;
}
}  // namespace GimpSvgXmpPacket
