#include "GFontClientMetrics.h"

#define FM_FONT_COUNT_SET(name) mapper.set(#name, name);
#define FM_FONT_COUNT_GET(name) mapper.get(#name, name);

using restful_mapper::Mapper;
using restful_mapper::Primary;

// ---- GFontClientSystemMetrics ----

void GFontClientSystemMetrics::map_set(Mapper& mapper) const
{
    mapper.set("platform", platform);
    mapper.set("os_version", os_version);
    mapper.set("cpu_cores", cpu_cores);
    mapper.set("cpu_speed", cpu_speed);
    mapper.set("cpu_bits", cpu_bits);
    mapper.set("total_memory", total_memory);
    mapper.set("language", language);
}

void GFontClientSystemMetrics::map_get(const Mapper& mapper)
{
    mapper.get("platform", platform);
    mapper.get("os_version", os_version);
    mapper.get("cpu_cores", cpu_cores);
    mapper.get("cpu_speed", cpu_speed);
    mapper.get("cpu_bits", cpu_bits);
    mapper.get("total_memory", total_memory);
    mapper.get("language", language);
}

// ---- GFontClientGeneralMetrics ----

void GFontClientGeneralMetrics::map_set(Mapper& mapper) const
{
    mapper.set("app_num_launches", app_num_launches);
    mapper.set("archive_archive", archive_archive);
    mapper.set("archive_restore", archive_restore);
    mapper.set("glyphwindow_num_uses", glyphwindow_num_uses);
    mapper.set("kinseeker_num_uses", kinseeker_num_uses);
    mapper.set("tempfonts_num_invoked", tempfonts_num_invoked);
    mapper.set("cachecleaner_num_uses", cachecleaner_num_uses);
    mapper.set("help_num_uses", help_num_uses);
    mapper.set("collect_num_uses", collect_num_uses);
    mapper.set("quicksearch_num_uses", quicksearch_num_uses);
    mapper.set("find_num_uses", find_num_uses);
    mapper.set("google_fonts_enabled", google_fonts_enabled);
    mapper.set("vault_defaultlocation", vault_defaultlocation);
    mapper.set("family_view", family_view);
    mapper.set("preview_mode", preview_mode);
    mapper.set("app_language", app_language);
}

void GFontClientGeneralMetrics::map_get(const Mapper& mapper)
{
    mapper.get("app_num_launches", app_num_launches);
    mapper.get("archive_archive", archive_archive);
    mapper.get("archive_restore", archive_restore);
    mapper.get("glyphwindow_num_uses", glyphwindow_num_uses);
    mapper.get("kinseeker_num_uses", kinseeker_num_uses);
    mapper.get("tempfonts_num_invoked", tempfonts_num_invoked);
    mapper.get("cachecleaner_num_uses", cachecleaner_num_uses);
    mapper.get("help_num_uses", help_num_uses);
    mapper.get("collect_num_uses", collect_num_uses);
    mapper.get("quicksearch_num_uses", quicksearch_num_uses);
    mapper.get("find_num_uses", find_num_uses);
    mapper.get("google_fonts_enabled", google_fonts_enabled);
    mapper.get("vault_defaultlocation", vault_defaultlocation);
    mapper.get("family_view", family_view);
    mapper.get("preview_mode", preview_mode);
    mapper.get("app_language", app_language);
}

// ---- GFontClientAttributesMetrics ----

void GFontClientAttributesMetrics::map_set(Mapper& mapper) const
{
    mapper.set("custom_classifications_assigned_count", custom_classifications_assigned_count);
    mapper.set("custom_foundries_assigned_count", custom_foundries_assigned_count);
    mapper.set("custom_tags_assigned_count", custom_tags_assigned_count);
    mapper.set("custom_styles_assigned_count", custom_styles_assigned_count);
}

void GFontClientAttributesMetrics::map_get(const Mapper& mapper)
{
    mapper.get("custom_classifications_assigned_count", custom_classifications_assigned_count);
    mapper.get("custom_foundries_assigned_count", custom_foundries_assigned_count);
    mapper.get("custom_tags_assigned_count", custom_tags_assigned_count);
    mapper.get("custom_styles_assigned_count", custom_styles_assigned_count);
}

