// The font list under Qt Test on the offscreen platform with real events:
// hover repaints, clicks in the image columns, the missing-font double
// click, contextual menus, the delete and Escape keys, the revalidated
// delete-from-library shortcut, expanding every family, forbidden column
// moves, the drag's picture and data, and dropped files.
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QUrl>
#include <QtTest>
#include <algorithm>
#include <functional>
#include <map>
#include <thread>

#include "FmTestSandbox.h"
#include "FontOutlineTableView.h"
#include "FontsDragCodec.h"
#include "GLocalizedStrings.h"
#include "GNotificationCenter.h"
#include "GUserDefaults.h"
#include "ListCells.h"
#include "UiQtFontPaneOwner.h"

namespace
{
using namespace FontList;

// Counts the paints of each row of its column.
template <typename TCell>
class CountingCell : public TCell
{
public:
    explicit CountingCell(FontOutlineTableView* view) : TCell(view) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // operator[] creates the entry at zero on the row's first paint, so a row that was never
        // painted has no entry in the map at all.
        ++paints[index.row()];
        TCell::paint(painter, option, index);
    }
    // Mutable because paint() is const. The key is the row number without its parent, so the
    // counts are unambiguous in a flat list but would mix children of different families.
    mutable std::map<int, int> paints;
};
}  // namespace

// Qt Test runs init() before each slot and cleanup() after it, so every test gets a new owner and
// view while this object, with its mDeletes, lives on through all of them.
class FontOutlineTableViewTest : public QObject
{
    Q_OBJECT

private:
    // Declared before mView, which is built on a reference to it: members are destroyed in reverse
    // order, so the view also goes first when cleanup() has not run.
    std::unique_ptr<UiQtFontPaneOwner> mOwner;
    std::unique_ptr<FontOutlineTableView> mView;
    // Copies of the delete requests posted since init(), in order of arrival. Tests read them by
    // position.
    std::vector<GNotification> mDeletes;

    void Show(const TFontListItems& items)
    {
        // The items go in before the selection is restored, since restoring needs the new rows to
        // be there.
        mView->pane().setFontsOrFamiliesToDisplay(items, mOwner->uiState);
        mView->pane().restoreSelectionInformation();
    }
    // Ids start at 1 while rows start at 0, so row r holds the font with id r + 1. The tests lean
    // on this: a click on row 2 has to report id 3.
    TFontListItems Fonts(int count)
    {
        TFontListItems fonts;
        for (int i = 1; i <= count; ++i)
            fonts.push_back(UiQtFontPaneOwner::MakeFont(TUInt32(i), "Font " + std::to_string(i)));
        return fonts;
    }
    QRect CellRect(int row, const char* column)
    {
        // The index has no parent, so this reaches top-level rows and not the fonts inside an open
        // family. The rectangle is in viewport coordinates, which is why the mouse events built
        // from it go to viewport() and not to the view.
        return mView->visualRect(mView->listModel().index(row, FontListModel::columnForIdentifier(column)));
    }

    // The family view of families 1 to 4, each with faces id*10 and id*10+1.
    TFontListItems ShowFourFamiliesOfTwoFaces()
    {
        // This preference lives in the shared defaults and outlasts the test; init() turns it off
        // again for the next one.
        GUserDefaults::Standard().SetBool(FontPaneController::kFontsTableShowingFamiliesPreferenceKey, true);
        TFontListItems families;
        for (TUInt32 id = 1; id <= 4; ++id)
        {
            auto family = std::make_shared<FamilyProxy>();
            family->setCoreAgentID(id);
            family->setFamilyGroupName("Family " + std::to_string(id));
            family->setCached(true);
            // The face ids 10, 11, 20, 21 and so on up to 41 cannot collide with the family ids 1
            // to 4, so an id tells a face from a family.
            family->setFontsInFamily({UiQtFontPaneOwner::MakeFont(id * 10, "Face " + std::to_string(id)),
                                      UiQtFontPaneOwner::MakeFont(id * 10 + 1, "Face b" + std::to_string(id))},
                                     *mOwner->uiState);
            families.push_back(family);
        }
        Show(families);
        return families;
    }

private slots:
    void init()
    {
        // The defaults are shared between tests, so a column layout or family mode left by an
        // earlier one is cleared before the view is built and can read it.
        GUserDefaults& defaults = GUserDefaults::Standard();
        defaults.Remove(FontPaneController::kSavedColumnLayoutKey);
        defaults.SetBool(FontPaneController::kFontsTableShowingFamiliesPreferenceKey, false);
        mOwner = std::make_unique<UiQtFontPaneOwner>();
        mView = std::make_unique<FontOutlineTableView>(*mOwner);
        mView->resize(900, 500);
        mView->pane().awakeFromNib(nullptr, nullptr, nullptr);
        mView->show();
        // Hover and painting need a window that is really on screen. When this check fails in
        // init(), Qt Test does not run the test function.
        QVERIFY(QTest::qWaitForWindowExposed(mView.get()));
        // The keyboard as the application last saw it: no modifier held
        // (an earlier test's modifiers stay in the offscreen state).
        QTest::keyClick(mView.get(), Qt::Key_Shift);
        QTest::keyRelease(mView.get(), Qt::Key_Shift);
        mDeletes.clear();
        // Registered under this object, which outlives each test, so cleanup() has to remove it by
        // the same pointer.
        GNotificationCenter::Default().AddObserver(this, FontPaneController::kDeleteFontsNotification, nullptr,
                                                   [this](const GNotification& n) { mDeletes.push_back(n); });
    }
    void cleanup()
    {
        // The observer goes first, so that nothing posted during the teardown is recorded, and the
        // view goes before the owner it refers to.
        GNotificationCenter::Default().RemoveObserver(this);
        mView.reset();
        mOwner.reset();
    }

