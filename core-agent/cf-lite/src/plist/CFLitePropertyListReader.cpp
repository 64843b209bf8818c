// Reading XML property lists from untrusted files: libxml2 parses with the
// network off and nothing loaded or expanded; a document that declares
// anything of its own is stopped as soon as the declaration is seen.
#include "CFLiteBase64.h"
#include "CoreFoundationLite.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>

#include <strings.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace {

struct ReadError {
    std::string text;
};

[[noreturn]] void Refuse(const xmlNode* node, const std::string& what)
{
    if (node != nullptr && node->line > 0)
        throw ReadError{"line " + std::to_string(node->line) + ": " + what};
    throw ReadError{what};
}

// One reference, released unless handed on.
class Owned {
public:
    explicit Owned(CFTypeRef value = nullptr) : mValue(value) {}
    Owned(Owned&& other) noexcept : mValue(std::exchange(other.mValue, nullptr)) {}
    Owned& operator=(Owned&&) = delete;
    ~Owned()
    {
        if (mValue)
            CFRelease(mValue);
    }
    CFTypeRef Get() const { return mValue; }
    CFTypeRef Release() { return std::exchange(mValue, nullptr); }

private:
    CFTypeRef mValue;
};

Owned Made(CFTypeRef value)
{
    if (value == nullptr)
        throw std::bad_alloc();
    return Owned(value);
}

