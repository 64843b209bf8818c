// The font list as a user meets it, drawn by X (Xvfb) against the real
// Typewarden in the test's sandbox: DejaVu, Liberation and Noto faces added
// in place to a library, some activated temporarily and some permanently
// with fontctl, one file deleted so its face goes missing. Pictures of the
// font view, the family view, the column menu open, the hover on an
// activation cell and the list sorted by foundry descending go to
// build/ui/screenshots/fontlist/.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>

#include "CoreAgentController.h"
#include "FmTestSandbox.h"
#include "FontListConstants.h"
#include "FontOutlineTableView.h"
#include "GUserDefaults.h"
#include "LibraryProxies.h"
#include "ProxyCacheController.h"
#include "UiQtFontPaneOwner.h"
#include "UiQtAgentFaces.h"
#include "UiQtTurn.h"
#include "UiQtScreenshotSupport.h"

namespace
{
namespace fs = std::filesystem;
// Fills a library with copies of system fonts through a real CoreAgentController, shows it in a
// FontOutlineTableView and saves a picture at each stage of one long test. The helpers prepare the
// font folder, run the fontctl program and name the picture files. Inside the test a query lambda
// fetches fonts or families for the UI state that the owner shares with the pane, and the result
// is handed to the pane to display. Stages build on each other, since header clicks change the
// sort state that the next one starts from, so their order matters.
const size_t kFaces = 14;

// The condition never becomes true, so the event loop turns for the whole time and pending
// painting and updates can finish.
void Settle(int ms = 150)
{
    UiQtTurn([] { return false; }, ms);
}

// Copies at most 6 faces per source folder and 14 in all, so three full folders give 6, 6 and 2.
// Fewer than 6 give an empty string, because the test activates six faces by index.
std::string FontFolder()
{
    const fs::path folder = fs::path(FmTestMakeTempFolder("fontlist")) / "Faces";
    fs::create_directories(folder);
    size_t copied = 0;
    for (const char* source :
         {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype/liberation", "/usr/share/fonts/truetype/noto"})
    {
        // Which font packages are installed differs between machines, so a missing folder is
        // passed over.
        if (!fs::is_directory(source))
            continue;
        size_t fromHere = 0;
        for (const auto& entry : fs::directory_iterator(source))
            if (copied < kFaces && fromHere < 6 && entry.is_regular_file() && entry.path().extension() == ".ttf")
            {
                // The faces are added in place and one file is deleted later, so the library must
                // be given copies and not the system's own files.
                fs::copy_file(entry.path(), folder / entry.path().filename());
                ++copied;
                ++fromHere;
            }
    }
    return copied >= 6 ? folder.string() : std::string();
}

// Returns the status from std::system, 0 on success. The text goes through a shell, so blanks
// separate the arguments.
int Fontctl(const std::string& arguments)
{
    return std::system((std::string(FM_FONTCTL_PATH) + " " + arguments + " >/dev/null 2>&1").c_str());
}

// Joins the IDs with commas and no blanks, so that the shell keeps them together as one argument:
// 3, 5 and 8 become "3,5,8".
std::string IdList(const std::vector<TUInt32>& ids)
{
    std::string text;
    for (TUInt32 id : ids)
        text += (text.empty() ? "" : ",") + std::to_string(id);
    return text;
}

// The window around the list: the real bridge for details and families.
class ScreenshotOwner : public UiQtFontPaneOwner
{
public:
    // Has to be set before the view is built on this owner, since both overrides call through it.
    std::shared_ptr<CoreAgentController> controller;
    void fillInFontInformationForProxies(const std::vector<std::shared_ptr<FontProxy>>& fonts) override
    {
        controller->fillInFontInformationForProxies(fonts);
    }
    std::vector<std::shared_ptr<FontProxy>> fontsInFamilies(const std::vector<std::shared_ptr<FamilyProxy>>& families,
                                                            const GDictionary& state) override
    {
        // The error stays local: the view receives just the list that came back.
        CoreAgentController::TError error;
        return controller->getListOfFontsInFamilies(families, state, &error);
    }
};

QString Picture(const char* name)
{
    // Saving an image does not create folders, so the path is made first; mkpath also succeeds
    // when it already exists.
    QDir().mkpath(QString(FM_UI_SCREENSHOTS) + "/fontlist");
    return QDir(QString(FM_UI_SCREENSHOTS) + "/fontlist").filePath(name);
}
}  // namespace

TEST_F(UiQtScreenshotTest, FontListViewsAsAUserMeetsThem)
{
    const std::string folder = FontFolder();
    if (folder.empty())
        GTEST_SKIP() << "too few DejaVu, Liberation and Noto faces";
    // The list's items come from the item cache, as in the application.
    ProxyCacheController::installAsProxyCacheFactory();
    const std::shared_ptr<CoreAgentController> controller = CoreAgentController::create();
    ASSERT_TRUE(controller);
    auto library = std::make_shared<WorkgroupProxy>();
    library->setName("Font List");
    CoreAgentController::TError error;
    ASSERT_TRUE(controller->addANewLibrary(library, 3, &error));
    // Gives the proxy the same type, 3, that was passed when the library was created.
    library->setWorkgroupType(3);

    const std::optional<std::vector<TUInt32>> reported =
        UiQtAddFilesAndWait(*controller, {folder}, library->workgroupID(), 0);
    ASSERT_TRUE(reported);
    std::vector<TUInt32> added = *reported;
    ASSERT_GE(added.size(), size_t(6));
    // Sorting makes the choice by index independent of the order in which the IDs were reported;
    // back() is then the highest ID.
    std::sort(added.begin(), added.end());

    // Three faces temporarily, three permanently; the last face's file goes.
    EXPECT_EQ(0, Fontctl("-activateFonts ids=" + IdList({added[0], added[1], added[2]}) +
                         " mode=temporary system-override=yes"));
    EXPECT_EQ(0, Fontctl("-activateFonts ids=" + IdList({added[3], added[4], added[5]}) +
                         " mode=permanent system-override=yes"));
    // A proxy that has only its ID is enough for the controller to fill in the rest, including the
    // file location needed for the deletion.
    auto gone = std::make_shared<FontProxy>();
    gone->setCoreAgentID(added.back());
    ASSERT_TRUE(controller->fillInProxy(*gone, &error));
    fs::remove(gone->location());
    (void)Fontctl("-activateFonts ids=" + std::to_string(added.back()) + " mode=temporary system-override=yes");
    Settle(500);

    ScreenshotOwner owner;
    owner.controller = controller;
    owner.workgroup = library;
    GUserDefaults& defaults = GUserDefaults::Standard();
    // A column layout or sort order saved earlier would change the pictures, so the pane starts
    // without any.
    defaults.Remove(FontPaneController::kSavedColumnLayoutKey);
    defaults.Remove(FontPaneController::currentSortColumnIdentifierKey);
    defaults.Remove(FontPaneController::sortIsAscendingKey);

    // Writes the view kind to the defaults and the sorting to the shared UI state before asking,
    // so that the pane and the query work from the same values.
    auto query = [&](bool familyView, const std::string& sortColumn, bool ascending)
    {
        defaults.SetBool(FontPaneController::kFontsTableShowingFamiliesPreferenceKey, familyView);
        // The window's UI state names the library, so families list their fonts.
        owner.uiState->Set(FontList::kCurrentWorkgroupKey, GDictValue::Object(library));
        owner.uiState->Set(FontList::kCurrentColumnBeingSortedKey, GDictValue::String(sortColumn));
        owner.uiState->Set(FontList::kSortIsAscendingKey, GDictValue::Bool(ascending));
        // The request gets a copy of the dictionary, so later changes to the owner's state do not
        // alter a query already built.
        const GDictionary state = *owner.uiState;
        CoreAgentController::SListQuery request = CoreAgentController::listQueryForUIState(state);
        request.familyView = familyView;
        request.uiState = state;
        CoreAgentController::TError queryError;
        CoreAgentController::TItemList items = controller->getListOfFontsOrFamilies(request, &queryError);
        EXPECT_FALSE(queryError) << (queryError ? queryError->code : 0u);
        // The details are filled in right away, so the rows have their texts when the picture is
        // taken.
        for (const auto& item : items)
            (void)controller->fillInProxy(*item, &queryError);
        return items;
    };

    FontOutlineTableView view(owner);
    view.resize(1180, 420);
    view.pane().awakeFromNib(nullptr, nullptr, nullptr);
    view.pane().handleWorkgroupOrSetWasSelected();
    view.show();
    ASSERT_TRUE(UiQtTurn([&] { return view.isVisible(); }, 5000));

    const CoreAgentController::TItemList fonts = query(false, FontList::displayNameColumnIdentifier, true);
    ASSERT_GE(fonts.size(), size_t(6));
    view.pane().setFontsOrFamiliesToDisplay(fonts, owner.uiState);
    Settle();
    EXPECT_TRUE(view.grab().save(Picture("font-view.png")));
    // A face not yet reported missing leads to a printed note and not to a failure.
    bool sawMissing = false;
    for (const auto& item : fonts)
        if (item->coreAgentID() == added.back())
            sawMissing = view.pane().cellTextIsDarkRed(item);
    if (!sawMissing)
        std::cout << "note: the deleted face is not reported missing yet\n";

    // The hover on the second row's activation cell.
    const int activation = FontListModel::columnForIdentifier(FontList::activationColumnIdentifier);
    const QPoint hover = view.visualRect(view.listModel().index(1, activation)).center();
    // The move event is sent straight to the viewport, so the hover does not depend on where the X
    // pointer is.
    QMouseEvent move(QEvent::MouseMove, QPointF(hover), view.viewport()->mapToGlobal(QPointF(hover)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view.viewport(), &move);
    Settle();
    EXPECT_EQ(std::string(FontList::activationColumnIdentifier), view.pane().mouseOverColumn());
    EXPECT_TRUE(view.grab().save(Picture("hover-activation.png")));

    // The column menu, opened from the header of the type column.
    const int type = FontListModel::columnForIdentifier(FontList::typeColumnIdentifier);
    const QPoint onType(view.header()->sectionViewportPosition(type) + 10, view.header()->height() / 2);
    view.pane().menuWillOpen(std::string(FontList::typeColumnIdentifier));
    QMenu* menu = view.columnsMenu();
    // popup returns at once, whereas exec would block here until the menu closed and no picture
    // could be taken.
    menu->popup(view.header()->viewport()->mapToGlobal(onType));
    ASSERT_TRUE(UiQtTurn([&] { return menu->isVisible(); }, 5000));
    Settle(300);
    // The menu is a window of its own and would be absent from view.grab(), so the screen is
    // grabbed and cut to the area covering both.
    EXPECT_TRUE(QGuiApplication::primaryScreen()
                    ->grabWindow(0)
                    .copy(view.geometry().united(menu->geometry()))
                    .save(Picture("column-menu.png")));
    menu->close();

    // Sorted by foundry, descending: two clicks on its header.
    view.pane().headerClicked(FontList::foundryColumnIdentifier);
    view.pane().headerClicked(FontList::foundryColumnIdentifier);
    EXPECT_FALSE(view.pane().sortInAscendingOrder());
    // The items are fetched again in the matching order, because the pane is handed a finished
    // list to display.
    view.pane().setFontsOrFamiliesToDisplay(query(false, FontList::foundryColumnIdentifier, false), owner.uiState);
    Settle();
    EXPECT_TRUE(view.grab().save(Picture("sorted-by-foundry-descending.png")));

    // The family view with its first family open.
    view.pane().headerClicked(FontList::displayNameColumnIdentifier);
    const CoreAgentController::TItemList families = query(true, FontList::displayNameColumnIdentifier, true);
    ASSERT_FALSE(families.empty());
    view.pane().setFontsOrFamiliesToDisplay(families, owner.uiState);
    view.expandItem(families.front());
    Settle();
    // Each closed family takes one row, so more rows than families means that the opened one shows
    // its fonts.
    EXPECT_GT(view.numberOfRows(), TSInt64(families.size())) << "the first family shows its fonts";
    EXPECT_TRUE(view.pane().isFamilyView());
    EXPECT_TRUE(view.grab().save(Picture("family-view.png")));
}
