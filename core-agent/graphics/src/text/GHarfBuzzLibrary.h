#pragma once

// HarfBuzz, opened at the first font made for drawing rather than at program
// start: with GLib, graphite2 and PCRE2 it is four shared objects that every
// program linking graphics (the SDK's clients, fontctl, the agent) loaded,
// though most runs never draw a line of text.
#include <hb-ft.h>
#include <hb.h>

// The entry points the text layer uses.
struct SHarfBuzzLibrary
{
    decltype(&hb_ft_font_create_referenced) ft_font_create_referenced;
    decltype(&hb_font_destroy) font_destroy;
    decltype(&hb_buffer_create) buffer_create;
    decltype(&hb_buffer_destroy) buffer_destroy;
    decltype(&hb_buffer_add_utf8) buffer_add_utf8;
    decltype(&hb_buffer_guess_segment_properties) buffer_guess_segment_properties;
    decltype(&hb_buffer_get_glyph_infos) buffer_get_glyph_infos;
    decltype(&hb_buffer_get_glyph_positions) buffer_get_glyph_positions;
    decltype(&hb_shape) shape;
};

// The opened library, or null (logged) when it cannot be opened; the same
// for the life of the process. Any thread.
const SHarfBuzzLibrary* GetHarfBuzzLibrary();
