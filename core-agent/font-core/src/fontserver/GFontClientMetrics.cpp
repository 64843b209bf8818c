#include "GFontClientMetrics.h"

using restful_mapper::model_key;
using restful_mapper::ModelKeys;
using restful_mapper::Primary;
using restful_mapper::SModelKey;

// ---- GFontClientSystemMetrics ----

ModelKeys<GFontClientSystemMetrics> GFontClientSystemMetrics::keys() const
{
    static constexpr SModelKey<GFontClientSystemMetrics> kKeys[] = {
        model_key<&GFontClientSystemMetrics::platform>("platform"),
        model_key<&GFontClientSystemMetrics::os_version>("os_version"),
        model_key<&GFontClientSystemMetrics::cpu_cores>("cpu_cores"),
        model_key<&GFontClientSystemMetrics::cpu_speed>("cpu_speed"),
        model_key<&GFontClientSystemMetrics::cpu_bits>("cpu_bits"),
        model_key<&GFontClientSystemMetrics::total_memory>("total_memory"),
        model_key<&GFontClientSystemMetrics::language>("language"),
    };
    return kKeys;
}

// ---- GFontClientGeneralMetrics ----

ModelKeys<GFontClientGeneralMetrics> GFontClientGeneralMetrics::keys() const
{
    static constexpr SModelKey<GFontClientGeneralMetrics> kKeys[] = {
        model_key<&GFontClientGeneralMetrics::app_num_launches>("app_num_launches"),
        model_key<&GFontClientGeneralMetrics::archive_archive>("archive_archive"),
        model_key<&GFontClientGeneralMetrics::archive_restore>("archive_restore"),
        model_key<&GFontClientGeneralMetrics::glyphwindow_num_uses>("glyphwindow_num_uses"),
        model_key<&GFontClientGeneralMetrics::kinseeker_num_uses>("kinseeker_num_uses"),
        model_key<&GFontClientGeneralMetrics::tempfonts_num_invoked>("tempfonts_num_invoked"),
        model_key<&GFontClientGeneralMetrics::cachecleaner_num_uses>("cachecleaner_num_uses"),
        model_key<&GFontClientGeneralMetrics::help_num_uses>("help_num_uses"),
        model_key<&GFontClientGeneralMetrics::collect_num_uses>("collect_num_uses"),
        model_key<&GFontClientGeneralMetrics::quicksearch_num_uses>("quicksearch_num_uses"),
        model_key<&GFontClientGeneralMetrics::find_num_uses>("find_num_uses"),
        model_key<&GFontClientGeneralMetrics::google_fonts_enabled>("google_fonts_enabled"),
        model_key<&GFontClientGeneralMetrics::vault_defaultlocation>("vault_defaultlocation"),
        model_key<&GFontClientGeneralMetrics::family_view>("family_view"),
        model_key<&GFontClientGeneralMetrics::preview_mode>("preview_mode"),
        model_key<&GFontClientGeneralMetrics::app_language>("app_language"),
    };
    return kKeys;
}

// ---- GFontClientAttributesMetrics ----

ModelKeys<GFontClientAttributesMetrics> GFontClientAttributesMetrics::keys() const
{
    static constexpr SModelKey<GFontClientAttributesMetrics> kKeys[] = {
        model_key<&GFontClientAttributesMetrics::custom_classifications_assigned_count>(
            "custom_classifications_assigned_count"),
        model_key<&GFontClientAttributesMetrics::custom_foundries_assigned_count>("custom_foundries_assigned_count"),
        model_key<&GFontClientAttributesMetrics::custom_tags_assigned_count>("custom_tags_assigned_count"),
        model_key<&GFontClientAttributesMetrics::custom_styles_assigned_count>("custom_styles_assigned_count"),
    };
    return kKeys;
}

// ---- GFontClientFontCountMetrics ----

