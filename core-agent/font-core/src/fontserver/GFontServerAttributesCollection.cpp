#include "GFontServerAttributesCollection.h"

using restful_mapper::Mapper;
using restful_mapper::Primary;

namespace
{
const char* const kMetadata = "metadata";
const char* const kCollection = "metadata_collection";
} // namespace

// ---- values ----

void GFontServerAttributesCollection::map_set(Mapper& mapper) const
{
    mapper.set(kCollection, attributes);
}

void GFontServerAttributesCollection::map_get(const Mapper& mapper)
{
    mapper.get(kCollection, attributes);
}

std::string GFontServerAttributesCollection::endpoint() const
{
    return mEndpoint;
}

const Primary& GFontServerAttributesCollection::primary() const
{
    return uuid;
}

void GFontServerAttributesCollection::SetURLCategory(const std::string& category)
{
    mEndpoint = std::string(kMetadata) + "/" + category;
}

// ---- relations ----

void GFontServerAttributeRelation::map_set(Mapper& mapper) const
{
    mapper.set("metadata_uuid", metadata_uuid);
    mapper.set("font_identifier", font_identifier);
    mapper.set("date_updated", date_updated);
}

void GFontServerAttributeRelation::map_get(const Mapper& mapper)
{
    mapper.get("metadata_uuid", metadata_uuid);
    mapper.get("font_identifier", font_identifier);
    mapper.get("date_updated", date_updated);
}

std::string GFontServerAttributeRelation::endpoint() const
{
    return kMetadata;
}

const Primary& GFontServerAttributeRelation::primary() const
{
    return font_identifier;
}

void GFontServerAttributeRelationsCollection::map_set(Mapper& mapper) const
{
    mapper.set(kCollection, relations);
}

void GFontServerAttributeRelationsCollection::map_get(const Mapper& mapper)
{
    mapper.get(kCollection, relations);
}

std::string GFontServerAttributeRelationsCollection::endpoint() const
{
    return mEndpoint;
}

const Primary& GFontServerAttributeRelationsCollection::primary() const
{
    return uuid;
}

void GFontServerAttributeRelationsCollection::SetURLCategory(const std::string& category)
{
    mEndpoint = std::string(kMetadata) + "/" + category + "/fonts";
}
