/*
 * Loads HarfBuzz at run time and fills a table of function pointers from it. The work is done on
 * the first call, and later calls return the same result.
 */
#include "GHarfBuzzLibrary.h"

#include "GSharedLibrary.h"

namespace
{
const char* const kLogId = "Graphics";
const char* const kSoname = "libharfbuzz.so.0";
}  // namespace

const SHarfBuzzLibrary* GetHarfBuzzLibrary()
{
    // A function-local static is initialised once even when threads race for it. A failure is kept
    // too, so a null result is not retried.
    static const SHarfBuzzLibrary* const sLibrary = []() -> const SHarfBuzzLibrary* {
        void* library = GSharedLibrary::OSOpen(kSoname, kLogId);
        if (library == nullptr)
            return nullptr;
        // Static, because its address is returned and must outlive the lambda.
        static SHarfBuzzLibrary hb;
        // The chain stops at the first symbol that cannot be resolved, and a partly filled table
        // is never handed out.
        const bool resolved =
            GSharedLibrary::Resolve(library, "hb_ft_font_create_referenced", hb.ft_font_create_referenced, kLogId) &&
            GSharedLibrary::Resolve(library, "hb_font_destroy", hb.font_destroy, kLogId) &&
            GSharedLibrary::Resolve(library, "hb_buffer_create", hb.buffer_create, kLogId) &&
            GSharedLibrary::Resolve(library, "hb_buffer_destroy", hb.buffer_destroy, kLogId) &&
            GSharedLibrary::Resolve(library, "hb_buffer_add_utf8", hb.buffer_add_utf8, kLogId) &&
            GSharedLibrary::Resolve(library, "hb_buffer_guess_segment_properties",
                                    hb.buffer_guess_segment_properties, kLogId) &&
            GSharedLibrary::Resolve(library, "hb_buffer_get_glyph_infos", hb.buffer_get_glyph_infos, kLogId) &&
            GSharedLibrary::Resolve(library, "hb_buffer_get_glyph_positions", hb.buffer_get_glyph_positions,
                                    kLogId) &&
            GSharedLibrary::Resolve(library, "hb_shape", hb.shape, kLogId);
        return resolved ? &hb : nullptr;
    }();
    return sLibrary;
}
