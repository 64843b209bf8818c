#pragma once

// The anonymous usage report posted to "metrics" (REST models,
// RestfulMapperModel.h): GFontClientMetrics at the top with its nested
// records, each written as an object or as null while its holder is empty.
//
//   client_version
//   system          GFontClientSystemMetrics ("platform" is "linux")
//   general         GFontClientGeneralMetrics
//   attributes      GFontClientAttributesMetrics
//   fonts           GFontClientFontMetrics: counts, types, activations
//   libraries_sets  GFontClientLibraryMetrics
//   plugins         GFontClientPluginMetrics
//
// Counters are signed 64-bit JSON integers. The nested records have no key
// and no endpoint: they travel only inside their parent. Every field starts
// null; nothing here sets a default. Plain values built and sent by one
// thread.

#include <string>

#include "RestfulMapperModel.h"

// The keys of the per-format counts, in the order they are sent; the font-type
// and activation counts both carry them.
#define FM_FONT_FORMAT_COUNT_KEYS(X) X(ot_ps) X(ot_tt) X(tt) X(ps) X(ps_mm) X(ttc) X(cid) X(ocf) X(unknown)
#define FM_FONT_COUNT_FIELD(name) restful_mapper::Field<std::int64_t> name;

// The machine.
class GFontClientSystemMetrics : public restful_mapper::Model<GFontClientSystemMetrics>
{
public:
    restful_mapper::Field<std::string> platform;
    restful_mapper::Field<std::string> os_version;
    restful_mapper::Field<std::int64_t> cpu_cores;
    restful_mapper::Field<std::int64_t> cpu_speed;
    restful_mapper::Field<std::int64_t> cpu_bits;
    restful_mapper::Field<std::int64_t> total_memory;
    restful_mapper::Field<std::string> language;

    restful_mapper::ModelKeys<GFontClientSystemMetrics> keys() const override;
};

// Feature use since the last report, and settings.
class GFontClientGeneralMetrics : public restful_mapper::Model<GFontClientGeneralMetrics>
{
public:
    restful_mapper::Field<std::int64_t> app_num_launches;
    restful_mapper::Field<std::int64_t> archive_archive;
    restful_mapper::Field<std::int64_t> archive_restore;
    restful_mapper::Field<std::int64_t> glyphwindow_num_uses;
    restful_mapper::Field<std::int64_t> kinseeker_num_uses;
    restful_mapper::Field<std::int64_t> tempfonts_num_invoked;
    restful_mapper::Field<std::int64_t> cachecleaner_num_uses;
    restful_mapper::Field<std::int64_t> help_num_uses;
    restful_mapper::Field<std::int64_t> collect_num_uses;
    restful_mapper::Field<std::int64_t> quicksearch_num_uses;
    restful_mapper::Field<std::int64_t> find_num_uses;
    restful_mapper::Field<bool> vault_defaultlocation;
    restful_mapper::Field<bool> google_fonts_enabled;
    restful_mapper::Field<bool> family_view;
    restful_mapper::Field<std::string> preview_mode;
    restful_mapper::Field<std::string> app_language;

    restful_mapper::ModelKeys<GFontClientGeneralMetrics> keys() const override;
};

// Fonts with custom attribute values.
class GFontClientAttributesMetrics : public restful_mapper::Model<GFontClientAttributesMetrics>
{
public:
    restful_mapper::Field<std::int64_t> custom_classifications_assigned_count;
    restful_mapper::Field<std::int64_t> custom_foundries_assigned_count;
    restful_mapper::Field<std::int64_t> custom_styles_assigned_count;
    restful_mapper::Field<std::int64_t> custom_tags_assigned_count;

    restful_mapper::ModelKeys<GFontClientAttributesMetrics> keys() const override;
};

// Fonts by where they are and what they are.
class GFontClientFontCountMetrics : public restful_mapper::Model<GFontClientFontCountMetrics>
{
public:
    restful_mapper::Field<std::int64_t> total;
    restful_mapper::Field<std::int64_t> system;
    restful_mapper::Field<std::int64_t> vault;
    restful_mapper::Field<std::int64_t> inplace;
    restful_mapper::Field<std::int64_t> typekit;
    restful_mapper::Field<std::int64_t> corrupt;
    restful_mapper::Field<std::int64_t> favorite;

    restful_mapper::ModelKeys<GFontClientFontCountMetrics> keys() const override;
};

// Fonts by format.
class GFontClientFontTypeCountMetrics : public restful_mapper::Model<GFontClientFontTypeCountMetrics>
{
public:
    FM_FONT_FORMAT_COUNT_KEYS(FM_FONT_COUNT_FIELD)

    restful_mapper::ModelKeys<GFontClientFontTypeCountMetrics> keys() const override;
};

// Active fonts: the system ones, then by format.
class GFontClientFontActivationCountMetrics : public restful_mapper::Model<GFontClientFontActivationCountMetrics>
{
public:
    restful_mapper::Field<std::int64_t> system;
    FM_FONT_FORMAT_COUNT_KEYS(FM_FONT_COUNT_FIELD)

    restful_mapper::ModelKeys<GFontClientFontActivationCountMetrics> keys() const override;
};

// Font counts.
class GFontClientFontMetrics : public restful_mapper::Model<GFontClientFontMetrics>
{
public:
    restful_mapper::HasOne<GFontClientFontCountMetrics> counts;
    restful_mapper::HasOne<GFontClientFontTypeCountMetrics> types;
    restful_mapper::HasOne<GFontClientFontActivationCountMetrics> activations;

    restful_mapper::ModelKeys<GFontClientFontMetrics> keys() const override;
};

// Libraries (the sum, then by kind) and their sets.
class GFontClientLibraryMetrics : public restful_mapper::Model<GFontClientLibraryMetrics>
{
public:
    restful_mapper::Field<std::int64_t> libraries_count;
    restful_mapper::Field<std::int64_t> local_personal_count;
    restful_mapper::Field<std::int64_t> vellumix_count;
    restful_mapper::Field<std::int64_t> cohortia_count;
    restful_mapper::Field<std::int64_t> sets_count;
    restful_mapper::Field<std::int64_t> appsets_count;

    restful_mapper::ModelKeys<GFontClientLibraryMetrics> keys() const override;
};

// Installed host plug-ins and the host applications found.
class GFontClientPluginMetrics : public restful_mapper::Model<GFontClientPluginMetrics>
{
public:
    restful_mapper::FlatCollectionField<std::string> installed;
    restful_mapper::FlatCollectionField<std::string> host_apps;

    restful_mapper::ModelKeys<GFontClientPluginMetrics> keys() const override;
};

// The whole report; POST "metrics".
class GFontClientMetrics : public restful_mapper::Model<GFontClientMetrics>
{
public:
    restful_mapper::Primary uuid; // never set
    restful_mapper::Field<std::string> client_version;
    restful_mapper::HasOne<GFontClientSystemMetrics> system;
    restful_mapper::HasOne<GFontClientGeneralMetrics> general;
    restful_mapper::HasOne<GFontClientAttributesMetrics> attributes;
    restful_mapper::HasOne<GFontClientFontMetrics> fonts;
    restful_mapper::HasOne<GFontClientLibraryMetrics> libraries_sets;
    restful_mapper::HasOne<GFontClientPluginMetrics> plugins;

    restful_mapper::ModelKeys<GFontClientMetrics> keys() const override;
    std::string endpoint() const override;
    const restful_mapper::Primary& primary() const override;
};
