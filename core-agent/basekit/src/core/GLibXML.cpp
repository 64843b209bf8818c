#include "GLibXML.h"
#include "GLibXMLSerializable.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GLogger.h"

// Definitions for the class constants, which tests and callers may bind
// to references.
const TUInt32 GLibXML::kParseFailed;
const TUInt32 GLibXML::kMaxInputBytes;
const TUInt32 GLibXMLDoc::kNullObject;
const TUInt32 GLibXMLNode::kNullObject;
const TUInt32 GLibXMLNode::kWrongNodeType;
const TUInt32 GLibXMLNode::kUnexpectedNodes;
const int GLibXMLNode::kNodeType_ELEMENT;
const int GLibXMLNode::kNodeType_ATTRIBUTE;
const int GLibXMLNode::kNodeType_TEXT;
const int GLibXMLNode::kNodeType_CDATA_SECTION;
const int GLibXMLNode::kNodeType_COMMENT;
const int GLibXMLNode::kNodeType_DOCUMENT;
const TUInt32 GLibXMLSerializable::kWrongNodeType;
const TUInt32 GLibXMLSerializable::kWrongElementName;
const TUInt32 GLibXMLSerializable::kInvalidTextContent;
const TUInt32 GLibXMLSerializable::kInvalidAttribute;
const TUInt32 GLibXMLSerializable::kInvalidChildElement;
const TUInt32 GLibXMLSerializable::kInvalidCDATASection;
const TUInt32 GLibXMLSerializable::kInvalidChildNode;
const TUInt32 GLibXMLSerializable::kMissingRequiredAttribute;
const TUInt32 GLibXMLSerializable::kMissingRequiredChildElement;
const TUInt32 GLibXMLSerializable::kInvalidAttributeContent;
const TUInt32 GLibXMLSerializable::kRequiredTextIsBlank;

namespace
{
const char* const kLogId = "LibXML";

// libxml2 is built thread-safe: once its globals are set up, parses on
// different threads share nothing, so none waits for another's (a large or
// slow document holds only its own reader).
void InitParserOnce()
{
    static std::once_flag sInitialised;
    std::call_once(sInitialised, [] { xmlInitParser(); });
}

std::string TrimmedMessage(const char* message)
{
    std::string text = message != nullptr ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// A document gets libxml2's messages written for its first few faults: one
// of many faulty items (undeclared entities by the hundred thousand) would
// otherwise push the whole of the user's log out. The rest are counted.
constexpr size_t kMessagesWrittenPerParse = 5;
thread_local size_t tMessagesThisParse = 0;

// Whether the parse's next message is written.
bool WritesNextMessage()
{
    return ++tMessagesThisParse <= kMessagesWrittenPerParse;
}

// context: null, or the text that keeps the parse's first error.
void OnStructuredError(void* context, xmlErrorPtr error)
{
    if (error == nullptr)
        return;
    const GLogger::LoggingLevel level =
        error->level == XML_ERR_WARNING ? GLogger::kLoggingLevel_Warning : GLogger::kLoggingLevel_Error;
    const std::string message = TrimmedMessage(error->message);
    if (WritesNextMessage())
        GLogger::GetSharedInstance().Log(kLogId, level, "libxml2 line %d: %s", error->line, message.c_str());
    auto* first = static_cast<std::string*>(context);
    if (first != nullptr && first->empty() && error->level != XML_ERR_WARNING)
        *first = "line " + std::to_string(error->line) + ": " + message;
}

void OnGenericError(void* /*context*/, const char* format, ...) __attribute__((format(printf, 2, 3)));
void OnGenericError(void* /*context*/, const char* format, ...)
{
    if (!WritesNextMessage())
        return;
    char buffer[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof(buffer), format, arguments);
    va_end(arguments);
    GLogger::GetSharedInstance().Log(kLogId, GLogger::kLoggingLevel_Error, "libxml2: %s",
                                     TrimmedMessage(buffer).c_str());
}

// Points libxml2's diagnostics of this thread at the logger for one parse and
// puts back whatever was installed before.
class ScopedErrorRouting
{
public:
    explicit ScopedErrorRouting(std::string* firstError = nullptr)
        : mOldStructured(xmlStructuredError), mOldStructuredContext(xmlStructuredErrorContext),
          mOldGeneric(xmlGenericError), mOldGenericContext(xmlGenericErrorContext)
    {
        xmlSetStructuredErrorFunc(firstError, &OnStructuredError);
        xmlSetGenericErrorFunc(nullptr, &OnGenericError);
        tMessagesThisParse = 0;
    }
    ~ScopedErrorRouting()
    {
        xmlSetStructuredErrorFunc(mOldStructuredContext, mOldStructured);
        xmlSetGenericErrorFunc(mOldGenericContext, mOldGeneric);
        if (tMessagesThisParse > kMessagesWrittenPerParse)
            GLogger::GetSharedInstance().LogError(kLogId, "libxml2: %zu more messages of the same document not written",
                                                  tMessagesThisParse - kMessagesWrittenPerParse);
    }
    ScopedErrorRouting(const ScopedErrorRouting&) = delete;
    ScopedErrorRouting& operator=(const ScopedErrorRouting&) = delete;

private:
    xmlStructuredErrorFunc mOldStructured;
    void* mOldStructuredContext;
    xmlGenericErrorFunc mOldGeneric;
    void* mOldGenericContext;
};

// No network, no external DTD, no entity substitution (entity references
// stay nodes, which the readers refuse); blank text nodes are kept. Short
// texts are stored inside their nodes, which saves allocations and is safe
// because nothing modifies a parsed tree.
const int kParseOptions = XML_PARSE_NONET | XML_PARSE_COMPACT;

std::string ToString(const xmlChar* text)
{
    return text != nullptr ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}
} // namespace

// ---- GLibXML ----

// ParseFile reads through GFile and so lives with the files layer (GLibXMLFile.cpp).

TUInt32 GLibXML::ParseString(const std::string& text, GLibXMLDoc& outDoc)
{
    std::string problem;
    return ParseString(text, outDoc, problem);
}

TUInt32 GLibXML::ParseString(const std::string& text, GLibXMLDoc& outDoc, std::string& problem)
{
    problem.clear();
    if (text.size() > kMaxInputBytes)
    {
        problem = "the text is larger than " + std::to_string(kMaxInputBytes) + " bytes";
        CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, kParseFailed);
    }
    return ParseBuffer(text.data(), static_cast<unsigned int>(text.size()), outDoc, problem);
}

