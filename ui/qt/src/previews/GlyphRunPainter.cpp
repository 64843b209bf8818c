/*
 * Draws preview glyphs one by one, either as cached bitmaps or as filled outlines. drawGlyphs
 * walks the layout, skips glyphs that must not show, rounds each pen position and hands each
 * remaining glyph to drawGlyph. That method sends scalable fonts on vector devices or at very
 * large sizes to fillOutline, and blits the rest from the image that rendered finds or makes. Two
 * caches lie behind it: images in least-recently-used order, found through mIndex, and the faces
 * opened at a device pixel size. Pointers from rendered and faceAtPixelSize are borrowed from
 * these caches and last only until the next call may evict them.
 */
#include "GlyphRunPainter.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <functional>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "GFont.h"

namespace
{
// Reaching this count empties the whole map instead of evicting a single face.
const size_t kMaxScaledFaces = 64;

// The face is borrowed from the font. It has one glyph slot, which each load overwrites, so a
// glyph must be used up before the next one is loaded.
FT_Face FaceOf(const DrawableFont& font)
{
    return static_cast<FT_Face>(font.GetGFont().GetFTFace());
}

// A painter without an engine counts as a raster device.
bool IsVectorDevice(QPainter& painter)
{
    QPaintEngine* engine = painter.paintEngine();
    return engine != nullptr && (engine->type() == QPaintEngine::Pdf || engine->type() == QPaintEngine::Picture ||
                                 engine->type() == QPaintEngine::SVG);
}

// The device's scale from logical to physical pixels.
double DeviceScale(QPainter& painter)
{
    const QTransform& t = painter.deviceTransform();
    // The determinant is the area scale, so its root is the length scale even under rotation: a
    // scale of 2 gives sqrt(4) = 2, a quarter turn gives sqrt(1) = 1.
    return std::sqrt(std::abs(t.m11() * t.m22() - t.m12() * t.m21()));
}

// The state FreeType hands back to the four callbacks through their user pointer. Map turns font
// units into painter units and negates y, because outlines grow upwards and Qt's coordinates
// downwards.
struct SOutlineWalk
{
    QPainterPath path;
    double scale;
    QPointF at;
    QPointF Map(const FT_Vector* v) const { return at + QPointF(v->x * scale, -v->y * scale); }
};

// FreeType reports no end of a contour, so the start of the next one closes it, and fillOutline
// closes the last. Returning 0 lets the walk go on; any other value would abort it.
int MoveTo(const FT_Vector* to, void* user)
{
    auto* walk = static_cast<SOutlineWalk*>(user);
    walk->path.closeSubpath();
    walk->path.moveTo(walk->Map(to));
    return 0;
}
int LineTo(const FT_Vector* to, void* user)
{
    auto* walk = static_cast<SOutlineWalk*>(user);
    walk->path.lineTo(walk->Map(to));
    return 0;
}
// Quadratic curves, as in TrueType outlines, have a direct match in quadTo and need no conversion
// to cubics.
int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user)
{
    auto* walk = static_cast<SOutlineWalk*>(user);
    walk->path.quadTo(walk->Map(control), walk->Map(to));
    return 0;
}
int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
{
    auto* walk = static_cast<SOutlineWalk*>(user);
    walk->path.cubicTo(walk->Map(c1), walk->Map(c2), walk->Map(to));
    return 0;
}
}  // namespace

// Mixes every field that SKey's equality compares, so keys that are equal also hash alike.
size_t GlyphRunPainter::SKeyHash::operator()(const SKey& key) const
{
    size_t h = std::hash<std::string>()(key.path);
    for (const size_t part : {static_cast<size_t>(key.face), static_cast<size_t>(key.glyph),
                              static_cast<size_t>(key.pixelSize), static_cast<size_t>(key.color)})
        h = h * 1000003u ^ part;
    return h;
}

GlyphRunPainter::GlyphRunPainter(size_t cacheBytes) : mCapBytes(cacheBytes) {}

GlyphRunPainter::~GlyphRunPainter() = default;

// Built on first use with the default byte cap, so callers of this instance share one set of
// cached images.
GlyphRunPainter& GlyphRunPainter::shared()
{
    static GlyphRunPainter painter;
    return painter;
}

// mIndex holds iterators into mEntries, so the two are emptied together and the byte count goes
// back to zero with them.
void GlyphRunPainter::clearCache()
{
    mEntries.clear();
    mIndex.clear();
    mBytes = 0;
    mScaledFaces.clear();
}

const DrawableFont* GlyphRunPainter::faceAtPixelSize(const DrawableFont& font, double pixelSize)
{
    // The caller's font serves as it is when its size already matches and it is unscaled, which
    // saves opening a second face.
    if (std::abs(pixelSize - font.GetPointSize()) < 1e-6 && font.GetScale() == 1)
        return &font;
    // The line breaks keep the three parts apart. Sizes are told apart in 1/64 pixel steps: 12.5
    // pixels becomes 800.
    const std::string key = font.GetPath() + "\n" + std::to_string(font.GetFaceIndex()) + "\n" +
                            std::to_string(std::lround(pixelSize * 64));
    const auto found = mScaledFaces.find(key);
    if (found != mScaledFaces.end())
        return found->second.get();
    if (mScaledFaces.size() >= kMaxScaledFaces)
        mScaledFaces.clear();
    DrawableFont::TPtr scaled;
    // A failure is not remembered, so the next request for this size tries again.
    if (font.CreateAtSize(pixelSize, scaled) != 0)
        return nullptr;
    return mScaledFaces.emplace(key, scaled).first->second.get();
}

