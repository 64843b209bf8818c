#pragma once

// Reading XML: a thin layer over libxml2.
//
// GLibXML parses a file, a string or a memory buffer into a GLibXMLDoc,
// which owns the parsed tree. GLibXMLNode is a non-owning cursor into that
// tree; readers take it by value and walk elements, names, attributes and
// text with it. Nothing is written through this layer: writers stream XML
// text themselves.
//
// Untrusted input: every parse runs with network access off, loads no
// external DTD, does not substitute entities and refuses input larger than
// kMaxInputBytes. libxml2's own diagnostics go to the logger under "LibXML"
// (never to stderr). A failed parse never empties or damages the document a
// wrapper already holds.
//
// Threads: parses run side by side and take no lock; libxml2's diagnostics
// are routed per thread. Walking a parsed tree takes no lock; a document and
// the cursors into it are used by one thread at a time.

#include <map>
#include <string>

#include <boost/noncopyable.hpp>

#include "GErrorCodeTable.h"
#include "GTypes.h"

class GFileSystemSpec;
class GLibXMLDoc;
class GLibXMLNode;
struct _xmlNode;

class GLibXML : private boost::noncopyable
{
public:
    static const TUInt32 kParseFailed = FM_REGISTERED_ERROR_CODE(GLibXML, kParseFailed);

    // Larger input is refused before libxml2 sees it; matches the largest
    // IPC frame a receiver accepts, far above any message or stored file.
    static const TUInt32 kMaxInputBytes = 256u * 1024u * 1024u;

    // Reads the file whole and parses it as ParseString does. Returns the
    // code of the first step that fails (open, read, parse), unchanged;
    // outDoc is left as it was on failure.
    static TUInt32 ParseFile(const GFileSystemSpec& inFileSpec, GLibXMLDoc& outDoc);

    // Parses all bytes of the string. On success outDoc holds the new
    // document (a document held before is freed, cursors into it become
    // invalid). On failure returns kParseFailed and outDoc keeps what it
    // held.
    static TUInt32 ParseString(const std::string& text, GLibXMLDoc& outDoc);
    // The same; on failure problem says why in words: libxml2's first error
    // with its line ("line 1: Couldn't find end of Start Tag oops"), or why
    // the text was refused before it was parsed.
    static TUInt32 ParseString(const std::string& text, GLibXMLDoc& outDoc, std::string& problem);

    // As ParseString, for length bytes at buffer; no terminating NUL needed.
    static TUInt32 ParseXMLBuffer(const char* buffer, unsigned int length, GLibXMLDoc& outDoc);

    // Releases libxml2's global parser state; for the end of the process,
    // once no other thread parses.
    static void CleanupParser();

private:
    GLibXML() = delete;
    // The parse itself; problem as the ParseString that says it.
    static TUInt32 ParseBuffer(const char* buffer, unsigned int length, GLibXMLDoc& outDoc, std::string& problem);
};

// Owns one libxml2 document (or none).
class GLibXMLDoc : private boost::noncopyable
{
public:
    static const TUInt32 kNullObject = FM_REGISTERED_ERROR_CODE(GLibXMLDoc, kNullObject);

    GLibXMLDoc();
    // Adopts document (an xmlDocPtr, or null).
    explicit GLibXMLDoc(void* document);
    virtual ~GLibXMLDoc();

    // Replaces the held document by document, which is owned from now on.
    // With freeOld true a document held before is freed; with false it is
    // let go unfreed (its other holder answers for it).
    void SetDocPtr(void* document, bool freeOld);

    // Sets outNode to the root element and returns 0; an empty wrapper or a
    // document without root element gives an empty cursor and kNullObject.
    TUInt32 GetRootElement(GLibXMLNode& outNode) const;

private:
    void* mDoc;
};

// A cursor on one node of a parsed document; copied by value, owns nothing.
// Valid only while the GLibXMLDoc it points into exists and still holds that
// document. Operations on an empty cursor, or asking for a node that does
// not exist, return kNullObject (GetNodeType: 0; the bool queries: false).
class GLibXMLNode
{
public:
    static const TUInt32 kNullObject = FM_REGISTERED_ERROR_CODE(GLibXMLNode, kNullObject);
    static const TUInt32 kWrongNodeType = FM_REGISTERED_ERROR_CODE(GLibXMLNode, kWrongNodeType);
    static const TUInt32 kUnexpectedNodes = FM_REGISTERED_ERROR_CODE(GLibXMLNode, kUnexpectedNodes);

    // libxml2's node type numbers, returned unchanged by GetNodeType.
    static const int kNodeType_ELEMENT = 1;
    static const int kNodeType_ATTRIBUTE = 2;
    static const int kNodeType_TEXT = 3;
    static const int kNodeType_CDATA_SECTION = 4;
    static const int kNodeType_COMMENT = 8;
    static const int kNodeType_DOCUMENT = 9;

    GLibXMLNode();

    int GetNodeType() const;
    // A text node (type 3 only; CDATA is not text).
    bool IsNodeText() const;
    // A text or CDATA node whose content is absent or only space, tab, LF, CR.
    bool IsNodeBlank() const;

    // The local name as libxml2 keeps it ("text" for text nodes, "comment"
    // for comments, "" for the document node). Output untouched on failure.
    TUInt32 GetName(std::string& outName) const;
    // GetName succeeds and equals name byte for byte.
    bool VerifyName(const std::string& name) const;

    // The whole value of the first attribute of that name (case-sensitive),
    // character references and the predefined entities replaced; a missing
    // or empty attribute gives "" and 0. A value that refers to any other
    // entity (the parser expands none) gives kUnexpectedNodes and "".
    TUInt32 GetAttributeValue(const std::string& name, std::string& outValue) const;
    // Every attribute, name to value (empty when it has no value text);
    // kUnexpectedNodes, with the map emptied, as above.
    TUInt32 GetAttributeMap(std::map<std::string, std::string>& outAttributes) const;
    // The node's own content: text, CDATA, comment and processing
    // instruction nodes have one, elements and the document node yield "".
    TUInt32 GetContent(std::string& outContent) const;

    // The Get moves set outNode (empty when there is no such node).
    TUInt32 GetNextSibling(GLibXMLNode& outNode) const;
    TUInt32 GetPreviousSibling(GLibXMLNode& outNode) const;
    TUInt32 GetFirstChild(GLibXMLNode& outNode) const;
    TUInt32 GetParent(GLibXMLNode& outNode) const;

    // outNode becomes the element's only child when that is a text node.
    // No child: kNullObject; first child not text: kWrongNodeType; text with
    // siblings: kUnexpectedNodes; outNode is empty in all three cases.
    TUInt32 GetSoleChildTextNode(GLibXMLNode& outNode) const;

    // The To moves move this cursor; when there is no such node they return
    // kNullObject and the cursor stays where it was.
    TUInt32 ToNextSibling();
    TUInt32 ToPreviousSibling();
    TUInt32 ToFirstChild();
    TUInt32 ToParent();

private:
    friend class GLibXMLDoc;
    explicit GLibXMLNode(_xmlNode* node);

    _xmlNode* mNode;
};