ModelKeys<GFontClientFontCountMetrics> GFontClientFontCountMetrics::keys() const
{
    static constexpr SModelKey<GFontClientFontCountMetrics> kKeys[] = {
        model_key<&GFontClientFontCountMetrics::total>("total"),
        model_key<&GFontClientFontCountMetrics::system>("system"),
        model_key<&GFontClientFontCountMetrics::vault>("vault"),
        model_key<&GFontClientFontCountMetrics::inplace>("inplace"),
        model_key<&GFontClientFontCountMetrics::typekit>("typekit"),
        model_key<&GFontClientFontCountMetrics::corrupt>("corrupt"),
        model_key<&GFontClientFontCountMetrics::favorite>("favorite"),
    };
    return kKeys;
}

// ---- GFontClientFontTypeCountMetrics ----

ModelKeys<GFontClientFontTypeCountMetrics> GFontClientFontTypeCountMetrics::keys() const
{
#define FM_FONT_COUNT_KEY(name) model_key<&GFontClientFontTypeCountMetrics::name>(#name),
    static constexpr SModelKey<GFontClientFontTypeCountMetrics> kKeys[] = {
        FM_FONT_FORMAT_COUNT_KEYS(FM_FONT_COUNT_KEY)};
#undef FM_FONT_COUNT_KEY
    return kKeys;
}

// ---- GFontClientFontActivationCountMetrics ----

ModelKeys<GFontClientFontActivationCountMetrics> GFontClientFontActivationCountMetrics::keys() const
{
#define FM_FONT_COUNT_KEY(name) model_key<&GFontClientFontActivationCountMetrics::name>(#name),
    static constexpr SModelKey<GFontClientFontActivationCountMetrics> kKeys[] = {
        model_key<&GFontClientFontActivationCountMetrics::system>("system"),
        FM_FONT_FORMAT_COUNT_KEYS(FM_FONT_COUNT_KEY)};
#undef FM_FONT_COUNT_KEY
    return kKeys;
}

// ---- GFontClientFontMetrics ----

ModelKeys<GFontClientFontMetrics> GFontClientFontMetrics::keys() const
{
    static constexpr SModelKey<GFontClientFontMetrics> kKeys[] = {
        model_key<&GFontClientFontMetrics::counts>("counts"),
        model_key<&GFontClientFontMetrics::types>("types"),
        model_key<&GFontClientFontMetrics::activations>("activations"),
    };
    return kKeys;
}

// ---- GFontClientLibraryMetrics ----

ModelKeys<GFontClientLibraryMetrics> GFontClientLibraryMetrics::keys() const
{
    static constexpr SModelKey<GFontClientLibraryMetrics> kKeys[] = {
        model_key<&GFontClientLibraryMetrics::libraries_count>("libraries_count"),
        model_key<&GFontClientLibraryMetrics::local_personal_count>("local_personal_count"),
        model_key<&GFontClientLibraryMetrics::vellumix_count>("vellumix_count"),
        model_key<&GFontClientLibraryMetrics::cohortia_count>("cohortia_count"),
        model_key<&GFontClientLibraryMetrics::sets_count>("sets_count"),
        model_key<&GFontClientLibraryMetrics::appsets_count>("appsets_count"),
    };
    return kKeys;
}

// ---- GFontClientPluginMetrics ----

ModelKeys<GFontClientPluginMetrics> GFontClientPluginMetrics::keys() const
{
    static constexpr SModelKey<GFontClientPluginMetrics> kKeys[] = {
        model_key<&GFontClientPluginMetrics::installed>("installed"),
        model_key<&GFontClientPluginMetrics::host_apps>("host_apps"),
    };
    return kKeys;
}

// ---- GFontClientMetrics ----

ModelKeys<GFontClientMetrics> GFontClientMetrics::keys() const
{
    static constexpr SModelKey<GFontClientMetrics> kKeys[] = {
        model_key<&GFontClientMetrics::client_version>("client_version"),
        model_key<&GFontClientMetrics::system>("system"),
        model_key<&GFontClientMetrics::general>("general"),
        model_key<&GFontClientMetrics::attributes>("attributes"),
        model_key<&GFontClientMetrics::fonts>("fonts"),
        model_key<&GFontClientMetrics::libraries_sets>("libraries_sets"),
        model_key<&GFontClientMetrics::plugins>("plugins"),
    };
    return kKeys;
}

std::string GFontClientMetrics::endpoint() const
{
    return "metrics";
}

const Primary& GFontClientMetrics::primary() const
{
    return uuid;
}