TUInt32 GLibXML::ParseXMLBuffer(const char* buffer, unsigned int length, GLibXMLDoc& outDoc)
{
    std::string problem;
    return ParseBuffer(buffer, length, outDoc, problem);
}

TUInt32 GLibXML::ParseBuffer(const char* buffer, unsigned int length, GLibXMLDoc& outDoc, std::string& problem)
{
    if (length > kMaxInputBytes)
    {
        problem = "the text is larger than " + std::to_string(kMaxInputBytes) + " bytes";
        CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, kParseFailed);
    }

    InitParserOnce();
    xmlDocPtr pDoc = nullptr;
    {
        ScopedErrorRouting routing(&problem);
        if (buffer != nullptr && length > 0)
            pDoc = xmlReadMemory(buffer, static_cast<int>(length), nullptr, nullptr, kParseOptions);
    }
    if (pDoc == nullptr && problem.empty())
        problem = length == 0 ? "there is no text to read" : "libxml2 made no document of it";
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, pDoc, kParseFailed);

    outDoc.SetDocPtr(pDoc, true);
    return CoreErrorCodes::kSuccess;
}

void GLibXML::CleanupParser()
{
    xmlCleanupParser();
}

// ---- GLibXMLDoc ----

GLibXMLDoc::GLibXMLDoc() : mDoc(nullptr)
{
}

GLibXMLDoc::GLibXMLDoc(void* document) : mDoc(document)
{
}

GLibXMLDoc::~GLibXMLDoc()
{
    if (mDoc != nullptr)
        xmlFreeDoc(static_cast<xmlDocPtr>(mDoc));
}

void GLibXMLDoc::SetDocPtr(void* document, bool freeOld)
{
    if (freeOld && mDoc != nullptr && mDoc != document)
        xmlFreeDoc(static_cast<xmlDocPtr>(mDoc));
    mDoc = document;
}

TUInt32 GLibXMLDoc::GetRootElement(GLibXMLNode& outNode) const
{
    xmlNodePtr root = mDoc != nullptr ? xmlDocGetRootElement(static_cast<xmlDocPtr>(mDoc)) : nullptr;
    outNode = GLibXMLNode(root);
    return root != nullptr ? CoreErrorCodes::kSuccess : kNullObject;
}

// ---- GLibXMLNode ----

GLibXMLNode::GLibXMLNode() : mNode(nullptr)
{
}

GLibXMLNode::GLibXMLNode(_xmlNode* node) : mNode(node)
{
}

int GLibXMLNode::GetNodeType() const
{
    return mNode != nullptr ? static_cast<int>(mNode->type) : 0;
}

bool GLibXMLNode::IsNodeText() const
{
    return mNode != nullptr && xmlNodeIsText(mNode) != 0;
}

bool GLibXMLNode::IsNodeBlank() const
{
    return mNode != nullptr && xmlIsBlankNode(mNode) != 0;
}

TUInt32 GLibXMLNode::GetName(std::string& outName) const
{
    if (mNode == nullptr)
        return kNullObject;
    // The document node's name field is not a name (libxml2 may keep a URL
    // or nothing there).
    if (mNode->type == XML_DOCUMENT_NODE || mNode->type == XML_HTML_DOCUMENT_NODE)
        outName.clear();
    else
        outName = ToString(mNode->name);
    return CoreErrorCodes::kSuccess;
}

