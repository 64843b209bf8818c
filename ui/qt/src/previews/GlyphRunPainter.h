#pragma once

// GlyphRunPainter: draws the glyphs of a preview layout with Qt, each glyph
// from the face the layout chose (Qt's own text classes pick faces by family
// and style and so cannot name a file's face). On a raster device the
// coverage FreeType renders for a face, glyph, device pixel size and colour
// is made once and blitted; the cache is a least-recently-used list capped
// in bytes, like Qt's glyph cache. Colour glyphs are drawn as their images.
// Printing (a PDF or printer engine) and glyphs too large to cache are
// filled as outline paths, so a printed page holds no image.
//
// Positions follow GTextPainter's rounding (pen in 26.6, floored), so a
// line matches the agent's rendering of the same text. Main thread only.

#include <QColor>
#include <QImage>
#include <QPointF>

#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

#include "DrawableFont.h"
#include "PreviewTextLayout.h"

class QPainter;

class GlyphRunPainter
{
public:
    static constexpr size_t kDefaultCacheBytes = 16u << 20;
    // Glyphs beyond this device pixel size are filled as paths.
    static constexpr double kMaxCachedPixelSize = 256;

    explicit GlyphRunPainter(size_t cacheBytes = kDefaultCacheBytes);
    ~GlyphRunPainter();
    GlyphRunPainter(const GlyphRunPainter&) = delete;
    GlyphRunPainter& operator=(const GlyphRunPainter&) = delete;

    static GlyphRunPainter& shared();

    // The layout's glyphs in the range, the container's origin at origin;
    // temporary colours of the layout win over color. Control glyphs and
    // glyphs past a clipped line's edge are not drawn.
    void drawGlyphs(QPainter& painter, PreviewTextLayout& layout, SPreviewRange glyphs, QPointF origin,
                    const QColor& color);
    // One glyph with its origin on the baseline at position.
    void drawGlyph(QPainter& painter, const DrawableFont& font, TUInt32 glyph, QPointF position, const QColor& color);

    size_t cacheBytes() const { return mBytes; }
    size_t cacheEntries() const { return mEntries.size(); }
    void clearCache();

private:
    struct SKey
    {
        std::string path;
        TUInt32 face;
        TUInt32 glyph;
        TUInt32 pixelSize;  // in 1/64 pixels
        QRgb color;
        bool operator==(const SKey& other) const = default;
    };
    struct SKeyHash
    {
        size_t operator()(const SKey& key) const;
    };
    struct SEntry
    {
        SKey key;
        QImage image;
        QPoint offset;  // the image's top left from the pen on the baseline
    };
    typedef std::list<SEntry>::iterator TEntry;

    const SEntry* rendered(const DrawableFont& font, TUInt32 glyph, double pixelSize, const QColor& color);
    void fillOutline(QPainter& painter, const DrawableFont& font, TUInt32 glyph, QPointF position, const QColor& color);
    // A face at the device pixel size (the font itself when it matches).
    const DrawableFont* faceAtPixelSize(const DrawableFont& font, double pixelSize);

    size_t mCapBytes;
    size_t mBytes = 0;
    std::list<SEntry> mEntries;
    std::unordered_map<SKey, TEntry, SKeyHash> mIndex;
    std::unordered_map<std::string, DrawableFont::TPtr> mScaledFaces;
};