// Returns the cached image for this exact face, glyph, size and colour, making it on a miss; null
// means that the face or the glyph could not be loaded or rendered.
const GlyphRunPainter::SEntry* GlyphRunPainter::rendered(const DrawableFont& font, TUInt32 glyph, double pixelSize,
                                                         const QColor& color)
{
    SKey key{font.GetPath(), font.GetFaceIndex(), glyph, static_cast<TUInt32>(std::lround(pixelSize * 64)),
             color.rgba()};
    const auto found = mIndex.find(key);
    if (found != mIndex.end())
    {
        // Moving the node to the front marks it as most recently used. splice keeps list iterators
        // valid, so mIndex needs no update.
        mEntries.splice(mEntries.begin(), mEntries, found->second);
        return &*found->second;
    }
    const DrawableFont* face = faceAtPixelSize(font, pixelSize);
    if (face == nullptr)
        return nullptr;
    FT_Face ft = FaceOf(*face);
    const bool colorGlyph = FT_HAS_COLOR(ft);
    if (FT_Load_Glyph(ft, glyph, FT_LOAD_DEFAULT | (colorGlyph ? FT_LOAD_COLOR : 0)) != 0 ||
        FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_NORMAL) != 0)
        return nullptr;
    const FT_Bitmap& bitmap = ft->glyph->bitmap;
    // bitmap_top counts upwards from the baseline, so it is negated: a top 9 pixels above the
    // baseline gives a y offset of -9.
    SEntry entry{key, QImage(), QPoint(ft->glyph->bitmap_left, -ft->glyph->bitmap_top)};
    // A blank glyph such as a space keeps a null image but is still cached, so it is not loaded
    // again; drawGlyph skips it.
    if (bitmap.width > 0 && bitmap.rows > 0)
    {
        QImage image(static_cast<int>(bitmap.width), static_cast<int>(bitmap.rows),
                     QImage::Format_ARGB32_Premultiplied);
        for (unsigned row = 0; row < bitmap.rows; ++row)
        {
            // The row is made signed because pitch can be negative; unsigned arithmetic would
            // wrap.
            const unsigned char* line = bitmap.buffer + static_cast<long>(row) * bitmap.pitch;
            QRgb* out = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(row)));
            for (unsigned col = 0; col < bitmap.width; ++col)
            {
                if (bitmap.pixel_mode == FT_PIXEL_MODE_BGRA)
                {
                    const unsigned char* p = line + col * 4;
                    out[col] = qRgba(p[2], p[1], p[0], p[3]);  // already premultiplied
                    continue;
                }
                // Monochrome rows pack eight pixels to a byte, leftmost in the high bit: column 10
                // is byte 1, mask 0x20. Other bitmaps are read as one coverage byte per pixel.
                const int coverage = bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                                         ? ((line[col >> 3] & (0x80 >> (col & 7))) != 0 ? 255 : 0)
                                         : line[col];
                // The image format is premultiplied, so the colour is scaled by the final alpha.
                // Coverage 128 with colour alpha 128 gives a = 64, and a red of 200 is stored as
                // 50.
                const int a = coverage * color.alpha() / 255;
                out[col] = qRgba(color.red() * a / 255, color.green() * a / 255, color.blue() * a / 255, a);
            }
        }
        entry.image = image;
    }
    // Measured before the entry is moved away, and by the same formula as at eviction, or mBytes
    // would drift. The fixed part makes blank glyphs count too.
    const size_t bytes = static_cast<size_t>(entry.image.sizeInBytes()) + sizeof(SEntry);
    mEntries.push_front(std::move(entry));
    mIndex[key] = mEntries.begin();
    mBytes += bytes;
    // The newest entry always stays, even if it alone exceeds the cap, because its address is
    // returned below.
    while (mBytes > mCapBytes && mEntries.size() > 1)
    {
        const SEntry& last = mEntries.back();
        mBytes -= static_cast<size_t>(last.image.sizeInBytes()) + sizeof(SEntry);
        // last refers into the list, so its key has to be used before pop_back destroys it.
        mIndex.erase(last.key);
        mEntries.pop_back();
    }
    return &mEntries.front();
}

