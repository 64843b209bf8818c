#include "GFontServerAttributesCollection.h"

using restful_mapper::model_key;
using restful_mapper::ModelKeys;
using restful_mapper::Primary;
using restful_mapper::SModelKey;

namespace
{
const char* const kMetadata = "metadata";
constexpr const char* kCollection = "metadata_collection";
} // namespace

// ---- values ----

ModelKeys<GFontServerAttributesCollection> GFontServerAttributesCollection::keys() const
{
    static constexpr SModelKey<GFontServerAttributesCollection> kKeys[] = {
        model_key<&GFontServerAttributesCollection::attributes>(kCollection),
    };
    return kKeys;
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

ModelKeys<GFontServerAttributeRelation> GFontServerAttributeRelation::keys() const
{
    static constexpr SModelKey<GFontServerAttributeRelation> kKeys[] = {
        model_key<&GFontServerAttributeRelation::metadata_uuid>("metadata_uuid"),
        model_key<&GFontServerAttributeRelation::font_identifier>("font_identifier"),
        model_key<&GFontServerAttributeRelation::date_updated>("date_updated"),
    };
    return kKeys;
}

std::string GFontServerAttributeRelation::endpoint() const
{
    return kMetadata;
}

const Primary& GFontServerAttributeRelation::primary() const
{
    return font_identifier;
}

ModelKeys<GFontServerAttributeRelationsCollection> GFontServerAttributeRelationsCollection::keys() const
{
    static constexpr SModelKey<GFontServerAttributeRelationsCollection> kKeys[] = {
        model_key<&GFontServerAttributeRelationsCollection::relations>(kCollection),
    };
    return kKeys;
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
