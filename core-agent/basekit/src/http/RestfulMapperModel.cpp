/*
 * Moves field values between objects and JSON. A Mapper either writes through an emitter, its own
 * or a borrowed one, or reads from a JSON object, and the constructor picks the direction. Flags
 * decide which fields are written, whether a missing key is an error and whether dirty marks
 * survive. Writing must end with finish() or dump(), which close the object the constructor
 * opened.
 */
#include "RestfulMapperModel.h"

#include <cxxabi.h>

#include <cstdlib>
#include <limits>

namespace restful_mapper
{

void Primary::set(const std::string& value, bool keepClean)
{
    // The first set locks the field. Setting "7" again is accepted afterwards, "8" throws.
    if (m_locked && get() != value)
        throw std::runtime_error("Primary field is read-only");
    Field<std::string>::set(value, keepClean);
    m_locked = true;
}

Mapper::Mapper(int flags) : m_flags(flags), m_ownEmitter(std::make_unique<Json::Emitter>())
{
    m_emitter = m_ownEmitter.get();
    if (!should_output_single_field())
    {
        m_emitter->map_open();
        m_open = true;
    }
}

// The emitter is borrowed and must outlive this mapper.
Mapper::Mapper(Json::Emitter& emitter, int flags) : m_flags(flags), m_emitter(&emitter)
{
    if (!should_output_single_field())
    {
        m_emitter->map_open();
        m_open = true;
    }
}

Mapper::Mapper(const std::string& json, int flags) : m_flags(flags), m_parser(std::make_unique<Json::Parser>())
{
    m_parser->load(json);
    m_object = m_parser->root();
    if (!m_object.is_object())
        throw Json::ParserError("JSON text is not an object");
}

Mapper::Mapper(const Json::Node& object, int flags) : m_flags(flags), m_object(object)
{
    if (!m_object.is_object())
        throw Json::ParserError("JSON node \"" + object.name() + "\" is not an object");
}

// Destruction does not close an open map, so a borrowed emitter needs finish() first.
Mapper::~Mapper() = default;

void Mapper::set(const std::string& key, const Primary& field)
{
    // An empty key is left out altogether, not written as null.
    if (!is_written(key) || !should_include_primary_key() || field.empty())
        return;
    write_key(key);
    m_emitter->string(field.get());
    if (!should_keep_fields_dirty())
        field.clean();
}

void Mapper::write_key(const std::string& key)
{
    // Single-field output is the bare value, with no map around it and hence no key.
    if (!should_output_single_field())
        m_emitter->key(key);
}

void Mapper::finish()
{
    // Clearing m_open makes a second call harmless, so dump() may follow finish() or be repeated.
    if (m_open)
    {
        m_emitter->map_close();
        m_open = false;
    }
}

std::string Mapper::dump()
{
    finish();
    return m_emitter->text();
}

void Mapper::get(const std::string& key, Primary& field) const
{
    Json::Node value;
    if (find(key, value))
    {
        // The answer names the key: whatever was there before gives way.
        field = Primary();
        // A null leaves the field empty and unlocked by the reset above. An absent key leaves the
        // old value alone, or makes find() throw.
        if (!value.is_null())
            field.set(value.to_string(), true);
        field.clean();
    }
    if (should_touch_fields())
        field.touch();
}

bool Mapper::find(const std::string& key, Json::Node& out) const
{
    if (m_object.find(key, out))
        return true;
    if (!should_ignore_missing_fields())
        throw std::runtime_error("JSON node \"" + key + "\" not found");
    return false;
}

void Mapper::read_value(const Json::Node& node, std::int32_t& out)
{
    // Read as 64 bits first so that the range can be checked: 2147483647 passes, 2147483648 throws
    // instead of wrapping.
    const std::int64_t value = node.to_int64();
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        throw Json::ParserError("JSON node \"" + node.name() + "\" is out of the 32-bit range");
    out = static_cast<std::int32_t>(value);
}

std::string demangle_type_name(const char* mangled)
{
    int status = 0;
    // The returned buffer comes from malloc and belongs to this function, so it is copied and then
    // freed. On failure the mangled name is returned.
    char* readable = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    if (status != 0 || readable == nullptr)
        return mangled;
    std::string name(readable);
    std::free(readable);
    return name;
}

} // namespace restful_mapper
