// The glyph painter against the agent's own line rendering, and on paper.

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QtTest>

#include <cstdlib>

#include "FmTestSandbox.h"
#include "GCanvas.h"
#include "GFont.h"
#include "GTextPainter.h"
#include "GlyphRunPainter.h"
#include "NoSubTextStorage.h"
#include "PreviewTextLayout.h"

namespace
{
// Checks glyph painting in three ways: against a line GTextPainter draws into a canvas of the same
// size, against a byte limit on cached glyphs, and against the bytes of a generated PDF. The first
// and last tests lay their text out through LayOut and paint the whole glyph range, while the
// cache test draws single glyphs by number. main sets up the sandbox and the offscreen platform
// before it creates the QApplication.
const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kCJKCollection = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
const int kWidth = 420;
const int kHeight = 64;

struct SLaidOut
{
    std::shared_ptr<NoSubTextStorage> storage = std::make_shared<NoSubTextStorage>();
    PreviewTextLayout layout;
};

// The storage is attached to the layout before the text is appended, so the append reaches a
// storage that the layout already uses.
void LayOut(SLaidOut& out, const DrawableFont::TPtr& font, const std::string& text)
{
    out.storage->setDesiredFont(font);
    out.layout.setTextStorage(out.storage);
    out.storage->appendAttributedString(PreviewAttributedString::FromUTF8(text, {font, std::nullopt}));
}

// Gray levels of both pictures: how many ink pixels differ by more than a
// small step, and the mean difference.
void Compare(const GCanvas& canvas, const QImage& image, int& inkPixels, int& farOff, double& mean)
{
    inkPixels = farOff = 0;
    double total = 0;
    const std::vector<TByte>& pixels = canvas.GetPixels();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            // Four bytes a pixel without row padding: (10, 2) is byte (2 * 420 + 10) * 4 = 3400.
            // Only the first of the four is taken as the gray level.
            const int expected = pixels[(static_cast<size_t>(y) * kWidth + x) * 4];
            const int actual = qGray(image.pixel(x, y));
            // Either picture being darker than 250 is enough, so ink missing from one side still
            // counts.
            if (expected < 250 || actual < 250)
                ++inkPixels;
            const int difference = std::abs(expected - actual);
            total += difference;
            // A gap above 40 puts the darker side below 215, so each far-off pixel is also an ink
            // pixel.
            if (difference > 40)
                ++farOff;
        }
    // The mean runs over all 26880 pixels, blank ones included, so the ink count and farOff are
    // needed beside it.
    mean = total / (kWidth * kHeight);
}
}  // namespace

