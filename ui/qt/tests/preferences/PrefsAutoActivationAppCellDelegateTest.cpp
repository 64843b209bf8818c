// The general pane's row delegate draws each row as the style draws the
// same row: the icon and the name's slice painted by the style's own item
// drawing is the reference, pixel for pixel, for plain rows (drawn by the
// delegate's own single layout) and adorned or elided ones alike.

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

#include "GeneralPreferencesPane.h"
#include "PreferencesQtTests.h"
#include "PrefsAutoActivationAppCell.h"

namespace
{
// The row as the style draws it: the whole row's background (no name, no
// icon), the name in its slice through the style's item drawing, the icon.
class StyleDrawnRow : public PrefsAutoActivationAppCellDelegate
{
public:
    using PrefsAutoActivationAppCellDelegate::PrefsAutoActivationAppCellDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const SRowParts parts = rowParts(option, index);
        QStyle* style = option.widget->style();
        style->drawControl(QStyle::CE_ItemViewItem, &parts.background, painter, option.widget);
        style->drawControl(QStyle::CE_ItemViewItem, &parts.text, painter, option.widget);
        if (parts.iconRect)
            parts.icon.paint(painter, *parts.iconRect, Qt::AlignCenter);
    }
};

// Whether every pixel of the strip is the blank's.
bool IsBlank(const QImage& image, const QRect& strip)
{
    for (int y = strip.top(); y <= strip.bottom(); ++y)
        for (int x = strip.left(); x <= strip.right(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                return false;
    return true;
}
}  // namespace

class PrefsAutoActivationAppCellDelegateTest : public QObject
{
    Q_OBJECT

private slots:
    void rowsLookAsTheStyleDrawsThem()
    {
        QPixmap red(16, 16);
        red.fill(Qt::red);
        QStandardItemModel model;
        auto* plain = new QStandardItem("Program 12");
        auto* withIcon = new QStandardItem(QIcon(red), "Text Editor");
        auto* elided = new QStandardItem(QString("A very long program name ").repeated(6));
        model.appendRow(plain);
        model.appendRow(withIcon);
        model.appendRow(elided);
        QTableView view;
        view.setModel(&model);
        view.resize(240, 100);
        const PrefsAutoActivationAppCellDelegate delegate(&view);
        const StyleDrawnRow reference(&view);

        struct SCase
        {
            const char* name;
            int row;
            QStyle::State addedState, removedState;
            Qt::Alignment alignment;
            Qt::LayoutDirection direction;
            int pointSize;     // 0: the view's font
            bool wrap = true;  // as a table wraps its items' words
        };
        const SCase cases[] = {
            {"plain", 0, {}, {}, Qt::AlignLeft | Qt::AlignVCenter, Qt::LeftToRight, 0},
            {"plain, unwrapped", 0, {}, {}, Qt::AlignLeft | Qt::AlignVCenter, Qt::LeftToRight, 0, false},
            {"with its icon", 1, {}, {}, Qt::AlignLeft | Qt::AlignVCenter, Qt::LeftToRight, 0},
            {"disabled", 0, {}, QStyle::State_Enabled, Qt::AlignLeft | Qt::AlignVCenter, Qt::LeftToRight, 0},
            {"inactive window", 1, {}, QStyle::State_Active, Qt::AlignLeft | Qt::AlignVCenter, Qt::LeftToRight, 0},
            {"right to left", 1, {}, {}, Qt::AlignLeft | Qt::AlignVCenter, Qt::RightToLeft, 0},
            {"centred", 0, {}, {}, Qt::AlignCenter, Qt::LeftToRight, 0},
            {"at the right", 0, {}, {}, Qt::AlignRight | Qt::AlignVCenter, Qt::LeftToRight, 0},
            {"at the top", 1, {}, {}, Qt::AlignLeft | Qt::AlignTop, Qt::LeftToRight, 0},
            {"at the bottom", 0, {}, {}, Qt::AlignLeft | Qt::AlignBottom, Qt::LeftToRight, 0},
            {"taller than the row", 0, {}, {}, Qt::AlignLeft | Qt::AlignVCenter, Qt::LeftToRight, 20},
            {"elided", 2, {}, {}, Qt::AlignLeft | Qt::AlignVCenter, Qt::LeftToRight, 0},
            {"elided, unwrapped", 2, {}, {}, Qt::AlignLeft | Qt::AlignVCenter, Qt::LeftToRight, 0, false},
            {"selected", 1, QStyle::State_Selected, {}, Qt::AlignLeft | Qt::AlignVCenter, Qt::LeftToRight, 0},
            {"focused", 0, QStyle::State_HasFocus, {}, Qt::AlignLeft | Qt::AlignVCenter, Qt::LeftToRight, 0},
        };
        const QImage blank = [&]()
        {
            QImage image(240, 18, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            return image;
        }();
        for (const SCase& each : cases)
        {
            QStyleOptionViewItem option;
            option.initFrom(&view);
            option.widget = &view;
            option.rect = QRect(0, 0, 240, 18);
            option.state |= QStyle::State_Enabled | QStyle::State_Active | each.addedState;
            option.state &= ~each.removedState;
            option.displayAlignment = each.alignment;
            option.direction = each.direction;
            option.textElideMode = Qt::ElideRight;
            if (each.wrap)
                option.features |= QStyleOptionViewItem::WrapText;
            option.font = view.font();
            if (each.pointSize > 0)
                option.font.setPointSize(each.pointSize);
            const QModelIndex index = model.index(each.row, 0);
            // As the view fills it.
            option.index = index;
            const auto draw = [&](const QStyledItemDelegate& by)
            {
                QImage image = blank;
                QPainter painter(&image);
                by.paint(&painter, option, index);
                return image;
            };
            const QImage drawn = draw(delegate);
            QVERIFY2(drawn != blank, each.name);
            QVERIFY2(drawn == draw(reference), each.name);
            // The name and the icon once: nothing left of the name's slice
            // but the icon (16 x 16 at 5, 1).
            if (each.row == 1 && !(option.state & QStyle::State_Selected) && each.direction == Qt::LeftToRight)
                QVERIFY2(IsBlank(drawn, QRect(0, 0, 5, 18)) && IsBlank(drawn, QRect(21, 0, 5, 18)), each.name);
        }
    }
};

int RunPrefsAutoActivationAppCellDelegateTest(int argc, char** argv)
{
    PrefsAutoActivationAppCellDelegateTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "PrefsAutoActivationAppCellDelegateTest.moc"
