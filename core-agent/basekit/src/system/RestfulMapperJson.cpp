#include "RestfulMapperJson.h"

#include <yajl/yajl_gen.h>
#include <yajl/yajl_parse.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace restful_mapper
{
namespace Json
{

struct Value
{
    enum EKind
    {
        kNull,
        kObject,
        kArray,
        kString,
        kNumber,
        kTrue,
        kFalse
    };

    EKind kind = kNull;
    std::string text; // a string's text, or a number's source text
    bool intValid = false;
    std::int64_t intValue = 0;
    bool doubleValid = false;
    double doubleValue = 0.0;
    std::vector<std::pair<std::string, std::unique_ptr<Value>>> members;
    std::vector<std::unique_ptr<Value>> elements;
};

namespace
{
std::unique_ptr<Value> MakeValue(Value::EKind kind)
{
    auto v = std::make_unique<Value>();
    v->kind = kind;
    return v;
}

// Containers nested deeper than this are refused: real documents (session
// replies, the web-font catalogue, panel messages) nest a handful of levels,
// and the writer and the destructor of a tree recurse once per level.
const size_t kMaxNestingDepth = 512;

// Builds the document from yajl's events, one container open per level.
struct SBuilder
{
    std::unique_ptr<Value> root;
    std::vector<Value*> open;
    std::string key;
    bool tooDeep = false;

    Value* Add(std::unique_ptr<Value> value)
    {
        Value* raw = value.get();
        if (open.empty())
            root = std::move(value);
        else if (open.back()->kind == Value::kObject)
            open.back()->members.emplace_back(std::move(key), std::move(value));
        else
            open.back()->elements.push_back(std::move(value));
        return raw;
    }

    int Open(Value::EKind kind)
    {
        if (open.size() >= kMaxNestingDepth)
        {
            tooDeep = true;
            return 0; // ends the parse
        }
        open.push_back(Add(MakeValue(kind)));
        return 1;
    }

    static SBuilder& Of(void* ctx) { return *static_cast<SBuilder*>(ctx); }
};

// A number's two readings, as yajl's own tree gives them: an integer when
// the whole text is one within 64 bits, a double when the whole text
// converts.
std::unique_ptr<Value> MakeNumberFromText(const char* text, size_t length)
{
    auto v = MakeValue(Value::kNumber);
    v->text.assign(text, length);
    const char* begin = v->text.c_str();
    char* end = nullptr;
    errno = 0;
    const long long integer = std::strtoll(begin, &end, 10);
    v->intValid = errno == 0 && end != begin && *end == '\0';
    v->intValue = v->intValid ? static_cast<std::int64_t>(integer) : 0;
    errno = 0;
    const double real = std::strtod(begin, &end);
    v->doubleValid = errno == 0 && end != begin && *end == '\0';
    v->doubleValue = v->doubleValid ? real : 0.0;
    return v;
}

int OnNull(void* ctx)
{
    SBuilder::Of(ctx).Add(MakeValue(Value::kNull));
    return 1;
}

int OnBoolean(void* ctx, int value)
{
    SBuilder::Of(ctx).Add(MakeValue(value ? Value::kTrue : Value::kFalse));
    return 1;
}

int OnNumber(void* ctx, const char* text, size_t length)
{
    SBuilder::Of(ctx).Add(MakeNumberFromText(text, length));
    return 1;
}

int OnString(void* ctx, const unsigned char* text, size_t length)
{
    auto v = MakeValue(Value::kString);
    v->text.assign(reinterpret_cast<const char*>(text), length);
    SBuilder::Of(ctx).Add(std::move(v));
    return 1;
}

int OnStartMap(void* ctx)
{
    return SBuilder::Of(ctx).Open(Value::kObject);
}

int OnMapKey(void* ctx, const unsigned char* text, size_t length)
{
    SBuilder::Of(ctx).key.assign(reinterpret_cast<const char*>(text), length);
    return 1;
}

int OnStartArray(void* ctx)
{
    return SBuilder::Of(ctx).Open(Value::kArray);
}

int OnEnd(void* ctx)
{
    SBuilder::Of(ctx).open.pop_back();
    return 1;
}

// Integers and doubles come as number text (OnNumber).
const yajl_callbacks kBuilderCallbacks = {OnNull,     OnBoolean, nullptr, nullptr,      OnNumber, OnString,
                                          OnStartMap, OnMapKey,  OnEnd,   OnStartArray, OnEnd};

void Generate(yajl_gen gen, const Value& v)
{
    switch (v.kind)
    {
    case Value::kObject:
        yajl_gen_map_open(gen);
        for (const auto& member : v.members)
        {
            yajl_gen_string(gen, reinterpret_cast<const unsigned char*>(member.first.data()),
                            member.first.size());
            Generate(gen, *member.second);
        }
        yajl_gen_map_close(gen);
        break;
    case Value::kArray:
        yajl_gen_array_open(gen);
        for (const auto& element : v.elements)
            Generate(gen, *element);
        yajl_gen_array_close(gen);
        break;
    case Value::kString:
        yajl_gen_string(gen, reinterpret_cast<const unsigned char*>(v.text.data()), v.text.size());
        break;
    case Value::kNumber:
        if (v.text.empty() || yajl_gen_number(gen, v.text.data(), v.text.size()) != yajl_gen_status_ok)
            yajl_gen_null(gen);
        break;
    case Value::kTrue:
        yajl_gen_bool(gen, 1);
        break;
    case Value::kFalse:
        yajl_gen_bool(gen, 0);
        break;
    case Value::kNull:
        yajl_gen_null(gen);
        break;
    }
}

std::unique_ptr<Value> MakeNumber(std::int64_t number)
{
    auto v = MakeValue(Value::kNumber);
    v->text = std::to_string(number);
    v->intValid = true;
    v->intValue = number;
    v->doubleValid = true;
    v->doubleValue = static_cast<double>(number);
    return v;
}

std::unique_ptr<Value> MakeNumber(double number)
{
    auto v = MakeValue(Value::kNumber);
    // The shortest text that reads back as the same double; JSON has no
    // form for infinities and NaN, which are written as null.
    char buffer[32];
    snprintf(buffer, sizeof(buffer), "%.15g", number);
    if (strtod(buffer, nullptr) != number)
        snprintf(buffer, sizeof(buffer), "%.17g", number);
    v->text = std::isfinite(number) ? buffer : "";
    v->doubleValid = true;
    v->doubleValue = number;
    return v;
}

std::unique_ptr<Value> MakeString(const std::string& text)
{
    auto v = MakeValue(Value::kString);
    v->text = text;
    return v;
}
} // namespace

Node::Node() : m_value(nullptr)
{
}

Node::Node(const std::string& name, Value* value) : m_name(name), m_value(value)
{
}

bool Node::is_null() const
{
    return m_value && m_value->kind == Value::kNull;
}

bool Node::is_object() const
{
    return m_value && m_value->kind == Value::kObject;
}

bool Node::is_array() const
{
    return m_value && m_value->kind == Value::kArray;
}

bool Node::is_string() const
{
    return m_value && m_value->kind == Value::kString;
}

bool Node::is_int() const
{
    return m_value && m_value->kind == Value::kNumber && m_value->intValid;
}

bool Node::is_double() const
{
    return m_value && m_value->kind == Value::kNumber && m_value->doubleValid;
}

bool Node::is_bool() const
{
    return m_value && (m_value->kind == Value::kTrue || m_value->kind == Value::kFalse);
}

bool Node::exists(const std::string& key) const
{
    Node ignored;
    return find(key, ignored);
}

bool Node::find(const std::string& key, Node& out) const
{
    if (!is_object())
        return false;
    for (const auto& member : m_value->members)
    {
        if (member.first == key)
        {
            out = Node(key, member.second.get());
            return true;
        }
    }
    return false;
}

std::string Node::to_string() const
{
    if (!is_string())
        throw ParserError("JSON value of '" + m_name + "' is not a string");
    return m_value->text;
}

std::int64_t Node::to_int64() const
{
    if (!is_int())
        throw ParserError("JSON value of '" + m_name + "' is not an integer");
    return m_value->intValue;
}

double Node::to_double() const
{
    if (!is_double())
        throw ParserError("JSON value of '" + m_name + "' is not a number");
    return m_value->doubleValue;
}

bool Node::to_bool() const
{
    if (!is_bool())
        throw ParserError("JSON value of '" + m_name + "' is not a boolean");
    return m_value->kind == Value::kTrue;
}

std::vector<std::int64_t> Node::to_int_array() const
{
    if (!is_array())
        throw ParserError("JSON value of '" + m_name + "' is not an array");
    std::vector<std::int64_t> result;
    for (const auto& element : m_value->elements)
        result.push_back(Node(std::string(), element.get()).to_int64());
    return result;
}

std::map<std::string, Node> Node::to_map() const
{
    if (!is_object())
        throw ParserError("JSON value of '" + m_name + "' is not an object");
    std::map<std::string, Node> result;
    for (const auto& member : m_value->members)
        result.emplace(member.first, Node(member.first, member.second.get()));
    return result;
}

std::vector<Node> Node::to_array() const
{
    if (!is_array())
        throw ParserError("JSON value of '" + m_name + "' is not an array");
    std::vector<Node> result;
    for (const auto& element : m_value->elements)
        result.emplace_back(std::string(), element.get());
    return result;
}

bool Node::AddMember(const std::string& key, std::unique_ptr<Value> value, Node& out)
{
    if (!is_object())
        return false;
    Value* added = value.get();
    m_value->members.emplace_back(key, std::move(value));
    out = Node(key, added);
    return true;
}

bool Node::AddElement(std::unique_ptr<Value> value, Node& out)
{
    if (!is_array())
        return false;
    Value* added = value.get();
    m_value->elements.push_back(std::move(value));
    out = Node(std::string(), added);
    return true;
}

bool Node::add_string(const std::string& key, const std::string& value, Node& out)
{
    return AddMember(key, MakeString(value), out);
}

bool Node::add_int64(const std::string& key, std::int64_t value, Node& out)
{
    return AddMember(key, MakeNumber(value), out);
}

bool Node::add_double(const std::string& key, double value, Node& out)
{
    return AddMember(key, MakeNumber(value), out);
}

bool Node::add_bool(const std::string& key, bool value, Node& out)
{
    return AddMember(key, MakeValue(value ? Value::kTrue : Value::kFalse), out);
}

bool Node::add_array(const std::string& key, Node& out)
{
    return AddMember(key, MakeValue(Value::kArray), out);
}

bool Node::add_map(const std::string& key, Node& out)
{
    return AddMember(key, MakeValue(Value::kObject), out);
}

bool Node::add_string(const std::string& value, Node& out)
{
    return AddElement(MakeString(value), out);
}

bool Node::add_int64(std::int64_t value, Node& out)
{
    return AddElement(MakeNumber(value), out);
}

bool Node::add_double(double value, Node& out)
{
    return AddElement(MakeNumber(value), out);
}

bool Node::add_bool(bool value, Node& out)
{
    return AddElement(MakeValue(value ? Value::kTrue : Value::kFalse), out);
}

bool Node::add_array(Node& out)
{
    return AddElement(MakeValue(Value::kArray), out);
}

bool Node::add_map(Node& out)
{
    return AddElement(MakeValue(Value::kObject), out);
}

std::string Node::dump() const
{
    if (m_value == nullptr)
        return std::string();
    yajl_gen gen = yajl_gen_alloc(nullptr);
    if (gen == nullptr)
        return std::string();
    Generate(gen, *m_value);
    const unsigned char* buffer = nullptr;
    size_t length = 0;
    std::string text;
    if (yajl_gen_get_buf(gen, &buffer, &length) == yajl_gen_status_ok)
        text.assign(reinterpret_cast<const char*>(buffer), length);
    yajl_gen_free(gen);
    return text;
}

namespace
{
yajl_gen Gen(void* gen)
{
    return static_cast<yajl_gen>(gen);
}

void CheckGen(yajl_gen_status status, const char* what)
{
    if (status != yajl_gen_status_ok)
        throw std::logic_error(std::string("JSON writer: ") + what + " out of order (yajl status " +
                               std::to_string(static_cast<int>(status)) + ")");
}
} // namespace

Emitter::Emitter() : m_gen(yajl_gen_alloc(nullptr))
{
    if (m_gen == nullptr)
        throw std::bad_alloc();
}

Emitter::~Emitter()
{
    yajl_gen_free(Gen(m_gen));
}

void Emitter::map_open()
{
    CheckGen(yajl_gen_map_open(Gen(m_gen)), "object");
}

void Emitter::map_close()
{
    CheckGen(yajl_gen_map_close(Gen(m_gen)), "end of object");
}

void Emitter::array_open()
{
    CheckGen(yajl_gen_array_open(Gen(m_gen)), "array");
}

void Emitter::array_close()
{
    CheckGen(yajl_gen_array_close(Gen(m_gen)), "end of array");
}

void Emitter::key(const std::string& key)
{
    CheckGen(yajl_gen_string(Gen(m_gen), reinterpret_cast<const unsigned char*>(key.data()), key.size()), "key");
}

void Emitter::string(const std::string& value)
{
    CheckGen(yajl_gen_string(Gen(m_gen), reinterpret_cast<const unsigned char*>(value.data()), value.size()),
             "string");
}

void Emitter::int64(std::int64_t value)
{
    CheckGen(yajl_gen_integer(Gen(m_gen), static_cast<long long>(value)), "integer");
}

void Emitter::boolean(bool value)
{
    CheckGen(yajl_gen_bool(Gen(m_gen), value ? 1 : 0), "Boolean");
}

void Emitter::null()
{
    CheckGen(yajl_gen_null(Gen(m_gen)), "null");
}

std::string Emitter::text() const
{
    const unsigned char* buffer = nullptr;
    size_t length = 0;
    if (yajl_gen_get_buf(Gen(m_gen), &buffer, &length) != yajl_gen_status_ok)
        return std::string();
    return std::string(reinterpret_cast<const char*>(buffer), length);
}

Parser::Parser() : m_root(MakeValue(Value::kObject))
{
}

Parser::~Parser() = default;

void Parser::load(const std::string& text)
{
    m_root.reset();
    SBuilder builder;
    yajl_handle handle = yajl_alloc(&kBuilderCallbacks, nullptr, &builder);
    if (handle == nullptr)
        throw ParserError("out of memory");
    yajl_config(handle, yajl_allow_comments, 1);
    // c_str() ends the text at its first NUL byte, as documented.
    const char* data = text.c_str();
    yajl_status status = yajl_parse(handle, reinterpret_cast<const unsigned char*>(data), std::strlen(data));
    if (status == yajl_status_ok)
        status = yajl_complete_parse(handle);
    std::string message;
    if (status != yajl_status_ok && !builder.tooDeep)
    {
        // Not verbose: the verbose message quotes the text, which may hold
        // secrets. Only its first line is kept.
        unsigned char* error = yajl_get_error(handle, 0, nullptr, 0);
        message = error != nullptr ? reinterpret_cast<const char*>(error) : "";
        yajl_free_error(handle, error);
        message = message.substr(0, message.find('\n'));
    }
    yajl_free(handle);
    if (builder.tooDeep)
        throw ParserError("JSON nested deeper than " + std::to_string(kMaxNestingDepth) + " levels");
    if (status != yajl_status_ok || !builder.root)
        throw ParserError(message.empty() ? "invalid JSON text" : message);
    m_root = std::move(builder.root);
}

Node Parser::root() const
{
    if (!m_root)
        throw ParserError("no JSON document");
    return Node("root", m_root.get());
}

} // namespace Json
} // namespace restful_mapper
