#include "GFontServerLibrary.h"

using restful_mapper::model_key;
using restful_mapper::ModelKeys;
using restful_mapper::Primary;
using restful_mapper::SModelKey;

// ---- libraries ----

GFontServerLibrary::~GFontServerLibrary() = default;

ModelKeys<GFontServerLibrary> GFontServerLibrary::keys() const
{
    static constexpr SModelKey<GFontServerLibrary> kKeys[] = {
        model_key<&GFontServerLibrary::uuid>("uuid"),
        model_key<&GFontServerLibrary::name>("name"),
        model_key<&GFontServerLibrary::created>("created"),
        model_key<&GFontServerLibrary::isCohortiaLib>("is_cohortia"),
    };
    return kKeys;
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

ModelKeys<GFontServerLibraryCollection> GFontServerLibraryCollection::keys() const
{
    static constexpr SModelKey<GFontServerLibraryCollection> kKeys[] = {
        model_key<&GFontServerLibraryCollection::libraries>("libraries"),
    };
    return kKeys;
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

ModelKeys<GFontServerSmartSearch> GFontServerSmartSearch::keys() const
{
    static constexpr SModelKey<GFontServerSmartSearch> kKeys[] = {
        model_key<&GFontServerSmartSearch::uuid>("uuid"),
        model_key<&GFontServerSmartSearch::name>("name"),
        model_key<&GFontServerSmartSearch::query>("query"),
        model_key<&GFontServerSmartSearch::date_updated>("date_updated"),
    };
    return kKeys;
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

ModelKeys<GFontServerSmartSearchCollection> GFontServerSmartSearchCollection::keys() const
{
    static constexpr SModelKey<GFontServerSmartSearchCollection> kKeys[] = {
        model_key<&GFontServerSmartSearchCollection::smartsearches>("smartsearches"),
    };
    return kKeys;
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

ModelKeys<GFontServerFavorite> GFontServerFavorite::keys() const
{
    static constexpr SModelKey<GFontServerFavorite> kKeys[] = {
        model_key<&GFontServerFavorite::font_identifier>("font_identifier"),
        model_key<&GFontServerFavorite::is_favorite>("is_favorite"),
        model_key<&GFontServerFavorite::date_updated>("date_updated"),
    };
    return kKeys;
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

ModelKeys<GFontServerFavoritesCollection> GFontServerFavoritesCollection::keys() const
{
    static constexpr SModelKey<GFontServerFavoritesCollection> kKeys[] = {
        model_key<&GFontServerFavoritesCollection::font_favorites>("font_favorites"),
    };
    return kKeys;
}

std::string GFontServerFavoritesCollection::endpoint() const
{
    return "favorites";
}

const Primary& GFontServerFavoritesCollection::primary() const
{
    return uuid;
}