bool GLibXMLNode::VerifyName(const std::string& name) const
{
    if (mNode == nullptr || mNode->type == XML_DOCUMENT_NODE || mNode->type == XML_HTML_DOCUMENT_NODE)
        return mNode != nullptr && name.empty();
    const char* own = reinterpret_cast<const char*>(mNode->name);
    return own != nullptr ? name == own : name.empty();
}

namespace
{
// The whole text of an attribute: the parser has put character references
// and the five predefined entities into its text nodes; a reference to any
// other entity stays a node of its own, which the readers do not expand, so
// such an attribute is refused (false) rather than cut at the reference.
bool AttributeText(xmlAttrPtr attribute, std::string& outText)
{
    std::string text;
    for (xmlNodePtr child = attribute->children; child != nullptr; child = child->next)
    {
        if (child->type != XML_TEXT_NODE)
            return false;
        text += ToString(child->content);
    }
    outText.swap(text);
    return true;
}
} // namespace

TUInt32 GLibXMLNode::GetAttributeValue(const std::string& name, std::string& outValue) const
{
    if (mNode == nullptr)
        return kNullObject;
    outValue.clear();
    if (mNode->type != XML_ELEMENT_NODE)
        return CoreErrorCodes::kSuccess;
    for (xmlAttrPtr attribute = mNode->properties; attribute != nullptr; attribute = attribute->next)
    {
        if (attribute->name != nullptr && name == reinterpret_cast<const char*>(attribute->name))
        {
            CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, AttributeText(attribute, outValue), kUnexpectedNodes);
            break;
        }
    }
    return CoreErrorCodes::kSuccess;
}

TUInt32 GLibXMLNode::GetAttributeMap(std::map<std::string, std::string>& outAttributes) const
{
    if (mNode == nullptr)
        return kNullObject;
    outAttributes.clear();
    if (mNode->type != XML_ELEMENT_NODE)
        return CoreErrorCodes::kSuccess;
    std::map<std::string, std::string> attributes;
    for (xmlAttrPtr attribute = mNode->properties; attribute != nullptr; attribute = attribute->next)
    {
        std::string text;
        CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, AttributeText(attribute, text), kUnexpectedNodes);
        attributes[ToString(attribute->name)] = text;
    }
    outAttributes.swap(attributes);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GLibXMLNode::GetContent(std::string& outContent) const
{
    if (mNode == nullptr)
        return kNullObject;
    outContent.clear();
    switch (mNode->type)
    {
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
        if (mNode->content != nullptr)
            outContent.assign(reinterpret_cast<const char*>(mNode->content));
        break;
    default:
        break;
    }
    return CoreErrorCodes::kSuccess;
}

namespace
{
// The parent of the root element is the document, which libxml2 types as a
// document rather than a node; both share the node's leading fields.
xmlNodePtr ParentOf(xmlNodePtr node)
{
    return node->parent;
}
} // namespace

TUInt32 GLibXMLNode::GetNextSibling(GLibXMLNode& outNode) const
{
    outNode.mNode = mNode != nullptr ? mNode->next : nullptr;
    return outNode.mNode != nullptr ? CoreErrorCodes::kSuccess : kNullObject;
}

TUInt32 GLibXMLNode::GetPreviousSibling(GLibXMLNode& outNode) const
{
    outNode.mNode = mNode != nullptr ? mNode->prev : nullptr;
    return outNode.mNode != nullptr ? CoreErrorCodes::kSuccess : kNullObject;
}

TUInt32 GLibXMLNode::GetFirstChild(GLibXMLNode& outNode) const
{
    outNode.mNode = mNode != nullptr ? mNode->children : nullptr;
    return outNode.mNode != nullptr ? CoreErrorCodes::kSuccess : kNullObject;
}

TUInt32 GLibXMLNode::GetParent(GLibXMLNode& outNode) const
{
    outNode.mNode = mNode != nullptr ? ParentOf(mNode) : nullptr;
    return outNode.mNode != nullptr ? CoreErrorCodes::kSuccess : kNullObject;
}

TUInt32 GLibXMLNode::GetSoleChildTextNode(GLibXMLNode& outNode) const
{
    xmlNodePtr child = mNode != nullptr ? mNode->children : nullptr;
    outNode.mNode = nullptr;
    if (child == nullptr)
        return kNullObject;
    if (xmlNodeIsText(child) == 0)
        return kWrongNodeType;
    if (child->next != nullptr)
        return kUnexpectedNodes;
    outNode.mNode = child;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GLibXMLNode::ToNextSibling()
{
    if (mNode == nullptr || mNode->next == nullptr)
        return kNullObject;
    mNode = mNode->next;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GLibXMLNode::ToPreviousSibling()
{
    if (mNode == nullptr || mNode->prev == nullptr)
        return kNullObject;
    mNode = mNode->prev;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GLibXMLNode::ToFirstChild()
{
    if (mNode == nullptr || mNode->children == nullptr)
        return kNullObject;
    mNode = mNode->children;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GLibXMLNode::ToParent()
{
    if (mNode == nullptr || ParentOf(mNode) == nullptr)
        return kNullObject;
    mNode = ParentOf(mNode);
    return CoreErrorCodes::kSuccess;
}