// Loads the glyph unhinted at the font's own size and leaves enlargement to the painter's
// transform. A glyph that fails to load or has no outline draws nothing.
void GlyphRunPainter::fillOutline(QPainter& painter, const DrawableFont& font, TUInt32 glyph, QPointF position,
                                  const QColor& color)
{
    FT_Face ft = FaceOf(font);
    if (FT_Load_Glyph(ft, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
        ft->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return;
    // Outline coordinates are in 1/64 units: with a font scale of 1, an x of 640 lies 10 units
    // right of the position.
    SOutlineWalk walk{QPainterPath(), font.GetScale() / 64.0, position};
    const FT_Outline_Funcs funcs{MoveTo, LineTo, ConicTo, CubicTo, 0, 0};
    if (FT_Outline_Decompose(&ft->glyph->outline, &funcs, &walk) != 0)
        return;
    walk.path.closeSubpath();
    // The outline states its own fill rule; the wrong one could fill counters or punch holes where
    // contours overlap.
    walk.path.setFillRule((ft->glyph->outline.flags & FT_OUTLINE_EVEN_ODD_FILL) != 0 ? Qt::OddEvenFill
                                                                                     : Qt::WindingFill);
    painter.fillPath(walk.path, color);
}

void GlyphRunPainter::drawGlyph(QPainter& painter, const DrawableFont& font, TUInt32 glyph, QPointF position,
                                const QColor& color)
{
    const double scale = DeviceScale(painter);
    // The size in physical pixels: a 12 point font on a painter scaled by 2 is rendered at 24.
    const double pixelSize = font.GetPointSize() * scale;
    if (IsVectorDevice(painter) || pixelSize > kMaxCachedPixelSize)
    {
        // A font that cannot be scaled has no outline to fill, so it falls through to the bitmap
        // even on a vector device.
        if (font.IsScalable())
        {
            fillOutline(painter, font, glyph, position, color);
            return;
        }
    }
    const SEntry* entry = rendered(font, glyph, pixelSize, color);
    if (entry == nullptr || entry->image.isNull())
        return;
    // Blit in device pixels, so the coverage lands unscaled.
    const QPointF device = painter.deviceTransform().map(position);
    painter.save();
    painter.resetTransform();
    // What the reset leaves (a child widget's offset in the window it is
    // painted into, the screen's scale) is undone for the position only.
    const QTransform rest = painter.deviceTransform();
    // The pen is floored to a whole device pixel before the bitmap's integer offset is added, so
    // the image is not resampled at a fractional position.
    const QPointF corner(std::floor(device.x()) + entry->offset.x(), std::floor(device.y()) + entry->offset.y());
    const double restScale = std::sqrt(std::abs(rest.m11() * rest.m22() - rest.m12() * rest.m21()));
    if (rest.isIdentity())
        painter.drawImage(corner.toPoint(), entry->image);
    else
    {
        // A shallow copy; setting the ratio detaches it, so the cached image keeps its own.
        QImage image = entry->image;
        if (restScale > 0 && restScale != 1.0)
            image.setDevicePixelRatio(restScale);
        // The painter applies rest again, so the corner goes through its inverse first. At a ratio
        // of 2, device corner (101, 51) becomes (50.5, 25.5) and lands on pixel (101, 51).
        painter.drawImage(rest.inverted().map(corner), image);
    }
    painter.restore();
}

void GlyphRunPainter::drawGlyphs(QPainter& painter, PreviewTextLayout& layout, SPreviewRange range, QPointF origin,
                                 const QColor& color)
{
    const std::vector<PreviewTextLayout::SGlyph>& glyphs = layout.glyphs();
    const std::vector<PreviewTextLayout::SLine>& lines = layout.lines();
    // On paper (a PDF, a printer's file) a line too long for its width ends
    // with its last whole glyph: a glyph cut by the clip at the margin would
    // still lie past it in the file, and print cut. On screen the cut glyph
    // says that the line goes on.
    const bool wholeGlyphs = IsVectorDevice(painter) || painter.device()->devType() == QInternal::Printer;
    for (size_t i = range.location; i < std::min(range.End(), glyphs.size()); ++i)
    {
        const PreviewTextLayout::SGlyph& g = glyphs[i];
        if (g.glyph == PreviewTextLayout::kControlGlyph || !g.font)
            continue;
        const PreviewTextLayout::SLine& line = lines[g.line];
        // With a clipped width of 100, a glyph at 95 with an advance of 8 is drawn on screen and
        // cut, but left out on paper because 103 exceeds 100.
        if (line.clipped && (g.x >= line.rect.width || (wholeGlyphs && g.x + g.advance > line.rect.width)))
            continue;
        // The pen in 26.6, floored to whole pixels as the agent renders.
        const long penX = std::lround((origin.x() + g.x + g.xOffset) * 64) >> 6;
        // The vertical offset is subtracted because it points up while y grows down. The shift
        // floors negative values too: -0.25 is -16 in 26.6 and gives -1, where a division would
        // give 0.
        const long penY = std::lround((origin.y() + g.baseline - g.yOffset) * 64) >> 6;
        const std::optional<SColorComponents> temporary = layout.temporaryForegroundColorAt(g.characterIndex);
        const QColor ink =
            temporary ? QColor::fromRgbF(temporary->red, temporary->green, temporary->blue, temporary->alpha) : color;
        drawGlyph(painter, *g.font, g.glyph, QPointF(static_cast<double>(penX), static_cast<double>(penY)), ink);
    }
}
