#pragma once

// The REST model template: every resource of the font server is a class T
// deriving from Model<T>, whose members are fields of the kinds below. T
// supplies keys (one table of its JSON keys in the order of the JSON text,
// walked by both writing and reading; or map_set and map_get of its own),
// endpoint (its path below the base URL) and primary (its key member); the
// template gives it JSON writing and reading, its request URL and its HTTP
// operations through Api (RestfulMapperApi.h).
//
// Field state. Every scalar field (text, Boolean, integer, the primary key,
// a list of texts) has a null flag, set until a value is assigned, and a
// dirty flag, set by an assignment that changes the value. Writing JSON
// normally writes only dirty fields and cleans what it wrote; reading JSON
// sets fields clean. A null field is written as JSON null. The primary key
// locks at its first value: a different value then throws
// std::runtime_error("Primary field is read-only"); assigning a fresh
// Primary unlocks it. Lists (HasMany) and nested records (HasOne) have a
// dirty flag of their own and count as dirty when an item is.
//
// Mapping flags (EMappingFlags) steer writing and reading; the requests use
// put/post 4 (all fields), patch 0 (changed fields only), answers 1 (absent
// keys leave members as they are), clone 84 and 9. Items of lists and
// nested records are written with their primary keys.
//
// URL: the endpoint, then "/" and the escaped primary key when there is one,
// then "/" and the escaped nested path when one is given; a model that
// exists on the server always gets the "/" after the endpoint, so a fetched
// collection is "libraries/". Escaping goes through Api::escape_.
//
// Failures travel as exceptions: the ApiError family from the requests,
// Json::ParserError for text that is not JSON or a value of the wrong type,
// std::runtime_error "JSON node \"key\" not found" for an absent key read
// without kIgnoreMissingFields, std::logic_error for an operation a class
// does not provide. No operation here catches anything. A failed put, post
// or patch leaves exists() as it was; the fields written into its body stay
// clean.
//
// Models are plain values without locks: one thread uses an object at a
// time. Copying a model (or assigning one field to another) copies the
// values together with their flags and latch; assign a value to change it.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "GHTTP.h"
#include "RestfulMapperApi.h"
#include "RestfulMapperJson.h"

namespace restful_mapper
{

enum EMappingFlags
{
    // Reading: an absent key leaves its member as it is instead of failing.
    kIgnoreMissingFields = 1,
    // Writing: the primary key is written (when it is set).
    kIncludePrimaryKey = 2,
    // Writing: every field is written, not only the dirty ones.
    kIgnoreDirtyFlag = 4,
    // Reading: every field handled is marked dirty afterwards.
    kTouchFields = 8,
    // Writing: written fields keep their dirty flag.
    kKeepFieldsDirty = 16,
    // Writing: only the mapper's current field, as a bare value.
    kOutputSingleField = 32,
    // Writing: lists and nested records are left out.
    kOutputShallow = 64
};

// A mapped value with its null and dirty flags. T is std::string, bool,
// std::int32_t or std::int64_t.
template <typename T>
class Field
{
public:
    typedef T value_type;

    Field() = default;

    Field& operator=(const T& value)
    {
        set(value);
        return *this;
    }
    // Sets the value; marks the field dirty when it was null or the value
    // changes, unless keepClean.
    void set(const T& value, bool keepClean = false)
    {
        if (!m_null && m_value == value)
            return;
        m_value = value;
        m_null = false;
        if (!keepClean)
            m_dirty = true;
    }
    // Back to the empty value and null; dirty unless keepClean.
    void clear(bool keepClean = false)
    {
        m_value = T();
        m_null = true;
        if (!keepClean)
            m_dirty = true;
    }

    const T& get() const { return m_value; }
    operator const T&() const { return m_value; }

    bool empty() const
        requires std::is_same_v<T, std::string>
    {
        return m_value.empty();
    }
    const char* c_str() const
        requires std::is_same_v<T, std::string>
    {
        return m_value.c_str();
    }

