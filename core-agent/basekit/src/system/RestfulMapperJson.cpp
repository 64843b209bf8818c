#include "RestfulMapperJson.h"

#include <yajl/yajl_gen.h>
#include <yajl/yajl_tree.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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

std::unique_ptr<Value> FromYajl(yajl_val node)
{
    if (node == nullptr)
        return MakeValue(Value::kNull);
    switch (node->type)
    {
    case yajl_t_string:
    {
        auto v = MakeValue(Value::kString);
        v->text = node->u.string ? node->u.string : "";
        return v;
    }
    case yajl_t_number:
    {
        auto v = MakeValue(Value::kNumber);
        v->text = node->u.number.r ? node->u.number.r : "";
        v->intValid = (node->u.number.flags & YAJL_NUMBER_INT_VALID) != 0;
        v->intValue = v->intValid ? static_cast<std::int64_t>(node->u.number.i) : 0;
        v->doubleValid = (node->u.number.flags & YAJL_NUMBER_DOUBLE_VALID) != 0;
        v->doubleValue = v->doubleValid ? node->u.number.d : 0.0;
        return v;
    }
    case yajl_t_object:
    {
        auto v = MakeValue(Value::kObject);
        for (size_t i = 0; i < node->u.object.len; ++i)
            v->members.emplace_back(node->u.object.keys[i], FromYajl(node->u.object.values[i]));
        return v;
    }
    case yajl_t_array:
    {
        auto v = MakeValue(Value::kArray);
        for (size_t i = 0; i < node->u.array.len; ++i)
            v->elements.push_back(FromYajl(node->u.array.values[i]));
        return v;
    }
    case yajl_t_true:
        return MakeValue(Value::kTrue);
    case yajl_t_false:
        return MakeValue(Value::kFalse);
    default:
        return MakeValue(Value::kNull);
    }
}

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

Parser::Parser() : m_root(MakeValue(Value::kObject))
{
}

Parser::~Parser() = default;

void Parser::load(const std::string& text)
{
    m_root.reset();
    char errorBuffer[256] = {0};
    // c_str() ends the text at its first NUL byte, as documented.
    yajl_val tree = yajl_tree_parse(text.c_str(), errorBuffer, sizeof(errorBuffer));
    if (tree == nullptr)
    {
        // yajl's message quotes the text after its first line; the text may
        // hold secrets, so only the first line is kept.
        std::string message(errorBuffer);
        message = message.substr(0, message.find('\n'));
        throw ParserError(message.empty() ? "invalid JSON text" : message);
    }
    std::unique_ptr<Value> root;
    try
    {
        root = FromYajl(tree);
    }
    catch (...)
    {
        yajl_tree_free(tree);
        throw;
    }
    yajl_tree_free(tree);
    m_root = std::move(root);
}

Node Parser::root() const
{
    if (!m_root)
        throw ParserError("no JSON document");
    return Node("root", m_root.get());
}

} // namespace Json
} // namespace restful_mapper
