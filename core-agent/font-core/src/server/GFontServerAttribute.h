#pragma once

// One attribute value of the font server (a classification, foundry, style
// or tag) as a REST model (RestfulMapperModel.h), and the four kind names,
// which are both the kinds' URL segments (metadata/<kind>) and the category
// arguments of the attribute calls. The value lists and the value-to-font
// relations are GFontServerAttributesCollection.h, above this layer; the
// value sits here because the font-server interface hands it out.
//
// A value travels only inside a collection, so its "uuid" is written with
// it. Dates are ISO 8601 texts, carried unparsed. A plain value without
// locks, one thread at a time; the kind names are made before any thread
// starts and never change.

#include <string>

#include "RestfulMapperModel.h"

class GFontServerAttribute : public restful_mapper::Model<GFontServerAttribute>
{
public:
    static const std::string kClassificationCategory; // "classifications"
    static const std::string kFoundryCategory;        // "foundries"
    static const std::string kStyleCategory;          // "styles"
    static const std::string kTagCategory;            // "tags" (keywords locally)

    restful_mapper::Primary uuid;
    restful_mapper::Field<std::string> name;
    restful_mapper::Field<std::string> date_updated;
    // Meaningful for every kind but tags.
    restful_mapper::Field<bool> is_locked;

    restful_mapper::ModelKeys<GFontServerAttribute> keys() const override;
    std::string endpoint() const override;
    const restful_mapper::Primary& primary() const override;
};