    bool is_null() const { return m_null; }
    bool is_dirty() const { return m_dirty; }
    // The flags change while a const model is written, hence const.
    void touch() const { m_dirty = true; }
    void clean() const { m_dirty = false; }

    friend bool operator==(const Field& field, const T& value) { return field.m_value == value; }

private:
    T m_value{};
    bool m_null = true;
    mutable bool m_dirty = false;
};

// The primary key: a text field that locks at its first value.
class Primary : public Field<std::string>
{
public:
    Primary() = default;

    Primary& operator=(const std::string& value)
    {
        set(value);
        return *this;
    }
    Primary& operator=(const char* value)
    {
        set(value);
        return *this;
    }
    // Throws std::runtime_error("Primary field is read-only") when locked
    // to another value.
    void set(const std::string& value, bool keepClean = false);

    bool is_locked() const { return m_locked; }

private:
    bool m_locked = false;
};

// A list of plain values (texts), written as a JSON array; null and dirty
// as a scalar field.
template <typename T>
class FlatCollectionField
{
public:
    typedef T value_type;
    typedef typename std::vector<T>::const_iterator const_iterator;
    typedef const_iterator iterator;

    FlatCollectionField() = default;

    FlatCollectionField& operator=(const std::vector<T>& values)
    {
        set(values);
        return *this;
    }
    void set(const std::vector<T>& values, bool keepClean = false)
    {
        if (!m_null && m_values == values)
            return;
        m_values = values;
        m_null = false;
        if (!keepClean)
            m_dirty = true;
    }
    void push_back(const T& value)
    {
        m_values.push_back(value);
        m_null = false;
        m_dirty = true;
    }
    void clear(bool keepClean = false)
    {
        m_values.clear();
        m_null = true;
        if (!keepClean)
            m_dirty = true;
    }

    const std::vector<T>& get() const { return m_values; }
    operator const std::vector<T>&() const { return m_values; }
    size_t size() const { return m_values.size(); }
    bool empty() const { return m_values.empty(); }
    const_iterator begin() const { return m_values.begin(); }
    const_iterator end() const { return m_values.end(); }
    const T& operator[](size_t index) const { return m_values[index]; }

    bool is_null() const { return m_null; }
    bool is_dirty() const { return m_dirty; }
    void touch() const { m_dirty = true; }
    void clean() const { m_dirty = false; }

private:
    std::vector<T> m_values;
    bool m_null = true;
    mutable bool m_dirty = false;
};

// An ordered list of models with a dirty flag of its own.
template <typename T>
class ModelCollection
{
public:
    typedef T value_type;
    typedef typename std::vector<T>::iterator iterator;
    typedef typename std::vector<T>::const_iterator const_iterator;

    size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    iterator begin() { return m_items.begin(); }
    iterator end() { return m_items.end(); }
    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }
    T& operator[](size_t index) { return m_items[index]; }
    const T& operator[](size_t index) const { return m_items[index]; }

    // Appends a copy and marks the list dirty.
    void push_back(const T& item)
    {
        m_items.push_back(item);
        m_dirty = true;
    }
    void push_back(T&& item)
    {
        m_items.push_back(std::move(item));
        m_dirty = true;
    }
    // Empties the list; the dirty flag stays as it was.
    void clear() { m_items.clear(); }

    void touch() const { m_dirty = true; }
    void clean() const { m_dirty = false; }
    // The list's flag, or any item dirty.
    bool is_dirty() const
    {
        if (m_dirty)
            return true;
        for (const T& item : m_items)
            if (item.is_dirty())
                return true;
        return false;
    }

    // Whether an answer read into the list carried its key with an array: an
    // answer without it (or with null) is no list, not an empty one. Copies
    // keep it.
    bool was_read() const { return m_read; }
    void set_read() { m_read = true; }

private:
    std::vector<T> m_items;
    mutable bool m_dirty = false;
    bool m_read = false;
};