    void hoverRepaintsEachChangedCellOnce()
    {
        Show(Fonts(6));
        auto* activation = new CountingCell<FontListActivationImageCell>(mView.get());
        auto* favorite = new CountingCell<FavoriteButtonCell>(mView.get());
        // The counting cells replace the column delegates after the rows are shown, so they see
        // the same painting as the ordinary cells and merely count it.
        mView->setItemDelegateForColumn(FontListModel::columnForIdentifier(activationColumnIdentifier), activation);
        mView->setItemDelegateForColumn(FontListModel::columnForIdentifier(favoriteColumnIdentifier), favorite);
        QTest::mouseMove(mView->viewport(), CellRect(3, activationColumnIdentifier).center());
        QTRY_COMPARE(mView->pane().mouseOverColumn(), std::string(activationColumnIdentifier));
        // Lets the repaints of the first move finish before the counters are emptied. A late one
        // would otherwise be counted against the second move.
        QTest::qWait(50);
        activation->paints.clear();
        favorite->paints.clear();
        QTest::mouseMove(mView->viewport(), CellRect(3, favoriteColumnIdentifier).center());
        QTRY_COMPARE(mView->pane().mouseOverColumn(), std::string(favoriteColumnIdentifier));
        // Polls until the entered cell has painted once. Reading through operator[] is harmless
        // here, as a missing row simply reads as 0.
        QTRY_COMPARE(favorite->paints[3], 1);
        // Gives a superfluous second repaint time to arrive; without the wait the exact counts
        // below could pass too early.
        QTest::qWait(50);
        // Moving from one column to the other within row 3 changes two cells: the one left loses
        // its hover look and the one entered gains it, one paint each.
        QCOMPARE(activation->paints[3], 1);
        QCOMPARE(favorite->paints[3], 1);
        // Asked with count() because operator[] would insert row 1. An entry here would mean that
        // more than the changed cells was repainted.
        QCOMPARE(activation->paints.count(1), size_t(0));
    }

    void imageColumnClicksToggleWithoutSelecting()
    {
        Show(Fonts(4));
        QTest::mouseClick(mView->viewport(), Qt::LeftButton, Qt::NoModifier,
                          CellRect(2, activationColumnIdentifier).center());
        // The same cell again with Alt held: it has to reach the owner as a second activation
        // whose value differs from the first.
        QTest::mouseClick(mView->viewport(), Qt::LeftButton, Qt::AltModifier,
                          CellRect(2, activationColumnIdentifier).center());
        QTest::mouseClick(mView->viewport(), Qt::LeftButton, Qt::NoModifier,
                          CellRect(1, favoriteColumnIdentifier).center());
        QCOMPARE(mOwner->activations.size(), size_t(2));
        // Row 2 holds id 3, and row 1, clicked in the favorite column, holds id 2. Each request
        // names just the clicked font.
        QCOMPARE(mOwner->activations[0].first, std::vector<TUInt32>{3});
        QVERIFY(mOwner->activations[0].second != mOwner->activations[1].second);
        QCOMPARE(mOwner->favorites.size(), size_t(1));
        QCOMPARE(mOwner->favorites[0].first, std::vector<TUInt32>{2});
        // Three clicks on rows and still no selection: the image columns use up the click instead
        // of passing it on to row selection.
        QVERIFY(mView->selectedRows().empty());
    }