bool IsName(const xmlNode* node, const char* name)
{
    return std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

bool IsBlank(const xmlChar* text)
{
    for (; text && *text; ++text)
        if (*text != ' ' && *text != '\t' && *text != '\n' && *text != '\r')
            return false;
    return true;
}

class Reader {
public:
    explicit Reader(CFOptionFlags mutability) : mMutability(mutability) {}
    Owned Read(const xmlNode* node, int depth);

    // The element children of a container; text other than blanks is refused.
    static std::vector<const xmlNode*> Elements(const xmlNode* parent);

private:
    static std::string Text(const xmlNode* element);
    Owned ReadString(const std::string& text) const;
    Owned ReadArray(const xmlNode* node, int depth);
    Owned ReadDictionary(const xmlNode* node, int depth);
    static Owned ReadInteger(const xmlNode* node);
    static Owned ReadReal(const xmlNode* node);
    static Owned ReadData(const xmlNode* node);

    const CFOptionFlags mMutability;
};

std::vector<const xmlNode*> Reader::Elements(const xmlNode* parent)
{
    std::vector<const xmlNode*> elements;
    for (const xmlNode* child = parent->children; child; child = child->next) {
        switch (child->type) {
        case XML_ELEMENT_NODE:
            elements.push_back(child);
            break;
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
            if (!IsBlank(child->content))
                Refuse(child, std::string("text inside <") + reinterpret_cast<const char*>(parent->name) + ">");
            break;
        case XML_ENTITY_REF_NODE:
            Refuse(child, "an entity reference");
        default: // comments and processing instructions
            break;
        }
    }
    return elements;
}

std::string Reader::Text(const xmlNode* element)
{
    std::string text;
    for (const xmlNode* child = element->children; child; child = child->next) {
        switch (child->type) {
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
            if (child->content)
                text += reinterpret_cast<const char*>(child->content);
            break;
        case XML_ENTITY_REF_NODE:
            Refuse(child, "an entity reference");
        case XML_ELEMENT_NODE:
            Refuse(child, std::string("an element inside <") + reinterpret_cast<const char*>(element->name) + ">");
        default:
            break;
        }
    }
    return text;
}

std::string Trimmed(const std::string& text)
{
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

Owned Reader::ReadString(const std::string& text) const
{
    // libxml2 hands out UTF-8 whatever the document's encoding.
    Owned string = Made(CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(text.data()),
                                                static_cast<CFIndex>(text.size()), kCFStringEncodingUTF8, false));
    if (mMutability != kCFPropertyListMutableContainersAndLeaves)
        return string;
    Owned copy = Made(CFStringCreateMutable(nullptr, 0));
    CFStringAppendCString(static_cast<CFMutableStringRef>(const_cast<void*>(copy.Get())), text.c_str(),
                          kCFStringEncodingUTF8);
    return copy;
}

Owned Reader::ReadInteger(const xmlNode* node)
{
    std::string text = Trimmed(Text(node));
    const char* start = text.c_str();
    if (text.empty() || !(std::isdigit(static_cast<unsigned char>(*start)) || *start == '-' || *start == '+'))
        Refuse(node, "<integer> without a number");
    char* end = nullptr;
    errno = 0;
    long long value = std::strtoll(start, &end, 10);
    if (*end != '\0' || end == start)
        Refuse(node, "<integer> without a number");
    if (errno == ERANGE)
        Refuse(node, "<integer> outside 64 bits");
    return Made(CFNumberCreate(nullptr, kCFNumberLongLongType, &value));
}

Owned Reader::ReadReal(const xmlNode* node)
{
    std::string text = Trimmed(Text(node));
    double value;
    if (strcasecmp(text.c_str(), "nan") == 0) {
        value = std::nan("");
    } else if (strcasecmp(text.c_str(), "+infinity") == 0 || strcasecmp(text.c_str(), "infinity") == 0 ||
               strcasecmp(text.c_str(), "inf") == 0) {
        value = HUGE_VAL;
    } else if (strcasecmp(text.c_str(), "-infinity") == 0 || strcasecmp(text.c_str(), "-inf") == 0) {
        value = -HUGE_VAL;
    } else {
        char* end = nullptr;
        value = std::strtod(text.c_str(), &end);
        if (text.empty() || *end != '\0')
            Refuse(node, "<real> without a number");
    }
    return Made(CFNumberCreate(nullptr, kCFNumberDoubleType, &value));
}

Owned Reader::ReadData(const xmlNode* node)
{
    std::string text = Text(node);
    std::vector<uint8_t> bytes;
    if (!CFLite::DecodeBase64(text.data(), text.size(), bytes))
        Refuse(node, "<data> that is not base64");
    return Made(CFDataCreate(nullptr, bytes.data(), static_cast<CFIndex>(bytes.size())));
}

Owned Reader::ReadArray(const xmlNode* node, int depth)
{
    std::vector<Owned> items;
    for (const xmlNode* child : Elements(node))
        items.push_back(Read(child, depth + 1));
    if (mMutability == kCFPropertyListImmutable) {
        std::vector<const void*> values;
        for (const Owned& item : items)
            values.push_back(item.Get());
        return Made(CFArrayCreate(nullptr, values.data(), static_cast<CFIndex>(values.size()),
                                  &kCFTypeArrayCallBacks));
    }
    Owned array = Made(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    for (const Owned& item : items)
        CFArrayAppendValue(static_cast<CFMutableArrayRef>(const_cast<void*>(array.Get())), item.Get());
    return array;
}

Owned Reader::ReadDictionary(const xmlNode* node, int depth)
{
    std::vector<const xmlNode*> children = Elements(node);
    if (children.size() % 2 != 0)
        Refuse(node, "a <key> without a value");
    std::vector<Owned> keys, values;
    for (size_t i = 0; i < children.size(); i += 2) {
        if (!IsName(children[i], "key"))
            Refuse(children[i], "a value without a <key>");
        // Keys stay immutable: changing one inside a dictionary would lose it.
        std::string text = Text(children[i]);
        keys.push_back(Made(CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(text.data()),
                                                    static_cast<CFIndex>(text.size()), kCFStringEncodingUTF8,
                                                    false)));
        values.push_back(Read(children[i + 1], depth + 1));
    }
    std::vector<const void*> k, v;
    for (size_t i = 0; i < keys.size(); ++i) {
        k.push_back(keys[i].Get());
        v.push_back(values[i].Get());
    }
    if (mMutability == kCFPropertyListImmutable)
        return Made(CFDictionaryCreate(nullptr, k.data(), v.data(), static_cast<CFIndex>(k.size()),
                                       &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    Owned dict = Made(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                &kCFTypeDictionaryValueCallBacks));
    for (size_t i = 0; i < k.size(); ++i)
        CFDictionarySetValue(static_cast<CFMutableDictionaryRef>(const_cast<void*>(dict.Get())), k[i], v[i]);
    return dict;
}

Owned Reader::Read(const xmlNode* node, int depth)
{
    if (depth >= kCFLitePropertyListMaxDepth)
        Refuse(node, "values nested deeper than " + std::to_string(kCFLitePropertyListMaxDepth));
    if (IsName(node, "string"))
        return ReadString(Text(node));
    if (IsName(node, "integer"))
        return ReadInteger(node);
    if (IsName(node, "real"))
        return ReadReal(node);
    if (IsName(node, "true") || IsName(node, "false")) {
        if (!Trimmed(Text(node)).empty())
            Refuse(node, "text inside a boolean");
        return Owned(IsName(node, "true") ? kCFBooleanTrue : kCFBooleanFalse);
    }
    if (IsName(node, "data"))
        return ReadData(node);
    if (IsName(node, "array"))
        return ReadArray(node, depth);
    if (IsName(node, "dict"))
        return ReadDictionary(node, depth);
    if (IsName(node, "date"))
        Refuse(node, "<date> is not supported");
    Refuse(node, std::string("unknown element <") + reinterpret_cast<const char*>(node->name) + ">");
}

// ---------------------------------------------------------------------------
// The parse

struct ParseState {
    bool declares = false; // an entity, element, attribute or notation declared
};

void StopOnDeclaration(xmlParserCtxtPtr ctxt)
{
    static_cast<ParseState*>(ctxt->_private)->declares = true;
    xmlStopParser(ctxt);
}

void OnEntityDecl(void* ctx, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*)
{
    StopOnDeclaration(static_cast<xmlParserCtxtPtr>(ctx));
}
void OnElementDecl(void* ctx, const xmlChar*, int, xmlElementContentPtr)
{
    StopOnDeclaration(static_cast<xmlParserCtxtPtr>(ctx));
}
void OnAttributeDecl(void* ctx, const xmlChar*, const xmlChar*, int, int, const xmlChar*, xmlEnumerationPtr tree)
{
    xmlFreeEnumeration(tree); // the handler owns it
    StopOnDeclaration(static_cast<xmlParserCtxtPtr>(ctx));
}
void OnNotationDecl(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*)
{
    StopOnDeclaration(static_cast<xmlParserCtxtPtr>(ctx));
}
void OnUnparsedEntityDecl(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*, const xmlChar*)
{
    StopOnDeclaration(static_cast<xmlParserCtxtPtr>(ctx));
}
// Nothing outside the document is ever opened.
xmlParserInputPtr OnResolveEntity(void*, const xmlChar*, const xmlChar*)
{
    return nullptr;
}

struct ContextDeleter {
    void operator()(xmlParserCtxtPtr ctxt) const
    {
        if (ctxt->myDoc)
            xmlFreeDoc(ctxt->myDoc);
        ctxt->myDoc = nullptr;
        xmlFreeParserCtxt(ctxt);
    }
};

struct DocumentDeleter {
    void operator()(xmlDocPtr doc) const { xmlFreeDoc(doc); }
};

std::unique_ptr<xmlDoc, DocumentDeleter> Parse(const char* bytes, int length)
{
    static std::once_flag initialised;
    std::call_once(initialised, [] { xmlInitParser(); });

    std::unique_ptr<xmlParserCtxt, ContextDeleter> ctxt(xmlCreateMemoryParserCtxt(bytes, length));
    if (!ctxt)
        throw std::bad_alloc();
    // No XML_PARSE_NOENT, DTDLOAD, DTDATTR or DTDVALID: nothing is expanded or fetched.
    xmlCtxtUseOptions(ctxt.get(), XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    ParseState state;
    ctxt->_private = &state;
    xmlSAXHandlerPtr sax = ctxt->sax;
    sax->entityDecl = OnEntityDecl;
    sax->elementDecl = OnElementDecl;
    sax->attributeDecl = OnAttributeDecl;
    sax->notationDecl = OnNotationDecl;
    sax->unparsedEntityDecl = OnUnparsedEntityDecl;
    sax->resolveEntity = OnResolveEntity;
    sax->externalSubset = nullptr;
    ctxt->loadsubset = 0;

    xmlParseDocument(ctxt.get());
    // A parameter-entity reference in an internal subset declares nothing
    // libxml2 reports, but it is a DTD of the document's own all the same.
    if (state.declares || ctxt->hasPErefs)
        throw ReadError{"the document declares a DTD of its own"};
    if (!ctxt->wellFormed || ctxt->myDoc == nullptr) {
        const xmlError* error = xmlCtxtGetLastError(ctxt.get());
        std::string text = "not well-formed XML";
        if (error != nullptr && error->message != nullptr) {
            text = Trimmed(error->message);
            if (error->line > 0)
                text = "line " + std::to_string(error->line) + ": " + text;
        }
        throw ReadError{text};
    }
    std::unique_ptr<xmlDoc, DocumentDeleter> doc(std::exchange(ctxt->myDoc, nullptr));
    if (doc->intSubset != nullptr && doc->intSubset->children != nullptr)
        throw ReadError{"the document declares a DTD of its own"};
    return doc;
}

CFPropertyListRef ReadList(CFDataRef xmlData, CFOptionFlags mutability)
{
    if (xmlData == nullptr)
        throw ReadError{"no data"};
    CFIndex length = CFDataGetLength(xmlData);
    if (length > kCFLitePropertyListMaxBytes)
        throw ReadError{"larger than " + std::to_string(kCFLitePropertyListMaxBytes) + " bytes"};
    if (length == 0)
        throw ReadError{"empty data"};
    auto doc = Parse(reinterpret_cast<const char*>(CFDataGetBytePtr(xmlData)), static_cast<int>(length));
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    if (root == nullptr)
        throw ReadError{"no root element"};
    Reader reader(mutability);
    if (!IsName(root, "plist"))
        return reader.Read(root, 0).Release();
    std::vector<const xmlNode*> values = Reader::Elements(root);
    if (values.size() != 1)
        Refuse(root, "<plist> must hold exactly one value");
    return reader.Read(values[0], 0).Release();
}

} // namespace

extern "C" CFPropertyListRef CFPropertyListCreateFromXMLData(CFAllocatorRef, CFDataRef xmlData,
                                                             CFOptionFlags mutabilityOption,
                                                             CFStringRef* errorString)
{
    if (errorString)
        *errorString = nullptr;
    std::string why;
    try {
        return ReadList(xmlData, mutabilityOption);
    } catch (const ReadError& error) {
        why = error.text;
    } catch (const std::bad_alloc&) {
        why = "out of memory";
    }
    if (errorString)
        *errorString = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(why.data()),
                                               static_cast<CFIndex>(why.size()), kCFStringEncodingUTF8, false);
    return nullptr;
}