template <typename T>
class HasMany : public ModelCollection<T>
{
};

// At most one nested model, owned by value; written as an object or null.
template <typename T>
class HasOne
{
public:
    HasOne() = default;

    // Copies the record in and marks the holder dirty.
    HasOne& operator=(const T& item)
    {
        m_item = item;
        m_dirty = true;
        return *this;
    }
    // Empties the holder and marks it dirty.
    void clear()
    {
        m_item.reset();
        m_dirty = true;
    }

    bool empty() const { return !m_item.has_value(); }
    // std::bad_optional_access when empty.
    T& get() { return m_item.value(); }
    const T& get() const { return m_item.value(); }
    T* operator->() { return &m_item.value(); }
    const T* operator->() const { return &m_item.value(); }

    void touch() const { m_dirty = true; }
    void clean() const { m_dirty = false; }
    bool is_dirty() const { return m_dirty || (m_item.has_value() && m_item->is_dirty()); }

private:
    std::optional<T> m_item;
    mutable bool m_dirty = false;
};

// Writes the mapped members of one model into JSON, or reads them from a
// parsed object. A writing mapper opens the object when it is made (unless
// kOutputSingleField) and closes it in dump(); nested models are written
// into the same text. A reading mapper holds the parsed document, or a
// handle on an object inside one.
class Mapper
{
public:
    // Writing into a text of its own.
    explicit Mapper(int flags = 0);
    // Writing a nested model into a text being written.
    Mapper(Json::Emitter& emitter, int flags);
    // Reading: parses the text (Json::ParserError when it is no JSON object).
    explicit Mapper(const std::string& json, int flags = 0);
    // Reading an object of a document that outlives this mapper.
    Mapper(const Json::Node& object, int flags);
    ~Mapper();
    Mapper(const Mapper&) = delete;
    Mapper& operator=(const Mapper&) = delete;

    int flags() const { return m_flags; }
    bool should_ignore_missing_fields() const { return (m_flags & kIgnoreMissingFields) != 0; }
    bool should_include_primary_key() const { return (m_flags & kIncludePrimaryKey) != 0; }
    bool should_ignore_dirty_flag() const { return (m_flags & kIgnoreDirtyFlag) != 0; }
    bool should_touch_fields() const { return (m_flags & kTouchFields) != 0; }
    bool should_keep_fields_dirty() const { return (m_flags & kKeepFieldsDirty) != 0; }
    bool should_output_single_field() const { return (m_flags & kOutputSingleField) != 0; }
    bool should_output_shallow() const { return (m_flags & kOutputShallow) != 0; }

    const std::string& current_model() const { return m_currentModel; }
    void set_current_model(const std::string& name) { m_currentModel = name; }
    const std::string& parent_model() const { return m_parentModel; }
    void set_parent_model(const std::string& name) { m_parentModel = name; }
    // The one key written under kOutputSingleField.
    const std::string& current_field() const { return m_currentField; }
    void set_current_field(const std::string& key) { m_currentField = key; }

    // ---- writing ----
    template <typename T>
    void set(const std::string& key, const Field<T>& field);
    void set(const std::string& key, const Primary& field);
    template <typename T>
    void set(const std::string& key, const FlatCollectionField<T>& field);
    template <typename T>
    void set(const std::string& key, const HasMany<T>& list);
    template <typename T>
    void set(const std::string& key, const HasOne<T>& holder);

    // Closes the object (unless kOutputSingleField) and returns the text.
    std::string dump();
    // Closes the object of a nested model.
    void finish();

    // ---- reading ----
    template <typename T>
    void get(const std::string& key, Field<T>& field) const;
    void get(const std::string& key, Primary& field) const;
    template <typename T>
    void get(const std::string& key, FlatCollectionField<T>& field) const;
    template <typename T>
    void get(const std::string& key, HasMany<T>& list) const;
    template <typename T>
    void get(const std::string& key, HasOne<T>& holder) const;

