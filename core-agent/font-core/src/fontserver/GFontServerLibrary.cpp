#include "GFontServerLibrary.h"

using restful_mapper::Mapper;
using restful_mapper::Primary;

// ---- libraries ----

GFontServerLibrary::~GFontServerLibrary() = default;

void GFontServerLibrary::map_set(Mapper& mapper) const
{
    mapper.set("uuid", uuid);
    mapper.set("name", name);
    mapper.set("created", created);
    mapper.set("is_cohortia", isCohortiaLib);
}

void GFontServerLibrary::map_get(const Mapper& mapper)
{
    mapper.get("uuid", uuid);
    mapper.get("name", name);
    mapper.get("created", created);
    mapper.get("is_cohortia", isCohortiaLib);
}

std::string GFontServerLibrary::endpoint() const
{
    return "libraries";
}

const Primary& GFontServerLibrary::primary() const
{
    return uuid;
}

GFontServerLibraryCollection::~GFontServerLibraryCollection() = default;

void GFontServerLibraryCollection::map_set(Mapper& mapper) const
{
    mapper.set("libraries", libraries);
}

void GFontServerLibraryCollection::map_get(const Mapper& mapper)
{
    mapper.get("libraries", libraries);
}

std::string GFontServerLibraryCollection::endpoint() const
{
    return "libraries";
}

const Primary& GFontServerLibraryCollection::primary() const
{
    return uuid;
}

// ---- smart searches ----

GFontServerSmartSearch::~GFontServerSmartSearch() = default;

void GFontServerSmartSearch::map_set(Mapper& mapper) const
{
    mapper.set("uuid", uuid);
    mapper.set("name", name);
    mapper.set("query", query);
    mapper.set("date_updated", date_updated);
}

void GFontServerSmartSearch::map_get(const Mapper& mapper)
{
    mapper.get("uuid", uuid);
    mapper.get("name", name);
    mapper.get("query", query);
    mapper.get("date_updated", date_updated);
}

std::string GFontServerSmartSearch::endpoint() const
{
    return "smartsearches";
}

const Primary& GFontServerSmartSearch::primary() const
{
    return uuid;
}

GFontServerSmartSearchCollection::~GFontServerSmartSearchCollection() = default;

void GFontServerSmartSearchCollection::map_set(Mapper& mapper) const
{
    mapper.set("smartsearches", smartsearches);
}

void GFontServerSmartSearchCollection::map_get(const Mapper& mapper)
{
    mapper.get("smartsearches", smartsearches);
}

std::string GFontServerSmartSearchCollection::endpoint() const
{
    return "smartsearches";
}

const Primary& GFontServerSmartSearchCollection::primary() const
{
    return uuid;
}

// ---- favourites ----

GFontServerFavorite::~GFontServerFavorite() = default;

void GFontServerFavorite::map_set(Mapper& mapper) const
{
    mapper.set("font_identifier", font_identifier);
    mapper.set("is_favorite", is_favorite);
    mapper.set("date_updated", date_updated);
}

void GFontServerFavorite::map_get(const Mapper& mapper)
{
    mapper.get("font_identifier", font_identifier);
    mapper.get("is_favorite", is_favorite);
    mapper.get("date_updated", date_updated);
}

std::string GFontServerFavorite::endpoint() const
{
    return "favorites";
}

const Primary& GFontServerFavorite::primary() const
{
    return font_identifier;
}

GFontServerFavoritesCollection::~GFontServerFavoritesCollection() = default;

void GFontServerFavoritesCollection::map_set(Mapper& mapper) const
{
    mapper.set("font_favorites", font_favorites);
}

void GFontServerFavoritesCollection::map_get(const Mapper& mapper)
{
    mapper.get("font_favorites", font_favorites);
}

std::string GFontServerFavoritesCollection::endpoint() const
{
    return "favorites";
}

const Primary& GFontServerFavoritesCollection::primary() const
{
    return uuid;
}
