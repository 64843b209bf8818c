/*
 * Binds the attribute's fields to their key names and tells the REST model its endpoint and its
 * primary key, the uuid.
 */
#include "GFontServerAttribute.h"

using restful_mapper::model_key;
using restful_mapper::ModelKeys;
using restful_mapper::Primary;
using restful_mapper::SModelKey;

const std::string GFontServerAttribute::kClassificationCategory = "classifications";
const std::string GFontServerAttribute::kFoundryCategory = "foundries";
const std::string GFontServerAttribute::kStyleCategory = "styles";
const std::string GFontServerAttribute::kTagCategory = "tags";

ModelKeys<GFontServerAttribute> GFontServerAttribute::keys() const
{
    // The table is static, so it outlives the call that returns it. A new field needs its own
    // entry here to be among the model's keys.
    static constexpr SModelKey<GFontServerAttribute> kKeys[] = {
        model_key<&GFontServerAttribute::uuid>("uuid"),
        model_key<&GFontServerAttribute::name>("name"),
        model_key<&GFontServerAttribute::date_updated>("date_updated"),
        model_key<&GFontServerAttribute::is_locked>("is_locked"),
    };
    return kKeys;
}

std::string GFontServerAttribute::endpoint() const
{
    return "metadata";
}

const Primary& GFontServerAttribute::primary() const
{
    return uuid;
}