    // The flags of list items and nested models.
    int item_write_flags() const
    {
        return (m_flags & ~kOutputSingleField) | kIncludePrimaryKey | kIgnoreMissingFields;
    }
    int item_read_flags() const { return (m_flags & ~kTouchFields) | kIncludePrimaryKey; }

private:
    // False when the key is not to be written under kOutputSingleField.
    bool is_written(const std::string& key) const
    {
        return !should_output_single_field() || key == m_currentField;
    }
    void write_key(const std::string& key);
    void write_value(const std::string& value) { m_emitter->string(value); }
    void write_value(bool value) { m_emitter->boolean(value); }
    void write_value(std::int32_t value) { m_emitter->int64(value); }
    void write_value(std::int64_t value) { m_emitter->int64(value); }

    // The member of that key, false when absent; throws when absent and
    // absent keys are not allowed.
    bool find(const std::string& key, Json::Node& out) const;
    static void read_value(const Json::Node& node, std::string& out) { out = node.to_string(); }
    static void read_value(const Json::Node& node, bool& out) { out = node.to_bool(); }
    static void read_value(const Json::Node& node, std::int64_t& out) { out = node.to_int64(); }
    static void read_value(const Json::Node& node, std::int32_t& out);

    int m_flags;
    std::string m_currentModel;
    std::string m_parentModel;
    std::string m_currentField;
    std::unique_ptr<Json::Emitter> m_ownEmitter;
    Json::Emitter* m_emitter = nullptr;
    bool m_open = false;
    std::unique_ptr<Json::Parser> m_parser;
    Json::Node m_object;
};

// The readable name of a mangled type name ("GFontServerLibrary").
std::string demangle_type_name(const char* mangled);

// One key of a model M: its JSON name and how its member is written and
// read. A model lists its keys once, in their order on the wire, as a
// static table of these (made with model_key) returned by Model::keys; that
// one table feeds both writing and reading.
template <typename M>
struct SModelKey
{
    const char* name;
    // Null for a key that only the server's answers carry.
    void (*write)(Mapper& mapper, const std::string& key, const M& model);
    void (*read)(const Mapper& mapper, const std::string& key, M& model);
    // Null for a key always carried. Otherwise the key is written and read
    // only while it answers true (asked after the keys before it are read),
    // and reading without it empties the member, keeping it clean.
    bool (*carried)(const M& model);
    void (*empty)(M& model);
};

template <typename M>
using ModelKeys = std::span<const SModelKey<M>>;

// How model_key maps a member.
enum EModelKeyUse
{
    // Written and read.
    kKeyWrittenAndRead,
    // Written only while it holds something (a text or list not empty, a
    // number not 0), so a new record goes out without it; read always.
    kKeyWrittenWhenSet,
    // Only read: the client never sends it.
    kKeyNotWritten
};

namespace model_key_detail
{
template <typename P>
struct member_of;
template <typename M, typename F>
struct member_of<F M::*>
{
    typedef M model_type;
};

template <typename F>
bool is_unset(const F& member)
{
    if constexpr (requires { member.empty(); })
        return member.empty();
    else
        return member.get() == typename F::value_type();
}

template <auto Member, EModelKeyUse Use, typename M>
void write(Mapper& mapper, const std::string& key, const M& model)
{
    if constexpr (Use == kKeyWrittenWhenSet)
        if (is_unset(model.*Member))
            return;
    mapper.set(key, model.*Member);
}

template <auto Member, typename M>
void read(const Mapper& mapper, const std::string& key, M& model)
{
    mapper.get(key, model.*Member);
}

template <auto Member, typename M>
void empty(M& model)
{
    (model.*Member).clear(true);
}
}  // namespace model_key_detail

// The table row of a member: model_key<&GFontServerSet::name>("name").
template <auto Member, EModelKeyUse Use = kKeyWrittenAndRead,
          typename M = typename model_key_detail::member_of<decltype(Member)>::model_type>
