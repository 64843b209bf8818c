#pragma once

// The font server's libraries, smart searches and favourites as REST models
// (RestfulMapperModel.h), each as one record and as the list the server
// answers:
//
//   GFontServerLibrary, GFontServerLibraryCollection         "libraries"
//   GFontServerSmartSearch, GFontServerSmartSearchCollection "smartsearches"
//   GFontServerFavorite, GFontServerFavoritesCollection      "favorites"
//
// A record's own key ("uuid", or a favourite's "font_identifier") never goes
// into the body of its POST or PUT; it travels in the URL and in answers, and
// inside a list every item carries it. Values are texts except the Booleans
// "is_cohortia" and "is_favorite"; dates are ISO 8601 texts, carried as they
// are. Plain values without locks, used by one thread at a time.

#include <string>

#include "GTypes.h"
#include "RestfulMapperModel.h"

class GFontServerLibrary : public restful_mapper::Model<GFontServerLibrary>
{
public:
    restful_mapper::Primary uuid;
    restful_mapper::Field<std::string> name;
    // ISO 8601 creation time.
    restful_mapper::Field<std::string> created;
    // A team library (kWorkgroupType_Cohortia locally).
    restful_mapper::Field<bool> isCohortiaLib;
    // The local library paired with a record being created; never mapped.
    TUInt32 id = 0;

    ~GFontServerLibrary() override;
    restful_mapper::ModelKeys<GFontServerLibrary> keys() const override;
    std::string endpoint() const override;
    const restful_mapper::Primary& primary() const override;
};

class GFontServerLibraryCollection : public restful_mapper::Model<GFontServerLibraryCollection>
{
public:
    restful_mapper::Primary uuid; // never set
    restful_mapper::HasMany<GFontServerLibrary> libraries;

    ~GFontServerLibraryCollection() override;
    restful_mapper::ModelKeys<GFontServerLibraryCollection> keys() const override;
    std::string endpoint() const override;
    const restful_mapper::Primary& primary() const override;
};

class GFontServerSmartSearch : public restful_mapper::Model<GFontServerSmartSearch>
{
public:
    restful_mapper::Primary uuid;
    restful_mapper::Field<std::string> name;
    // The smart set's query XML, its entities escaped by the sender.
    restful_mapper::Field<std::string> query;
    restful_mapper::Field<std::string> date_updated;

    ~GFontServerSmartSearch() override;
    restful_mapper::ModelKeys<GFontServerSmartSearch> keys() const override;
    std::string endpoint() const override;
    const restful_mapper::Primary& primary() const override;
};

class GFontServerSmartSearchCollection : public restful_mapper::Model<GFontServerSmartSearchCollection>
{
public:
    restful_mapper::Primary uuid; // never set
    restful_mapper::HasMany<GFontServerSmartSearch> smartsearches;

    ~GFontServerSmartSearchCollection() override;
    restful_mapper::ModelKeys<GFontServerSmartSearchCollection> keys() const override;
    std::string endpoint() const override;
    const restful_mapper::Primary& primary() const override;
};

class GFontServerFavorite : public restful_mapper::Model<GFontServerFavorite>
{
public:
    restful_mapper::Primary font_identifier;
    restful_mapper::Field<bool> is_favorite;
    restful_mapper::Field<std::string> date_updated;

    ~GFontServerFavorite() override;
    restful_mapper::ModelKeys<GFontServerFavorite> keys() const override;
    std::string endpoint() const override;
    const restful_mapper::Primary& primary() const override;
};

class GFontServerFavoritesCollection : public restful_mapper::Model<GFontServerFavoritesCollection>
{
public:
    restful_mapper::Primary uuid; // never set
    restful_mapper::HasMany<GFontServerFavorite> font_favorites;

    ~GFontServerFavoritesCollection() override;
    restful_mapper::ModelKeys<GFontServerFavoritesCollection> keys() const override;
    std::string endpoint() const override;
    const restful_mapper::Primary& primary() const override;
};