    void doubleClickingAMissingFontOpensTheLocateDialog()
    {
        TFontListItems fonts = Fonts(3);
        // Row 1, id 2, is marked missing before the list is shown, while its neighbours keep the
        // mode they were made with.
        static_cast<FontProxy&>(*fonts[1]).setActivationMode(FontProxy::kActivationMode_missing);
        Show(fonts);
        QTest::mouseDClick(mView->viewport(), Qt::LeftButton, Qt::NoModifier,
                           CellRect(1, displayNameColumnIdentifier).center());
        QCOMPARE(mOwner->missingDialogs, std::vector<TUInt32>{2});
        // The counterpart: row 0 is not missing, so the number of dialogs stays at 1 and the
        // double click selects the row as usual.
        QTest::mouseDClick(mView->viewport(), Qt::LeftButton, Qt::NoModifier,
                           CellRect(0, displayNameColumnIdentifier).center());
        QCOMPARE(mOwner->missingDialogs.size(), size_t(1));
        QCOMPARE(mView->selectedRows(), std::vector<TSInt64>{0});
    }

    void rightClickSelectsAnUnselectedRowAlone()
    {
        Show(Fonts(5));
        QMenu fontMenu;
        fontMenu.addAction("Activate");
        QMenu familyMenu;
        mView->setContextualMenus(&fontMenu, &familyMenu);
        mView->selectRows({0, 1});
        const QPoint inside = CellRect(1, displayNameColumnIdentifier).center();
        // The context menu event is built by hand, with both the viewport position and its global
        // counterpart, because a simulated right click on a widget does not produce one.
        QContextMenuEvent keep(QContextMenuEvent::Mouse, inside, mView->viewport()->mapToGlobal(inside));
        QApplication::sendEvent(mView->viewport(), &keep);
        // Row 1 is already part of the selection {0, 1}, so both rows stay selected and the menu
        // applies to them together.
        QCOMPARE(mView->selectedRows(), (std::vector<TSInt64>{0, 1}));
        QCOMPARE(mView->lastContextualMenu(), &fontMenu);
        // Closed so that the second request does not start with a popup still open.
        fontMenu.close();
        const QPoint outside = CellRect(3, displayNameColumnIdentifier).center();
        QContextMenuEvent single(QContextMenuEvent::Mouse, outside, mView->viewport()->mapToGlobal(outside));
        QApplication::sendEvent(mView->viewport(), &single);
        // Row 3 lay outside the selection, so it replaces rows 0 and 1 instead of joining them.
        QCOMPARE(mView->selectedRows(), std::vector<TSInt64>{3});
        fontMenu.close();
    }

    void deleteKeysPostOneRequest()
    {
        Show(Fonts(3));
        mView->selectRows({1});
        mView->setFocus();
        QTest::keyClick(mView.get(), Qt::Key_Backspace);
        QCOMPARE(mDeletes.size(), size_t(1));
        // The plain key asks for a removal without the workgroup flag; Alt sets it. Both requests
        // stay in mDeletes, so the first is entry 0 and the second entry 1.
        QVERIFY(!mDeletes[0].userInfo->GetBool(FontPaneController::kRemoveFontFromWorkgroupKey));
        QTest::keyClick(mView.get(), Qt::Key_Delete, Qt::AltModifier);
        QCOMPARE(mDeletes.size(), size_t(2));
        QVERIFY(mDeletes[1].userInfo->GetBool(FontPaneController::kRemoveFontFromWorkgroupKey));
        QCOMPARE(mOwner->beeps, 0);
    }

