// The badged picture: where its parts go, and what it gives back for an
// empty text.
#include <QImage>
#include <QtTest>

#include "NSImageUtils.h"

class ImageUtilsTest : public QObject
{
    Q_OBJECT

private slots:
    void BadgeSitsAtTheLowerRightOfTheWiderCanvas()
    {
        const NSImageUtils::SBadgeLayout layout = NSImageUtils::badgeLayout(QSize(100, 100), QSize(20, 14));
        // The canvas is lower than the picture, 92 against 100, so the picture's last 8 rows fall
        // outside it.
        QCOMPARE(layout.canvas, QSize(131, 92));
        QCOMPARE(layout.image, QRect(0, 0, 100, 100));
        // (91, 4) and (97, 6) counted from the bottom edge.
        QCOMPARE(layout.badge, QRect(91, 92 - 4 - 18, 32, 18));
        // The text lies 6 to the right of the badge's corner and 2 below it: 97 - 91 and 72 - 70.
        // The badge is thus 20 + 2 * 6 wide and 14 + 2 * 2 high.
        QCOMPARE(layout.text, QRect(97, 92 - 6 - 14, 20, 14));
    }

    void AnEmptyTextOrPictureGivesThePictureItself()
    {
        QImage image(10, 10, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        // Equal cache keys mean the same shared image data, not merely equal pixels.
        QCOMPARE(NSImageUtils::badgedImageFromImage(image, QString()).cacheKey(), image.cacheKey());
        QVERIFY(NSImageUtils::badgedImageFromImage(QImage(), QStringLiteral("3")).isNull());
        const QImage badged = NSImageUtils::badgedImageFromImage(image, QStringLiteral("12"));
        QVERIFY(badged.width() > image.width() && badged.height() > 7);
        // A point near the upper left, away from the badge, keeps the picture's colour.
        QCOMPARE(badged.pixelColor(2, 2), QColor(Qt::blue));
    }
};

int RunImageUtilsTest(int argc, char** argv)
{
    ImageUtilsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ImageUtilsTest.moc"