constexpr SModelKey<M> model_key(const char* name)
{
    return SModelKey<M>{name, Use == kKeyNotWritten ? nullptr : &model_key_detail::write<Member, Use, M>,
                        &model_key_detail::read<Member, M>, nullptr, nullptr};
}

// A row carried only while carried(model) answers true (a scalar member).
template <auto Member, typename M = typename model_key_detail::member_of<decltype(Member)>::model_type>
constexpr SModelKey<M> model_key_when(const char* name, bool (*carried)(const std::type_identity_t<M>&))
{
    return SModelKey<M>{name, &model_key_detail::write<Member, kKeyWrittenAndRead, M>,
                        &model_key_detail::read<Member, M>, carried, &model_key_detail::empty<Member, M>};
}

template <typename M>
void write_model_keys(Mapper& mapper, ModelKeys<M> keys, const M& model)
{
    for (const SModelKey<M>& key : keys)
        if (key.write != nullptr && (key.carried == nullptr || key.carried(model)))
            key.write(mapper, key.name, model);
}

template <typename M>
void read_model_keys(const Mapper& mapper, ModelKeys<M> keys, M& model)
{
    for (const SModelKey<M>& key : keys)
    {
        if (key.carried == nullptr || key.carried(model))
            key.read(mapper, key.name, model);
        else
            key.empty(model);
    }
}

template <typename T>
class Model
{
public:
    Model() = default;
    Model(const Model&) = default;
    Model& operator=(const Model&) = default;
    virtual ~Model() = default;

    // ---- what each class supplies ----
    // Its keys in their order on the wire; map_set and map_get walk them.
    // A class that maps itself overrides those two instead.
    virtual ModelKeys<T> keys() const { return {}; }
    virtual void map_set(Mapper& mapper) const
    {
        const ModelKeys<T> table = keys();
        if (table.empty())
            throw std::logic_error("map_set not implemented for " + class_name());
        write_model_keys(mapper, table, static_cast<const T&>(*this));
    }
    virtual void map_get(const Mapper& mapper)
    {
        const ModelKeys<T> table = keys();
        if (table.empty())
            throw std::logic_error("map_get not implemented for " + class_name());
        read_model_keys(mapper, table, static_cast<T&>(*this));
    }
    // The body of a file download (reload_one_file).
    virtual void map_get_file(const TByteVector& data)
    {
        (void)data;
        throw std::logic_error("map_get_file not implemented for " + class_name());
    }
    virtual std::string endpoint() const { throw std::logic_error("endpoint not implemented for " + class_name()); }
    virtual const Primary& primary() const { throw std::logic_error("primary not implemented for " + class_name()); }
    // A new T with every scalar field of this one, dirty; no primary key, no
    // lists or nested records, exists() false.
    virtual T clone() const
    {
        T copy;
        copy.from_json(to_json(kCloneWriteFlags), kCloneReadFlags, false);
        return copy;
    }

    static const std::string& class_name()
    {
        // Kept for the life of the process: models may be used while statics
        // are torn down.
        static const std::string* const kName = new std::string(demangle_type_name(typeid(T).name()));
        return *kName;
    }

    // ---- state ----
    // Read from or written to the server since construction or del().
    bool exists() const { return m_exists; }
    bool has_primary_key() const { return !primary().empty(); }
    // Dirty fields or lists: what a patch would send.
    bool is_dirty() const { return to_json(kKeepFieldsDirty).size() > 2; }

    // Relative to Api's base URL (see the header comment).
    std::string url(const std::string& nestedPath = std::string()) const
    {
        std::string id = primary().get();
        if (!id.empty())
            id = Api::escape_(id);
        std::string result = endpoint();
        if (m_exists || !id.empty())
            result += "/" + id;
        if (!nestedPath.empty())
            result += "/" + Api::escape_(nestedPath);
        return result;
    }