    void deleteFromLibraryShortcutFollowsTheSelection()
    {
        Show(Fonts(3));
        mView->selectRows({0});
        // A window shortcut fires only in the active window, so focus alone is not enough and the
        // test waits for the activation.
        mView->activateWindow();
        mView->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(mView.get()));
        QTest::keyClick(mView.get(), Qt::Key_Backspace, Qt::ControlModifier | Qt::AltModifier);
        // The first press proves that the shortcut works for this selection, which gives the
        // refusal further down its meaning.
        QCOMPARE(mDeletes.size(), size_t(1));
        // The selection now stands in the system fonts, and nothing has
        // validated the shortcut since: it is still enabled, so only the
        // check made as it runs can refuse it.
        mOwner->setWorkgroup(1, 4, "System Fonts");
        const QKeySequence shortcut(Qt::CTRL | Qt::ALT | Qt::Key_Backspace);
        const QList<QAction*> actions = mView->actions();
        const auto found = std::find_if(actions.begin(), actions.end(),
                                        [&](QAction* action) { return action->shortcut() == shortcut; });
        QVERIFY(found != actions.end());
        // Checks the premise of the test: were the action already disabled, Qt would swallow the
        // key and the last count would say nothing about the check made while it runs.
        QVERIFY((*found)->isEnabled());
        QTest::keyClick(mView.get(), Qt::Key_Backspace, Qt::ControlModifier | Qt::AltModifier);
        // Still the one request from the first press: the second was refused, and without a beep.
        QCOMPARE(mDeletes.size(), size_t(1));
        QCOMPARE(mOwner->beeps, 0);
    }

    void escapeReachesTheWindow()
    {
        Show(Fonts(2));
        mView->setFocus();
        // The key is sent to the view and not to its window, so the count of 1 shows that the view
        // hands Escape on, and does so once.
        QTest::keyClick(mView.get(), Qt::Key_Escape);
        QCOMPARE(mOwner->escapes, 1);
    }

    void ctrlOnADisclosureExpandsEveryFamily()
    {
        const TFontListItems families = ShowFourFamiliesOfTwoFaces();
        const QModelIndex second = mView->listModel().index(1, 0);
        const QRect rect = CellRect(1, displayNameColumnIdentifier);
        // The disclosure sits left of the row's indented text.
        const QPoint disclosure(rect.left() - mView->indentation() / 2, rect.center().y());
        QTest::mouseClick(mView->viewport(), Qt::LeftButton, Qt::ControlModifier, disclosure);
        // Waits for the clicked family only; the loop then looks at all four without waiting, so
        // they have to be open by the time this one is.
        QTRY_VERIFY(mView->isExpanded(second));
        for (int row = 0; row < 4; ++row)
            QVERIFY2(mView->isExpanded(mView->listModel().index(row, 0)), qPrintable(QString::number(row)));
        // Four families plus two faces each: 4 + 4 * 2 = 12 rows.
        QCOMPARE(mView->numberOfRows(), TSInt64(12));
    }

    void aRedrawOfTheSameRowsKeepsSelectionAndOpenFamilies()
    {
        GUserDefaults::Standard().SetBool(FontPaneController::kFontsTableShowingFamiliesPreferenceKey, true);
        TFontListItems families;
        for (TUInt32 id = 1; id <= 3; ++id)
        {
            auto family = std::make_shared<FamilyProxy>();
            family->setCoreAgentID(id);
            family->setFamilyGroupName("Family " + std::to_string(id));
            family->setCached(true);
            family->setFontsInFamily({UiQtFontPaneOwner::MakeFont(id * 10, "Face " + std::to_string(id))},
                                     *mOwner->uiState);
            families.push_back(family);
        }
        Show(families);
        // With family 2 open the rows are family 1, family 2, face 20, family 3, so row 2,
        // selected next, is the face inside the open family.
        mView->expandItem(families[1]);
        mView->selectRows({2});
        // Details arrived: the list draws again with the same rows.
        GNotification loaded;
        loaded.name = "Notification_FamilyProxiesLoaded";
        GNotificationCenter::Default().Post(loaded);
        QVERIFY(mView->isItemExpanded(families[1]));
        QCOMPARE(mView->selectedRows(), std::vector<TSInt64>{2});
        // The row number alone could survive while pointing at something else; id 20 confirms that
        // row 2 is still family 2's face.
        QCOMPARE(mView->itemAtRow(2)->coreAgentID(), TUInt32(20));
        // New rows reset the list; the families still there open again.
        Show({families[1], families[2]});
        QVERIFY(mView->isItemExpanded(families[1]));
        // Family 2, its face and family 3 make 3 rows. Had family 2 come back closed there would
        // be 2.
        QCOMPARE(mView->numberOfRows(), TSInt64(3));
    }

    void aColumnDraggedToTheFrontSnapsBack()
    {
        Show(Fonts(2));
        const std::vector<std::string> before = mView->columns();
        QHeaderView* header = mView->header();
        const int type = FontListModel::columnForIdentifier(typeColumnIdentifier);
        // moveSection() takes positions on screen, while columnForIdentifier() gives the model's
        // column, hence the translation through visualIndex().
        header->moveSection(header->visualIndex(type), 0);
        QCOMPARE(mView->columns(), before);
        const int version = FontListModel::columnForIdentifier(versionColumnIdentifier);
        // An allowed move, showing that the snap back is not applied to every move. The version
        // column takes the position where the type column stood, which is entry 3 of the order.
        header->moveSection(header->visualIndex(version), header->visualIndex(type));
        QVERIFY(mView->columns() != before);
        QCOMPARE(mView->columns()[3], std::string(versionColumnIdentifier));
    }

    void dragsCarryABadgedIconAndIdsOnlyWhenAsked()
    {
        Show(Fonts(20));
        std::vector<TSInt64> rows;
        // Rows 2 to 13 are twelve rows with ids 3 to 14.
        for (TSInt64 row = 2; row < 14; ++row)
            rows.push_back(row);
        mView->selectRows(rows);
        QPoint hotSpot;
        const QPixmap picture = FontOutlineTableView::dragPixmapForRowCount(12, &hotSpot);
        // Writes hotSpot again, so the comparison with (16, 16) below reads the value set by this
        // second call.
        const QPixmap single = FontOutlineTableView::dragPixmapForRowCount(1, &hotSpot);
        QVERIFY(picture.width() > 32 && picture.height() > 32);
        QVERIFY2(picture.width() > single.width(), "two digits make a wider badge");
        QCOMPARE(hotSpot, QPoint(16, 16));
        // The pixel under the pointer is the same for 1 and 12 rows, so the badge, whatever its
        // width, leaves that spot of the icon alone.
        QCOMPARE(picture.toImage().pixelColor(hotSpot), single.toImage().pixelColor(hotSpot));

        // The caller owns the returned data, as no drag is started here to take it over.
        std::unique_ptr<FontsMimeData> data(mView->mimeDataForSelection());
        QVERIFY(data->hasFormat("fontsDragType"));
        // Asking which formats there are must not encode the ids. The first data() call does so,
        // and the repeated call at the end is answered without encoding again, so the count stays
        // at 1.
        QCOMPARE(data->encodeCount(), 0);
        const QByteArray bytes = data->data("fontsDragType");
        QCOMPARE(data->encodeCount(), 1);
        std::vector<TUInt32> ids;
        QCOMPARE(FontsDragCodec::decode(bytes.toStdString(), ids), 0u);
        QCOMPARE(ids.size(), size_t(12));
        // The first selected row is row 2, which holds id 3, so the ids follow the order of the
        // rows.
        QCOMPARE(ids.front(), TUInt32(3));
        (void)data->data("fontsDragType");
        QCOMPARE(data->encodeCount(), 1);
    }

    void droppedFilesFollowTheLibrary()
    {
        Show(Fonts(2));
        QMimeData files;
        files.setUrls({QUrl::fromLocalFile("/tmp/Dropped.otf")});
        const QPoint at = CellRect(0, displayNameColumnIdentifier).center();
        struct SCase
        {
            const char* name;
            TSInt32 type;
            bool accepted;
        };
        const SCase cases[] = {{"Typekit", 9, false}, {"local", 3, true}};
        for (const SCase& c : cases)
        {
            // Both cases use the same id 7, so the different answers come from the type and name
            // of the workgroup.
            mOwner->setWorkgroup(7, c.type, c.name);
            // Enter, move and drop each carry their own accepted flag, so each is sent in the
            // order of a real drag and checked separately.
            QDragEnterEvent enter(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(mView->viewport(), &enter);
            QCOMPARE(enter.isAccepted(), c.accepted);
            QDragMoveEvent move(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(mView->viewport(), &move);
            QCOMPARE(move.isAccepted(), c.accepted);
            QDropEvent drop(QPointF(at), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(mView->viewport(), &drop);
            QCOMPARE(drop.isAccepted(), c.accepted);
        }
        // One add after two drops: the refused library received nothing, and the accepted one
        // received the file once.
        QCOMPARE(mOwner->adds.size(), size_t(1));
        QCOMPARE(mOwner->adds[0].paths, std::vector<std::string>{"/tmp/Dropped.otf"});
        QCOMPARE(mOwner->adds[0].location, 2);
    }

    // The list keeps the texts it has shown for its repaints: a change to an
    // item, on any thread and with no reload, shows at the next read.
    void aChangedItemShowsItsNewValuesRightAfterTheChange()
    {
        const TFontListItems fonts = Fonts(3);
        Show(fonts);
        FontListModel& model = mView->listModel();
        // The same object the list holds for row 1, so a change made through this pointer reaches
        // the shown item without going through the model.
        const auto font = std::static_pointer_cast<FontProxy>(fonts[1]);
        // Looked up the way the application does it, so the comparison holds in any language.
        const QVariant loading = QString::fromStdString(GLocalizedStrings::Get("Loading..."));
        const auto shown = [&](int row, const char* column)
        { return model.data(model.index(row, FontListModel::columnForIdentifier(column)), Qt::DisplayRole); };
        struct SCase
        {
            const char* column;
            // The changes capture locals by reference, which works because they run before this
            // function returns.
            std::function<void()> change;
            QVariant before;
            QVariant after;
        };
        // The cases run in order on one font and build on each other: the name set by the first is
        // the starting value of the seventh, and returns in the eighth once the font is cached
        // again. Reordering them breaks the expected values. The version is set on another thread,
        // joined before the next read, so the change is complete by then.
        const SCase cases[] = {
            {displayNameColumnIdentifier, [&] { font->setMenuAKADisplayName("Renamed Face"); }, "Font 2",
             "Renamed Face"},
            {versionColumnIdentifier, [&] { std::thread([&] { font->setVersion("2.5"); }).join(); }, "1.0", "2.5"},
            {foundryColumnIdentifier, [&] { font->setFoundryID(5); }, "Foundry 3", "Foundry 5"},
            {favoriteColumnIdentifier, [&] { font->setIsFavorite(true); }, 0LL, 1LL},
            {fontLocationColumnIdentifier, [&] { font->setLocationType(FontAndFamilyBaseProxy::kLocationType_Vault); },
             "/fonts/Font 2.ttf", "Vault"},
            {glyphSealColumnIdentifier, [&] { font->setGlyphSeal(TUInt64(77)); }, "", "77"},
            {displayNameColumnIdentifier, [&] { font->setCached(false); }, "Renamed Face", loading},
            {displayNameColumnIdentifier, [&] { font->setCached(true); }, loading, "Renamed Face"},
        };
        for (const SCase& c : cases)
        {
            // Read twice, so the second read is the kept one.
            QCOMPARE(shown(1, c.column), c.before);
            QCOMPARE(shown(1, c.column), c.before);
            c.change();
            // Nothing is posted or reloaded between the change and this read, so the model itself
            // has to notice that its kept text is out of date.
            QCOMPARE(shown(1, c.column), c.after);
            // The neighbours are read after each change, to show that refreshing row 1 does not
            // disturb the texts of rows 0 and 2.
            QCOMPARE(shown(0, displayNameColumnIdentifier), QVariant("Font 1"));
            QCOMPARE(shown(2, displayNameColumnIdentifier), QVariant("Font 3"));
        }
    }

    // Open families: a family's fonts and the families below it are kept in
    // shared places, and each row still shows its own texts, also after a
    // font or a family changes.
    void openFamiliesShowEachRowsOwnTexts()
    {
        const TFontListItems families = ShowFourFamiliesOfTwoFaces();
        for (const TFontListItem& family : families)
            mView->expandItem(family);
        QCOMPARE(mView->numberOfRows(), TSInt64(12));
        FontListModel& model = mView->listModel();
        const int name = FontListModel::columnForIdentifier(displayNameColumnIdentifier);
        // A family shows its group name and a font its menu name, so the expected text depends on
        // the kind of item.
        const auto expected = [](const TFontListItem& item)
        {
            if (item->kind() == GItem::kItem_FamilyProxy)
                return QString::fromStdString(std::static_pointer_cast<FamilyProxy>(item)->familyGroupName());
            return QString::fromStdString(item->menuAKADisplayName());
        };
        // The first pass fills the kept texts and the second reads them back, with each family's
        // row read just before its fonts. A failing QCOMPARE in here leaves the lambda and not the
        // test function, though the test is still marked as failed.
        const auto checkEveryRow = [&]
        {
            for (int pass = 0; pass < 2; ++pass)
                for (int top = 0; top < 4; ++top)
                {
                    const QModelIndex family = model.index(top, name);
                    QCOMPARE(model.data(family, Qt::DisplayRole).toString(), expected(families[size_t(top)]));
                    for (int child = 0; child < 2; ++child)
                    {
                        // The parent index is taken in column 0, since by Qt's convention children
                        // hang from the first column, whatever column is being read.
                        const QModelIndex font = model.index(child, name, model.index(top, 0));
                        QCOMPARE(model.data(font, Qt::DisplayRole).toString(), expected(model.itemForIndex(font)));
                    }
                }
        };
        checkEveryRow();
        // checkEveryRow() takes the expected font from the model itself, so this fixed name is
        // what ties the first row of family 1 to the right font.
        QCOMPARE(model.data(model.index(0, name, model.index(0, 0)), Qt::DisplayRole).toString(), QString("Face 1"));
        // Changes the second font of the second family, id 21, and then the third family's name.
        // Both changes are made on the items, with the families left open.
        model.itemForIndex(model.index(1, name, model.index(1, 0)))->setMenuAKADisplayName("Changed Face");
        std::static_pointer_cast<FamilyProxy>(families[2])->setFamilyGroupName("Changed Family");
        checkEveryRow();
        QCOMPARE(model.data(model.index(1, name, model.index(1, 0)), Qt::DisplayRole).toString(),
                 QString("Changed Face"));
        QCOMPARE(model.data(model.index(2, name), Qt::DisplayRole).toString(), QString("Changed Family"));
        // Draws the whole view into a picture, so the open families also go through the cells'
        // painting and not just through the model.
        QVERIFY(!mView->grab().isNull());
    }

    // More rows than the kept texts have room for, and a new list whose
    // items may take the old ones' addresses with the same change counts:
    // every row shows its own item's texts.
    void everyRowShowsItsOwnTextsPastTheKeptRowsAndAfterANewList()
    {
        FontListModel& model = mView->listModel();
        const int name = FontListModel::columnForIdentifier(displayNameColumnIdentifier);
        const int family = FontListModel::columnForIdentifier(familyColumnIdentifier);
        for (const char* prefix : {"Face", "Other"})
        {
            // The earlier list's items are gone before these are made.
            Show({});
            TFontListItems fonts;
            for (int i = 1; i <= 3000; ++i)
                fonts.push_back(UiQtFontPaneOwner::MakeFont(TUInt32(i), prefix + std::string(" ") + std::to_string(i)));
            Show(fonts);
            // Drops the test's own references. Otherwise the empty list shown at the start of the
            // next round could not free these fonts, and their addresses could not be used again.
            fonts.clear();
            // The second pass starts after all 3000 rows have been read, when the earliest rows
            // may have lost their place to later ones.
            for (int pass = 0; pass < 2; ++pass)
                for (int row = 0; row < 3000; ++row)
                {
                    const QString expected = QString("%1 %2").arg(prefix).arg(row + 1);
                    QCOMPARE(model.data(model.index(row, name), Qt::DisplayRole).toString(), expected);
                    // The family column has to show the part of the name before the number: for
                    // "Face 12" it reads "Face".
                    QCOMPARE(model.data(model.index(row, family), Qt::DisplayRole).toString(), QString(prefix));
                }
        }
    }
};

// The cells and the image series, without a list.
class ListCellsTest : public QObject
{
    Q_OBJECT
private slots:
    void countsShowOnlyBesideAnIconWhereTheyFit()
    {
        struct SCase
        {
            const char* name;
            QRect frame;
            QSize icon;
            long long count;
            bool countShown;
        };
        // The first two cases differ only in the icon, the others from the second in width and
        // count, origin or a zero count. A frame starting at x 0 or y 0 is taken as painting into
        // a drag picture, so the count is dropped there although there is room for it.
        const SCase cases[] = {
            {"no icon, no count", QRect(10, 10, 300, 18), QSize(), 5, false},
            {"icon and room", QRect(10, 10, 300, 18), QSize(16, 16), 5, true},
            {"no room beside the name", QRect(10, 10, 60, 18), QSize(16, 16), 123456, false},
            {"painted into a drag picture (x 0)", QRect(0, 10, 300, 18), QSize(16, 16), 5, false},
            {"painted into a drag picture (y 0)", QRect(10, 0, 300, 18), QSize(16, 16), 5, false},
            {"zero", QRect(10, 10, 300, 18), QSize(16, 16), 0, false},
        };
        for (const SCase& c : cases)
        {
            const auto layout = ImageCountCustomCell::layoutForFrame(c.frame, c.icon, c.count, 30);
            // The count's rectangle has to be empty exactly when no count is expected. The text
            // then takes the space up to the frame's right edge, x 309 for the frame at 10 with
            // width 300.
            QVERIFY2(layout.count.isEmpty() != c.countShown, c.name);
            if (!c.countShown)
                QVERIFY2(layout.text.right() == c.frame.right(), c.name);
        }
        const auto layout = ImageCountCustomCell::layoutForFrame(QRect(10, 10, 300, 18), QSize(16, 16), 5, 30);
        // The icon is set 6 in from the left, 10 + 6 = 16, and centred in the height: 10 + (18 -
        // 16) / 2 = 11. The text starts 6 after the icon's end at 32, so at 38.
        QCOMPARE(layout.icon, QRect(16, 11, 16, 16));
        QCOMPARE(layout.text.left(), 10 + 16 + 12);
    }

    void favouritePictures()
    {
        struct SCase
        {
            int state;
            bool hover;
            bool enabled;
            const char* name;
            bool dimmed;
        };
        // The "Disabled" in a picture's name stands for state 0 and not for the enabled flag. A
        // button that is not enabled ignores the hover and uses the plain picture of its state,
        // dimmed.
        const SCase cases[] = {
            {0, false, true, "FavoriteDisabled", false},    {1, false, true, "FavoriteEnabled", false},
            {2, false, true, "FavoriteMixed", false},       {0, true, true, "FavoriteDisabledHover", false},
            {1, true, true, "FavoriteEnabledHover", false}, {2, true, true, "FavoriteMixedHover", false},
            {0, true, false, "FavoriteDisabled", true},     {1, true, false, "FavoriteEnabled", true},
            {2, false, false, "FavoriteMixed", true},
        };
        for (const SCase& c : cases)
        {
            bool dimmed = false;
            QCOMPARE(QByteArray(FavoriteButtonCell::imageNameFor(c.state, c.hover, c.enabled, &dimmed)),
                     QByteArray(c.name));
            QCOMPARE(dimmed, c.dimmed);
        }
        QPixmap solid(8, 8);
        // A new pixmap has undefined contents, so it is cleared before the corner can be expected
        // to be transparent.
        solid.fill(Qt::transparent);
        {
            // The block ends the painter before the pixmap is copied. The red square covers pixels
            // 2 to 5 each way, so (3, 3) lies inside it and (0, 0) outside.
            QPainter painter(&solid);
            painter.fillRect(2, 2, 4, 4, Qt::red);
        }
        const QImage dimmed = FavoriteButtonCell::dimmedCopy(solid).toImage();
        QCOMPARE(dimmed.pixelColor(0, 0).alpha(), 0);
        QVERIFY(dimmed.pixelColor(3, 3) != QColor(Qt::red));
    }

    void imageSeriesValues()
    {
        MultiImageCell cell;
        std::vector<QPixmap> nine(9, QPixmap(4, 4));
        cell.setImages(nine);
        cell.setMaxIntValue(100);
        cell.setIntValue(80);
        // A value above the maximum is ignored and not cut down to it: the cell keeps 80 and does
        // not go to 100.
        cell.setIntValue(101);
        QCOMPARE(cell.intValue(), 80LL);
        struct SCase
        {
            long long value;
            int image;
        };
        // The expected images fit value * 8 / 100 rounded down: 50 gives 4, 99 gives 7.92 and so
        // 7, and the ninth image, index 8, appears only at the full 100.
        for (const SCase& c : {SCase{50, 4}, SCase{99, 7}, SCase{100, 8}, SCase{0, 0}})
        {
            cell.setIntValue(c.value);
            QCOMPARE(cell.imageIndex(), c.image);
        }
        cell.setIntValue(80);
        // Lowering the maximum below the current value does cut it down, from 80 to 50, unlike
        // setting a value that is too high.
        cell.setMaxIntValue(50);
        QCOMPARE(cell.intValue(), 50LL);

        MultiImageControl control;
        control.setIsIndeterminate(true);
        // Repeating the same state must not load the images again, so the count stays at 1.
        // Switching back loads the other series, making 2, and stops the animation.
        control.setIsIndeterminate(true);
        QCOMPARE(control.seriesLoads(), 1);
        QVERIFY(control.isAnimating());
        control.setIsIndeterminate(false);
        QCOMPARE(control.seriesLoads(), 2);
        QVERIFY(!control.isAnimating());
    }
};

int main(int argc, char** argv)
{
    // Installed before the application and the tests exist, so that nothing runs ahead of it.
    FmTestSandboxInstall();
    // QApplication picks its platform plugin while it is constructed, so the variable has to be
    // set before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    FontOutlineTableViewTest view;
    int failed = QTest::qExec(&view, argc, argv);
    ListCellsTest cells;
    // The second class runs even when the first has failed, and the combined result is non-zero if
    // either reports failures. It is a bitwise mix and not a total: 2 and 2 give 2.
    failed |= QTest::qExec(&cells, argc, argv);
    return failed;
}

#include "FontOutlineTableViewTest.moc"
