#pragma once

// The JSON document model under GJSONUtils: a parsed or built document owned
// by a Parser, and Node handles on values inside it. Parsing is done by yajl
// (comments allowed, strings checked as UTF-8, exactly one top-level value,
// the text read up to its first NUL byte).
//
// A Node owns nothing: it stays valid while its Parser lives and until the
// Parser loads another text. Adding values never moves existing ones, so
// handles survive additions. A default Node refers to nothing: every test on
// it answers false and every lookup fails. Objects keep their members in
// order; adding a member of an existing key appends a second one, and lookups
// find the first. A document belongs to one thread at a time.

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace restful_mapper
{
namespace Json
{

// Raised by Parser::load for text that is not one JSON value, by
// Parser::root without a document, and by conversions of the wrong kind.
class ParserError : public std::runtime_error
{
public:
    explicit ParserError(const std::string& what) : std::runtime_error(what) {}
};

struct Value;

class Node
{
public:
    Node();
    Node(const std::string& name, Value* value);

    const std::string& name() const { return m_name; }
    bool is_valid() const { return m_value != nullptr; }

    bool is_null() const;
    bool is_object() const;
    bool is_array() const;
    bool is_string() const;
    // An integer within the signed 64-bit range.
    bool is_int() const;
    // A number whose whole text converts to a double (integers qualify).
    bool is_double() const;
    bool is_bool() const;

    // The first member of an object with that key, byte for byte.
    bool exists(const std::string& key) const;
    bool find(const std::string& key, Node& out) const;

    // Conversions raise ParserError when the value is of another kind.
    std::string to_string() const;
    std::int64_t to_int64() const;
    double to_double() const;
    bool to_bool() const;
    // Every element's integer reading, in array order.
    std::vector<std::int64_t> to_int_array() const;
    // An object's members by name in ascending byte order (the first of
    // duplicate keys), and an array's elements in order; the handles stay
    // valid as long as this one.
    std::map<std::string, Node> to_map() const;
    std::vector<Node> to_array() const;
    operator std::int64_t() const { return to_int64(); }

    // Keyed adds append a member to an object; false when this is no object.
    bool add_string(const std::string& key, const std::string& value, Node& out);
    bool add_int64(const std::string& key, std::int64_t value, Node& out);
    bool add_double(const std::string& key, double value, Node& out);
    bool add_bool(const std::string& key, bool value, Node& out);
    bool add_array(const std::string& key, Node& out);
    bool add_map(const std::string& key, Node& out);
    // Appending adds append an element to an array; false when this is no array.
    bool add_string(const std::string& value, Node& out);
    bool add_int64(std::int64_t value, Node& out);
    bool add_double(double value, Node& out);
    bool add_bool(bool value, Node& out);
    bool add_array(Node& out);
    bool add_map(Node& out);

    // The value as compact JSON text ("" for a node on nothing).
    std::string dump() const;

private:
    bool AddMember(const std::string& key, std::unique_ptr<Value> value, Node& out);
    bool AddElement(std::unique_ptr<Value> value, Node& out);

    std::string m_name;
    Value* m_value;
};

class Parser
{
public:
    // Holds the document "{}", an empty object.
    Parser();
    ~Parser();
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    // Discards the document held so far (also when the text then fails) and
    // parses the text; raises ParserError on invalid text.
    void load(const std::string& text);
    // A handle named "root" on the top value; raises ParserError without one.
    Node root() const;

private:
    std::unique_ptr<Value> m_root;
};

// Writes JSON text as a stream of values, through yajl's generator: objects
// and arrays are opened and closed explicitly, and inside an object each value
// follows its key. The text is compact, strings escaped as JSON needs them.
// A call out of order that yajl notices (a value where a key is due, a close
// at the top level, a second top-level value) is a fault of the writing code
// and raises std::logic_error; yajl does not check that a close matches its
// open. An emitter belongs to one thread.
class Emitter
{
public:
    Emitter();
    ~Emitter();
    Emitter(const Emitter&) = delete;
    Emitter& operator=(const Emitter&) = delete;

    void map_open();
    void map_close();
    void array_open();
    void array_close();
    void key(const std::string& key);
    void string(const std::string& value);
    void int64(std::int64_t value);
    void boolean(bool value);
    void null();

    // The text written so far (empty before the first value).
    std::string text() const;

private:
    void* m_gen; // yajl_gen
};

} // namespace Json
} // namespace restful_mapper
