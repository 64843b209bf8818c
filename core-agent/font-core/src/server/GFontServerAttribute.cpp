#include "GFontServerAttribute.h"

using restful_mapper::Mapper;
using restful_mapper::Primary;

const std::string GFontServerAttribute::kClassificationCategory = "classifications";
const std::string GFontServerAttribute::kFoundryCategory = "foundries";
const std::string GFontServerAttribute::kStyleCategory = "styles";
const std::string GFontServerAttribute::kTagCategory = "tags";

void GFontServerAttribute::map_set(Mapper& mapper) const
{
    mapper.set("uuid", uuid);
    mapper.set("name", name);
    mapper.set("date_updated", date_updated);
    mapper.set("is_locked", is_locked);
}

void GFontServerAttribute::map_get(const Mapper& mapper)
{
    mapper.get("uuid", uuid);
    mapper.get("name", name);
    mapper.get("date_updated", date_updated);
    mapper.get("is_locked", is_locked);
}

std::string GFontServerAttribute::endpoint() const
{
    return "metadata";
}

const Primary& GFontServerAttribute::primary() const
{
    return uuid;
}