    // ---- JSON ----
    std::string to_json(int flags = 0, const std::string& parentModel = std::string()) const
    {
        Mapper mapper(flags);
        write_fields(mapper, parentModel);
        return mapper.dump();
    }
    void from_json(const std::string& json, int flags = 0)
    {
        Mapper mapper(json, flags);
        mapper.set_current_model(class_name());
        map_get(mapper);
    }
    void from_json(const std::string& json, int flags, bool exists)
    {
        from_json(json, flags);
        m_exists = exists;
    }
    // A nested model, written into or read from the text of its parent.
    void write_json(Json::Emitter& emitter, int flags, const std::string& parentModel) const
    {
        Mapper mapper(emitter, flags);
        write_fields(mapper, parentModel);
        mapper.finish();
    }
    void read_json(const Json::Node& object, int flags, bool exists)
    {
        Mapper mapper(object, flags);
        mapper.set_current_model(class_name());
        map_get(mapper);
        m_exists = exists;
    }

    // ---- requests ----
    // The model of that key, fetched; the key is set clean.
    static T find(const std::string& id, THTTPHeaders& headers, THTTPHeaders& responseHeaders)
    {
        T model;
        model.primary_key().set(id, true);
        model.m_exists = true;
        model.reload(headers, responseHeaders);
        return model;
    }
    // The answer of a GET of url, or of a new T's url when it is empty.
    static T find_all(THTTPHeaders& headers, THTTPHeaders& responseHeaders, const std::string& url = std::string())
    {
        T model;
        const std::string body = Api::get(url.empty() ? model.url() : url, headers, responseHeaders);
        model.read_answer(body);
        model.m_exists = true;
        return model;
    }
    void reload(THTTPHeaders& headers, THTTPHeaders& responseHeaders)
    {
        if (m_exists)
            get(headers, responseHeaders);
    }
    void get(THTTPHeaders& headers, THTTPHeaders& responseHeaders)
    {
        read_answer(Api::get(url(), headers, responseHeaders));
        m_exists = true;
    }
    void put(THTTPHeaders& headers)
    {
        const std::string body = to_json(kIgnoreDirtyFlag);
        read_answer(Api::put(url(), headers, body));
        m_exists = true;
    }
    void post(THTTPHeaders& headers)
    {
        const std::string body = to_json(kIgnoreDirtyFlag);
        read_answer(Api::post(url(), headers, body));
        m_exists = true;
    }
    // POST for a model not on the server (unless forcePut), PUT otherwise.
    void save(THTTPHeaders& headers, bool forcePut = false)
    {
        if (!forcePut && !m_exists)
            post(headers);
        else
            put(headers);
    }
    // Afterwards the model is as never sent: a later save posts it anew.
    void del(THTTPHeaders& headers)
    {
        Api::del(url(), headers);
        emplace_clone();
    }
    // Sends the changed fields; returns the answer's body unread.
    std::string patch(const std::string& nestedPath, THTTPHeaders& headers)
    {
        const std::string body = to_json(0);
        return Api::patch(url(nestedPath), headers, body);
    }
    // Without a primary key nothing is requested.
    void reload_one_file(const std::string& nestedPath, THTTPHeaders& headers)
    {
        if (has_primary_key())
            map_get_file(Api::get_file(url(nestedPath), headers));
    }

    // Every scalar field kept and made dirty, the key unset and dirty,
    // exists() false.
    void emplace_clone()
    {
        from_json(to_json(kCloneWriteFlags), kCloneReadFlags, false);
        reset_primary_key();
    }
    void reset_primary_key()
    {
        Primary& key = primary_key();
        key = Primary();
        key.clear(false);
    }

private:
    static constexpr int kCloneWriteFlags = kIgnoreDirtyFlag | kKeepFieldsDirty | kOutputShallow;
    static constexpr int kCloneReadFlags = kIgnoreMissingFields | kTouchFields;
    static constexpr int kAnswerReadFlags = kIgnoreMissingFields;

