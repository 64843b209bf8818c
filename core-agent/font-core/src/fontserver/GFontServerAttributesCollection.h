#pragma once

// The font server's attribute lists as REST models (RestfulMapperModel.h):
// the values of one kind (GFontServerAttributesCollection, metadata/<kind>)
// and the relations that tie values to fonts (one GFontServerAttributeRelation
// each; GFontServerAttributeRelationsCollection, metadata/<kind>/fonts). Both
// lists travel under "metadata_collection". The kind is one of the category
// texts of GFontServerAttribute, given to SetURLCategory before each request;
// a collection copied from one made without it has no URL path until it is
// called. Plain values without locks, one thread at a time.

#include <string>

#include "GFontServerAttribute.h"
#include "RestfulMapperModel.h"

class GFontServerAttributesCollection : public restful_mapper::Model<GFontServerAttributesCollection>
{
public:
    restful_mapper::Primary uuid; // never set
    restful_mapper::HasMany<GFontServerAttribute> attributes;

    restful_mapper::ModelKeys<GFontServerAttributesCollection> keys() const override;
    // The URL path as set, unchecked.
    std::string endpoint() const override;
    const restful_mapper::Primary& primary() const override;

    // metadata/<category>.
    void SetURLCategory(const std::string& category);

private:
    std::string mEndpoint;
};

class GFontServerAttributeRelation : public restful_mapper::Model<GFontServerAttributeRelation>
{
public:
    restful_mapper::Primary font_identifier;
    restful_mapper::Field<std::string> metadata_uuid;
    restful_mapper::Field<std::string> date_updated;

    restful_mapper::ModelKeys<GFontServerAttributeRelation> keys() const override;
    std::string endpoint() const override;
    const restful_mapper::Primary& primary() const override;
};

class GFontServerAttributeRelationsCollection : public restful_mapper::Model<GFontServerAttributeRelationsCollection>
{
public:
    restful_mapper::Primary uuid; // never set
    restful_mapper::HasMany<GFontServerAttributeRelation> relations;

    restful_mapper::ModelKeys<GFontServerAttributeRelationsCollection> keys() const override;
    std::string endpoint() const override;
    const restful_mapper::Primary& primary() const override;

    // metadata/<category>/fonts.
    void SetURLCategory(const std::string& category);

private:
    std::string mEndpoint;
};
