/*
 * Runs UTF-8 text through HarfBuzz buffers. Shape returns positioned glyphs for a byte range,
 * while CodePoints stops before shaping and returns the decoded characters. Both clear their
 * output first and fail when the library cannot be loaded.
 */
#include "GTextShaper.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFont.h"
#include "GHarfBuzzLibrary.h"

namespace
{
const char* const kLogId = "Graphics";
const GLogger::LoggingLevel kErr = GLogger::kLoggingLevel_Error;
}  // namespace

TUInt32 GTextShaper::Shape(const GFont& font, const std::string& text, size_t start, size_t length,
                           std::vector<SShapedGlyph>& glyphs)
{
    glyphs.clear();
    // Written as a subtraction so that start + length cannot wrap: with 10 bytes and start 4, a
    // length of 7 exceeds 6 and is refused.
    CHK_COND(kErr, kLogId, start > text.size() || length > text.size() - start, CoreErrorCodes::kInvalidParam);
    const SHarfBuzzLibrary* hb = GetHarfBuzzLibrary();
    CHK_NULL(kErr, kLogId, hb, CoreErrorCodes::kNotSupported);
    hb_font_t* hbFont = static_cast<hb_font_t*>(font.GetHBFont());
    hb_buffer_t* buffer = hb->buffer_create();
    // The whole text is passed along with the range, so HarfBuzz sees the neighbouring characters
    // as context and clusters are byte offsets into the full text.
    hb->buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), static_cast<unsigned>(start),
                        static_cast<int>(length));
    // Shaping needs the direction and script, which are guessed from the added text.
    hb->buffer_guess_segment_properties(buffer);
    hb->shape(hbFont, buffer, nullptr, 0);
    unsigned int count = 0;
    const hb_glyph_info_t* infos = hb->buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb->buffer_get_glyph_positions(buffer, &count);
    glyphs.resize(count);
    // After shaping, the codepoint field holds a glyph index. The arrays belong to the buffer, so
    // they are copied before it is destroyed.
    for (unsigned int i = 0; i < count; ++i)
        glyphs[i] = {infos[i].codepoint,     infos[i].cluster,      positions[i].x_advance,
                     positions[i].y_advance, positions[i].x_offset, positions[i].y_offset};
    hb->buffer_destroy(buffer);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GTextShaper::CodePoints(const std::string& text, std::vector<std::pair<TUInt32, TUInt32>>& codePoints)
{
    codePoints.clear();
    const SHarfBuzzLibrary* hb = GetHarfBuzzLibrary();
    CHK_NULL(kErr, kLogId, hb, CoreErrorCodes::kNotSupported);
    hb_buffer_t* buffer = hb->buffer_create();
    // Without shaping, the codepoint field is still the Unicode value and the cluster its byte
    // offset: "aéb" gives offsets 0, 1 and 3.
    hb->buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
    unsigned int count = 0;
    const hb_glyph_info_t* chars = hb->buffer_get_glyph_infos(buffer, &count);
    codePoints.reserve(count);
    for (unsigned int i = 0; i < count; ++i)
        codePoints.emplace_back(chars[i].codepoint, chars[i].cluster);
    hb->buffer_destroy(buffer);
    return CoreErrorCodes::kSuccess;
}