    void write_fields(Mapper& mapper, const std::string& parentModel) const
    {
        mapper.set_current_model(class_name());
        mapper.set_parent_model(parentModel);
        map_set(mapper);
    }
    // An empty body (a 204) reads as an answer without keys.
    void read_answer(const std::string& body)
    {
        if (!body.empty())
            from_json(body, kAnswerReadFlags);
    }
    // The object is not const, so neither is its key.
    Primary& primary_key() { return const_cast<Primary&>(primary()); }

    bool m_exists = false;
};

// ---- the mapper's templates ----

template <typename T>
void Mapper::set(const std::string& key, const Field<T>& field)
{
    if (!is_written(key) || (!should_ignore_dirty_flag() && !field.is_dirty()))
        return;
    write_key(key);
    if (field.is_null())
        m_emitter->null();
    else
        write_value(field.get());
    if (!should_keep_fields_dirty())
        field.clean();
}

template <typename T>
void Mapper::set(const std::string& key, const FlatCollectionField<T>& field)
{
    if (!is_written(key) || (!should_ignore_dirty_flag() && !field.is_dirty()))
        return;
    write_key(key);
    if (field.is_null())
        m_emitter->null();
    else
    {
        m_emitter->array_open();
        for (const T& value : field)
            write_value(value);
        m_emitter->array_close();
    }
    if (!should_keep_fields_dirty())
        field.clean();
}

template <typename T>
void Mapper::set(const std::string& key, const HasMany<T>& list)
{
    if (should_output_shallow() || !is_written(key) || (!should_ignore_dirty_flag() && !list.is_dirty()))
        return;
    write_key(key);
    m_emitter->array_open();
    for (const T& item : list)
        item.write_json(*m_emitter, item_write_flags(), m_parentModel);
    m_emitter->array_close();
    if (!should_keep_fields_dirty())
        list.clean();
}

template <typename T>
void Mapper::set(const std::string& key, const HasOne<T>& holder)
{
    if (should_output_shallow() || !is_written(key) || (!should_ignore_dirty_flag() && !holder.is_dirty()))
        return;
    write_key(key);
    if (holder.empty())
        m_emitter->null();
    else
        holder.get().write_json(*m_emitter, item_write_flags(), m_parentModel);
    if (!should_keep_fields_dirty())
        holder.clean();
}

template <typename T>
void Mapper::get(const std::string& key, Field<T>& field) const
{
    Json::Node value;
    if (find(key, value))
    {
        if (value.is_null())
            field.clear(true);
        else
        {
            T read{};
            read_value(value, read);
            field.set(read, true);
        }
        field.clean();
    }
    if (should_touch_fields())
        field.touch();
}

template <typename T>
void Mapper::get(const std::string& key, FlatCollectionField<T>& field) const
{
    Json::Node value;
    if (find(key, value))
    {
        if (value.is_null())
            field.clear(true);
        else
        {
            std::vector<T> values;
            for (const Json::Node& element : value.to_array())
            {
                T read{};
                read_value(element, read);
                values.push_back(std::move(read));
            }
            field.set(values, true);
        }
        field.clean();
    }
    if (should_touch_fields())
        field.touch();
}

template <typename T>
void Mapper::get(const std::string& key, HasMany<T>& list) const
{
    Json::Node value;
    if (!m_object.find(key, value) || value.is_null())
        return;
    const std::vector<Json::Node> elements = value.to_array();
    list.clear();
    for (const Json::Node& element : elements)
    {
        T item;
        item.read_json(element, item_read_flags(), true);
        list.push_back(std::move(item));
    }
    list.set_read();
    list.clean();
}

template <typename T>
void Mapper::get(const std::string& key, HasOne<T>& holder) const
{
    Json::Node value;
    if (!m_object.find(key, value) || value.is_null())
        return;
    T item;
    item.read_json(value, item_read_flags(), true);
    holder = item;
    holder.clean();
}

} // namespace restful_mapper