class UiQtGlyphRunPainterTest : public QObject
{
    Q_OBJECT

private slots:
    void linesMatchTheAgentsRendering_data()
    {
        // QFETCH finds these columns by name, so the names must match those in the test function.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("postScriptName");
        QTest::addColumn<QString>("text");
        QTest::newRow("DejaVu line") << kDejaVuSans << ""
                                     << "Sphinx of black quartz, judge my vow 0123";
        // A collection holds several faces, so this row picks one by its PostScript name.
        QTest::newRow("the CJK collection's SC face")
            << kCJKCollection << "NotoSansCJKsc-Regular"
            << QString::fromUtf8("\xE4\xBD\xA0\xE5\xA5\xBD\xE4\xB8\x96\xE7\x95\x8C Hello");
    }
    void linesMatchTheAgentsRendering()
    {
        QFETCH(QString, path);
        QFETCH(QString, postScriptName);
        QFETCH(QString, text);
        DrawableFont::TPtr font;
        QCOMPARE(DrawableFont::CreateFromFile(path.toStdString(), postScriptName.toStdString(), 28, font), 0u);
        GCanvas canvas(kWidth, kHeight);
        QCOMPARE(canvas.Initialize(), 0u);
        QCOMPARE(GTextPainter::DrawLine(canvas, font->GetGFont(), text.toStdString(), true), 0u);

        SLaidOut laid;
        LayOut(laid, font, text.toStdString());
        const GFont& g = font->GetGFont();
        // The descender counts as a positive depth: ascender 26 and descender 6 give (64 - 32) / 2
        // + 26 = 42.
        const int baseline = (kHeight - (g.GetAscender() + g.GetDescender())) / 2 + g.GetAscender();
        QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            GlyphRunPainter painterOfGlyphs;
            // Subtracting the first line's own baseline from the origin puts that line on the
            // computed one.
            painterOfGlyphs.drawGlyphs(painter, laid.layout, laid.layout.glyphRangeForTextContainer(),
                                       QPointF(4, baseline - laid.layout.lines().at(0).baseline), Qt::black);
            QVERIFY(painterOfGlyphs.cacheEntries() > 0);
        }
        int ink = 0, farOff = 0;
        double mean = 0;
        Compare(canvas, image, ink, farOff, mean);
        // Checked first, since two blank pictures would agree perfectly.
        QVERIFY2(ink > 200, "the line drew something");
        // At most one ink pixel in fifty may be far off: 1000 ink pixels allow 20.
        QVERIFY2(farOff <= ink / 50, qPrintable(QString("%1 of %2 ink pixels differ").arg(farOff).arg(ink)));
        QVERIFY2(mean < 1.5, qPrintable(QString("mean difference %1").arg(mean)));
    }

    void theCacheStaysWithinItsBytes()
    {
        DrawableFont::TPtr font;
        QCOMPARE(DrawableFont::CreateFromFile(kDejaVuSans, "", 40, font), 0u);
        GlyphRunPainter painterOfGlyphs(64 * 1024);
        QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        for (TUInt32 glyph = 1; glyph < 400; ++glyph)
            painterOfGlyphs.drawGlyph(painter, *font, glyph, QPointF(20, 60), Qt::black);
        QVERIFY(painterOfGlyphs.cacheBytes() <= 64 * 1024);
        QVERIFY(painterOfGlyphs.cacheEntries() > 10);
        // A colour is its own entry.
        const size_t before = painterOfGlyphs.cacheEntries();
        // Glyph 399 was the loop's last, so only the colour differs from the previous call.
        painterOfGlyphs.drawGlyph(painter, *font, 399, QPointF(20, 60), Qt::red);
        QVERIFY(painterOfGlyphs.cacheEntries() >= before);
    }

    void aPrintedPageHoldsNoImage()
    {
        DrawableFont::TPtr font;
        QCOMPARE(DrawableFont::CreateFromFile(kDejaVuSans, "", 24, font), 0u);
        SLaidOut laid;
        LayOut(laid, font, "Printed in outlines");
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        {
            // The inner scope ends the painter and then the writer, which completes the PDF before
            // the buffer is read.
            QPdfWriter writer(&buffer);
            writer.setPdfVersion(QPagedPaintDevice::PdfVersion_1_4);
            QPainter painter(&writer);
            GlyphRunPainter painterOfGlyphs;
            painterOfGlyphs.drawGlyphs(painter, laid.layout, laid.layout.glyphRangeForTextContainer(), QPointF(40, 40),
                                       Qt::black);
            // Nothing was cached, unlike on the raster image, where the first test requires
            // entries.
            QCOMPARE(painterOfGlyphs.cacheEntries(), size_t(0));
        }
        const QByteArray pdf = buffer.data();
        QVERIFY(pdf.startsWith("%PDF"));
        QVERIFY(!pdf.contains("/Subtype /Image"));
        // The same check finds a drawn image.
        QBuffer withImage;
        withImage.open(QIODevice::WriteOnly);
        {
            // Shows that the searched text does appear when an image is drawn, so its absence
            // above means something.
            QPdfWriter writer(&withImage);
            QPainter painter(&writer);
            QImage image(8, 8, QImage::Format_ARGB32);
            image.fill(Qt::red);
            painter.drawImage(QPointF(10, 10), image);
        }
        QVERIFY(withImage.data().contains("/Subtype /Image"));
    }
};

int main(int argc, char** argv)
{
    FmTestSandboxInstall();
    // Qt reads this variable while QApplication is constructed, so it has to be set earlier.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    UiQtGlyphRunPainterTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "UiQtGlyphRunPainterTest.moc"