// ---- GFontClientFontCountMetrics ----

void GFontClientFontCountMetrics::map_set(Mapper& mapper) const
{
    mapper.set("total", total);
    mapper.set("system", system);
    mapper.set("vault", vault);
    mapper.set("inplace", inplace);
    mapper.set("typekit", typekit);
    mapper.set("corrupt", corrupt);
    mapper.set("favorite", favorite);
}

void GFontClientFontCountMetrics::map_get(const Mapper& mapper)
{
    mapper.get("total", total);
    mapper.get("system", system);
    mapper.get("vault", vault);
    mapper.get("inplace", inplace);
    mapper.get("typekit", typekit);
    mapper.get("corrupt", corrupt);
    mapper.get("favorite", favorite);
}

// ---- GFontClientFontTypeCountMetrics ----

void GFontClientFontTypeCountMetrics::map_set(Mapper& mapper) const
{
    FM_FONT_FORMAT_COUNT_KEYS(FM_FONT_COUNT_SET)
}

void GFontClientFontTypeCountMetrics::map_get(const Mapper& mapper)
{
    FM_FONT_FORMAT_COUNT_KEYS(FM_FONT_COUNT_GET)
}

// ---- GFontClientFontActivationCountMetrics ----

void GFontClientFontActivationCountMetrics::map_set(Mapper& mapper) const
{
    mapper.set("system", system);
    FM_FONT_FORMAT_COUNT_KEYS(FM_FONT_COUNT_SET)
}

void GFontClientFontActivationCountMetrics::map_get(const Mapper& mapper)
{
    mapper.get("system", system);
    FM_FONT_FORMAT_COUNT_KEYS(FM_FONT_COUNT_GET)
}

// ---- GFontClientFontMetrics ----

void GFontClientFontMetrics::map_set(Mapper& mapper) const
{
    mapper.set("counts", counts);
    mapper.set("types", types);
    mapper.set("activations", activations);
}

void GFontClientFontMetrics::map_get(const Mapper& mapper)
{
    mapper.get("counts", counts);
    mapper.get("types", types);
    mapper.get("activations", activations);
}

// ---- GFontClientLibraryMetrics ----

void GFontClientLibraryMetrics::map_set(Mapper& mapper) const
{
    mapper.set("libraries_count", libraries_count);
    mapper.set("local_personal_count", local_personal_count);
    mapper.set("vellumix_count", vellumix_count);
    mapper.set("cohortia_count", cohortia_count);
    mapper.set("sets_count", sets_count);
    mapper.set("appsets_count", appsets_count);
}

void GFontClientLibraryMetrics::map_get(const Mapper& mapper)
{
    mapper.get("libraries_count", libraries_count);
    mapper.get("local_personal_count", local_personal_count);
    mapper.get("vellumix_count", vellumix_count);
    mapper.get("cohortia_count", cohortia_count);
    mapper.get("sets_count", sets_count);
    mapper.get("appsets_count", appsets_count);
}

// ---- GFontClientPluginMetrics ----

void GFontClientPluginMetrics::map_set(Mapper& mapper) const
{
    mapper.set("installed", installed);
    mapper.set("host_apps", host_apps);
}

void GFontClientPluginMetrics::map_get(const Mapper& mapper)
{
    mapper.get("installed", installed);
    mapper.get("host_apps", host_apps);
}

// ---- GFontClientMetrics ----

void GFontClientMetrics::map_set(Mapper& mapper) const
{
    mapper.set("client_version", client_version);
    mapper.set("system", system);
    mapper.set("general", general);
    mapper.set("attributes", attributes);
    mapper.set("fonts", fonts);
    mapper.set("libraries_sets", libraries_sets);
    mapper.set("plugins", plugins);
}

void GFontClientMetrics::map_get(const Mapper& mapper)
{
    mapper.get("client_version", client_version);
    mapper.get("system", system);
    mapper.get("general", general);
    mapper.get("attributes", attributes);
    mapper.get("fonts", fonts);
    mapper.get("libraries_sets", libraries_sets);
    mapper.get("plugins", plugins);
}

std::string GFontClientMetrics::endpoint() const
{
    return "metrics";
}

const Primary& GFontClientMetrics::primary() const
{
    return uuid;
}
