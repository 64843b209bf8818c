// The info area of the main window as a user meets it, drawn by X (Xvfb)
// against the real Typewarden in the test's sandbox, started as the program
// starts it: keywords and a style assigned with fontctl show in the
// attributes tab for each attribute type; a click on a keyword's box
// assigns it, which fontctl reads back from the database; the info tab
// describes a font, a library, a set and a default smart set with its
// conditions. The first web view, the inspiration page a click on its tab
// button loads from a loopback server, leaves the window its X window.
// Pictures in build/ui/screenshots/info/.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <set>

#include <QComboBox>
#include <QElapsedTimer>
#include <QTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QMessageBox>
#include <QLabel>
#include <QProcess>
#include <QStyle>
#include <QStackedWidget>
#include <QStyleOptionViewItem>
#include <QTextBrowser>
#include <QWebEngineView>
#include <QtTest>

#include "AttributeInfoController.h"
#include "IAttributeInfoHost.h"
#include "AttributesTableView.h"
#include "CoreAgentController.h"
#include "FmHoldClock.h"
#include "FmTestHttpServer.h"
#include "FmTestSandbox.h"
#include "FontOutlineTableView.h"
#include "FontPaneController.h"
#include "GLocalizedStrings.h"
#include "GIPCSettings.h"
#include "GOrchidraConfig.h"
#include "GUserDefaults.h"
#include "InfoPaneController.h"
#include "InfoPaneViews.h"
#include "InfoTabButton.h"
#include "LustrelleView.h"
#include "LibraryOutlineView.h"
#include "UiQtAgentFaces.h"
#include "UiQtProgramWindow.h"
#include "UiQtTurn.h"
#include "WorkgroupController.h"

namespace
{
namespace fs = std::filesystem;

QString Picture(const char* name)
{
    QDir().mkpath(QString(FM_UI_SCREENSHOTS) + "/info");
    return QDir(QString(FM_UI_SCREENSHOTS) + "/info").filePath(name);
}

bool Save(QWidget* widget, const QString& name)
{
    UiQtTurn([] { return false; }, 300);
    return widget->grab().save(Picture(name.toUtf8().constData()));
}

// fontctl's output, or nothing when it failed.
std::optional<std::string> Fontctl(const QStringList& arguments)
{
    QProcess process;
    process.start(FM_FONTCTL_PATH, QStringList{"-standalone"} + arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
    {
        ADD_FAILURE() << arguments.join(' ').toStdString() << ": " << process.readAll().toStdString();
        return std::nullopt;
    }
    return process.readAllStandardOutput().toStdString();
}

// The popup lists the types in their numbers' order.
static_assert(kAttributeType_Keyword == 2 && kAttributeType_Style == 3);

// The state fontctl reads for one attribute over the fonts: 0 none, 1 all,
// 2 some; -1 when it could not be read.
int RelationshipState(const std::vector<TUInt32>& fonts, TUInt32 keywordID, const QString& type = "Keyword")
{
    QStringList ids;
    for (TUInt32 id : fonts)
        ids << QString::number(id);
    const auto out = Fontctl({"-getFontAttributeRelationships", "fontIDs=" + ids.join(','),
                              "attributeIDs=" + QString::number(keywordID), "attributeType=" + type});
    if (!out)
        return -1;
    const size_t at = out->find("attributeStateAlias", out->find(">" + std::to_string(keywordID) + "<"));
    return at == std::string::npos || out->size() < at + 22 ? -1 : (*out)[at + 21] - '0';
}

const char* const kFiles[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                              "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                              "/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf"};

class WindowInfoPaneScreenshotTest : public UiQtProgramWindowTest
{
protected:
    void SetUp() override
    {
        UiQtScreenshotTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char* file : kFiles)
            if (!fs::exists(file))
                GTEST_SKIP() << file << " is not installed";
        GUserDefaults::Standard().SetBool(FontPaneController::kFontsTableShowingFamiliesPreferenceKey, false);
        StartWindow(QSize(1200, 760));
        if (HasFatalFailure())
            return;
        mInfo = mProgram.info();
        ASSERT_TRUE(mInfo.tabs && mInfo.info && mInfo.attributes);
        ASSERT_TRUE(QTest::qWaitForWindowActive(mWindow)) << "the window never became active";
    }

    // The info tab's title (its pop-up) and the text of its shown sections.
    QString InfoText()
    {
        QString text = mInfo.info->popup()->currentText() + "\n";
        for (int i = 0; i < 5; ++i)
            if (InfoViewDisclosureSection* section = mInfo.info->section(i); section && section->isVisible())
                text += section->textView()->toPlainText() + "\n";
        return text;
    }
    // The attributes table's row for a name, -1 when none.
    int AttributeRow(const std::string& name)
    {
        const QAbstractItemModel* model = mInfo.attributes->table()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, AttributesTableModel::kNameColumn).data().toString().toStdString() == name)
                return row;
        return -1;
    }
    // Picks the type in the pop-up as a user does; true once the row is
    // listed and the spinner is off.
    bool ShowType(int type, const std::string& row)
    {
        QComboBox* types = mInfo.attributes->typePopup();
        types->setCurrentIndex(type);
        emit types->activated(type);
        return UiQtTurn([&] { return AttributeRow(row) >= 0 && !mInfo.attributes->spinner()->isVisible(); }, 30000);
    }
    // The name editor open in the attributes table, if any.
    QLineEdit* NameEditor()
    {
        for (QLineEdit* field : mInfo.attributes->table()->findChildren<QLineEdit*>())
            if (field->isVisible())
                return field;
        return nullptr;
    }
    QPoint CheckBoxCentre(const QModelIndex& index)
    {
        AttributesTableView* table = mInfo.attributes->table();
        QStyleOptionViewItem option;
        option.initFrom(table->viewport());
        option.rect = table->visualRect(index);
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        return table->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, table).center();
    }

    // Three faces in a library of their own, "Type Lab", listed in the
    // window: by name, with their ids.
    std::map<std::string, std::shared_ptr<FontProxy>> AddTypeLab(std::vector<TUInt32>& ids)
    {
        std::map<std::string, std::shared_ptr<FontProxy>> faces = UiQtAddFaces(
            *mController->coreAgentController(), std::vector<std::string>(std::begin(kFiles), std::end(kFiles)),
            {"DejaVuSans", "DejaVuSans-Bold", "LiberationSerif"}, "Type Lab");
        EXPECT_EQ(faces.size(), size_t(3));
        ids.clear();
        for (const auto& [name, face] : faces)
            ids.push_back(face->coreAgentID());
        EXPECT_TRUE(UiQtTurn([&] { return Row(mPanes->libraryList(), "Type Lab") >= 0; }, 30000))
            << "the library is not listed";
        return faces;
    }

    SShellInfoPane mInfo;
};
}  // namespace

TEST_F(WindowInfoPaneScreenshotTest, AttributesAndInfoOfFontsLibrariesSetsAndSmartSets)
{
    const std::shared_ptr<CoreAgentController> bridge = mController->coreAgentController();
    LibraryOutlineView* libraries = mPanes->libraryList();
    FontOutlineTableView* fonts = mPanes->fontList();
    CoreAgentController::TError error;

    // Three faces in a library of their own, listed in the window.
    std::vector<TUInt32> ids;
    std::map<std::string, std::shared_ptr<FontProxy>> faces = AddTypeLab(ids);
    ASSERT_FALSE(HasFailure());
    std::shared_ptr<WorkgroupProxy> lab =
        std::static_pointer_cast<WorkgroupProxy>(libraries->itemAtRow(Row(libraries, "Type Lab")));
    const QString library = QString::number(lab->workgroupID());

    // Keywords and a style through fontctl: "Headline" on the two DejaVu
    // faces, "Display" on none, the style "Stencil Cut" on the bold face.
    ASSERT_TRUE(Fontctl({"-addKeyword", "value=Headline"}));
    ASSERT_TRUE(Fontctl({"-addKeyword", "value=Display"}));
    ASSERT_TRUE(Fontctl({"-addCustomStyle", "value=Stencil Cut"}));
    const auto idOf = [](const auto& list, const std::string& name)
    {
        if (!list)
            return TUInt32(0);
        for (const auto& attribute : *list)
            if (attribute && attribute->name() == name)
                return attribute->attributeID();
        return TUInt32(0);
    };
    const TUInt32 headline = idOf(bridge->getKeywords(&error), "Headline");
    const TUInt32 display = idOf(bridge->getKeywords(&error), "Display");
    const TUInt32 condensed = idOf(bridge->getStyles(&error), "Stencil Cut");
    ASSERT_TRUE(headline && display && condensed);
    const TUInt32 sans = faces["DejaVuSans"]->coreAgentID();
    const TUInt32 bold = faces["DejaVuSans-Bold"]->coreAgentID();
    ASSERT_TRUE(Fontctl({"-addKeywordsToFonts", QString("fontids=%1,%2").arg(sans).arg(bold),
                         "keywordids=" + QString::number(headline), "workgroupid=" + library}));
    ASSERT_TRUE(Fontctl({"-addStylesToFonts", "fontids=" + QString::number(bold),
                         "styleids=" + QString::number(condensed), "workgroupid=" + library}));

    // The library's three faces selected in the font list, the attributes
    // tab showing each type in turn.
    ClickRow(libraries, Row(libraries, "Type Lab"));
    ASSERT_TRUE(UiQtTurn([&] { return fonts->numberOfRows() == 3; }, 30000));
    fonts->setFocus(Qt::MouseFocusReason);
    fonts->selectRows({0, 1, 2});
    mInfo.tabs->controller().showAttributes();
    AttributesTableView* table = mInfo.attributes->table();
    QComboBox* types = mInfo.attributes->typePopup();
    ASSERT_EQ(types->count(), 4);
    const auto stateOf = [&](const std::string& name)
    {
        const int row = AttributeRow(name);
        return row < 0 ? -1
                       : table->model()
                             ->data(table->model()->index(row, AttributesTableModel::kStateColumn), Qt::CheckStateRole)
                             .toInt();
    };
    for (int type = 0; type < types->count(); ++type)
    {
        types->setCurrentIndex(type);
        emit types->activated(type);
        ASSERT_TRUE(UiQtTurn(
            [&] { return table->model()->rowCount() > 0 && !mInfo.attributes->spinner()->isVisible(); }, 30000))
            << "type " << type << " lists nothing";
        QString name = types->itemText(type).toLower();
        name.replace(' ', '-');
        EXPECT_TRUE(Save(mInfo.tabs, "attributes-" + name + ".png"));
        if (type == kAttributeType_Keyword)
        {
            EXPECT_TRUE(UiQtTurn([&] { return stateOf("Headline") == int(Qt::PartiallyChecked); }, 20000))
                << "Headline is on two of the three faces";
            EXPECT_EQ(stateOf("Display"), int(Qt::Unchecked));
        }
        if (type == kAttributeType_Style)
        {
            EXPECT_TRUE(UiQtTurn([&] { return stateOf("Stencil Cut") == int(Qt::PartiallyChecked); }, 20000));
        }
    }

    // A click on Display's box assigns it to the three faces; fontctl reads
    // it back from the database.
    types->setCurrentIndex(kAttributeType_Keyword);
    emit types->activated(kAttributeType_Keyword);
    // The boxes take a click once the keywords' own states are counted and
    // nothing is under way (until then they are greyed out).
    const auto boxOf = [&](const std::string& name)
    { return table->model()->index(AttributeRow(name), AttributesTableModel::kStateColumn); };
    ASSERT_TRUE(UiQtTurn(
        [&]
        {
            return AttributeRow("Display") >= 0 && stateOf("Headline") == int(Qt::PartiallyChecked) &&
                   table->model()->flags(boxOf("Display")).testFlag(Qt::ItemIsUserCheckable);
        },
        30000));
    const QModelIndex box = boxOf("Display");
    table->scrollTo(box);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, CheckBoxCentre(box));
    EXPECT_EQ(stateOf("Display"), int(Qt::Checked));
    EXPECT_TRUE(UiQtTurn([&] { return RelationshipState(ids, display) == 1; }, 30000))
        << "fontctl reads state " << RelationshipState(ids, display);
    EXPECT_EQ(RelationshipState(ids, headline), 2);
    EXPECT_TRUE(Save(mInfo.tabs, "attributes-keywords-assigned.png"));

    // The info tab for the bold face alone.
    mInfo.tabs->controller().showInfo();
    TSInt64 boldRow = -1;
    for (TSInt64 row = 0; row < fonts->numberOfRows(); ++row)
        if (const auto item = fonts->itemAtRow(row); item && item->kind() == GItem::kItem_FontProxy &&
                                                     std::static_pointer_cast<FontProxy>(item)->coreAgentID() == bold)
            boldRow = row;
    ASSERT_GE(boldRow, 0);
    fonts->setFocus(Qt::MouseFocusReason);
    fonts->selectRows({boldRow});
    EXPECT_TRUE(
        UiQtTurn([&] { return InfoText().contains("DejaVuSans-Bold") && InfoText().contains("Headline"); }, 30000))
        << InfoText().toStdString();
    EXPECT_TRUE(InfoText().contains("Stencil Cut")) << InfoText().toStdString();
    EXPECT_TRUE(Save(mInfo.tabs, "info-font-dejavu-sans-bold.png"));

    // A library: chosen in the library list, which then has the focus.
    fonts->selectRows({});
    ClickRow(libraries, Row(libraries, "Type Lab"));
    EXPECT_TRUE(
        UiQtTurn([&] { return InfoText().contains("Type Lab") && !InfoText().contains("DejaVuSans-Bold"); }, 30000))
        << InfoText().toStdString();
    EXPECT_TRUE(Save(mInfo.tabs, "info-library.png"));

    // A set of the library, made with fontctl.
    ASSERT_TRUE(Fontctl({"-createTopLevelSet", "name=Posters", "type=private", "workgroupid=" + library}));
    ASSERT_TRUE(UiQtTurn(
        [&]
        {
            libraries->expandItem(libraries->itemAtRow(Row(libraries, "Type Lab")));
            return Row(libraries, "Posters") >= 0;
        },
        30000))
        << "the set is not listed";
    ClickRow(libraries, Row(libraries, "Posters"));
    EXPECT_TRUE(UiQtTurn([&] { return InfoText().contains("Posters"); }, 30000)) << InfoText().toStdString();
    EXPECT_TRUE(Save(mInfo.tabs, "info-set.png"));

    // A default smart set, from the smart-set list.
    LibraryOutlineView* smartSets = mPanes->smartSetList();
    std::string smartName;
    TSInt64 smartRow = -1;
    ASSERT_TRUE(UiQtTurn(
        [&]
        {
            for (TSInt64 row = 0; row < smartSets->numberOfRows() && smartRow < 0; ++row)
                if (const auto item = smartSets->itemAtRow(row); item && item->kind() == GItem::kItem_SmartSetProxy)
                {
                    smartRow = row;
                    smartName = std::static_pointer_cast<SmartSetProxy>(item)->name();
                }
            return smartRow >= 0;
        },
        30000))
        << "no default smart set is listed";
    ClickRow(smartSets, smartRow);
    EXPECT_TRUE(UiQtTurn([&] { return InfoText().contains(QString::fromStdString(smartName)); }, 30000))
        << smartName << ": " << InfoText().toStdString();
    // Its conditions are numbered lines under the heading.
    EXPECT_TRUE(UiQtTurn([&] { return InfoText().contains("\n1. "); }, 30000)) << InfoText().toStdString();
    EXPECT_TRUE(Save(mInfo.tabs, "info-smart-set.png"));
}

namespace
{
// The window of a user who left the info tab selected: no web view until
// the inspiration tab's button is clicked.
class WindowFirstWebViewTest : public WindowInfoPaneScreenshotTest
{
protected:
    void SetUp() override
    {
        GOrchidraConfig::SetConfigFileSetting("lustrelle.url", mServer.Url("/inspiration.html"));
        GUserDefaults::Standard().SetString(InfoPaneController::kInfoPanelSelectedTab2,
                                            InfoPaneController::kInfoIdentifier);
        WindowInfoPaneScreenshotTest::SetUp();
    }

    FmTestHttpServer mServer{[](const FmTestHttpRequest&)
                             {
                                 FmTestHttpResponse response;
                                 response.headers.push_back({"Content-Type", "text/html"});
                                 response.body = "<h1>Inspiration</h1>";
                                 return response;
                             }};
};
}  // namespace

TEST_F(WindowFirstWebViewTest, TheWindowKeepsItsXWindowWhenTheFirstWebViewAppears)
{
    auto* inspiration = qobject_cast<LustrelleView*>(mInfo.tabs->stack()->widget(2));
    ASSERT_NE(nullptr, inspiration);
    ASSERT_EQ(nullptr, inspiration->webView());
    const WId before = mWindow->winId();
    const QWindow* handle = mWindow->windowHandle();

    bool loaded = false;
    // The view outlives this body: the handler ends with it.
    QObject loading;
    QObject::connect(inspiration, &LustrelleView::pageLoaded, &loading, [&](bool ok) { loaded = ok; });
    QTest::mouseClick(mInfo.tabs->tabButton(2), Qt::LeftButton);
    ASSERT_NE(nullptr, inspiration->webView());
    ASSERT_TRUE(UiQtTurn([&] { return loaded && inspiration->webView()->isVisible(); }, 30000));
    UiQtTurn([] { return false; }, 500);
    EXPECT_EQ(before, mWindow->winId());
    EXPECT_EQ(handle, mWindow->windowHandle());
    EXPECT_TRUE(mWindow->isVisible());
    EXPECT_TRUE(Save(mWindow, "first-web-view.png"));
}

// A keyword added while the agent is stopped (SIGSTOP) for longer than a
// request waits for its answer: the new row shows at once with its name
// open for typing, the name typed there stays in the row, and once the
// agent goes on the keyword has the typed name, in the agent's list as
// in the table, with no "New Keyword 1" left and no alert.
TEST_F(WindowInfoPaneScreenshotTest, AKeywordNamedDuringAStopKeepsItsName)
{
    const std::shared_ptr<CoreAgentController> bridge = mController->coreAgentController();
    ASSERT_TRUE(Fontctl({"-addKeyword", "value=Headline"}));
    mInfo.tabs->controller().showAttributes();
    QComboBox* types = mInfo.attributes->typePopup();
    types->setCurrentIndex(kAttributeType_Keyword);
    emit types->activated(kAttributeType_Keyword);
    ASSERT_TRUE(UiQtTurn([&] { return AttributeRow("Headline") >= 0; }, 30000)) << "the keywords are not listed";
    const std::string made = GLocalizedStrings::Get("NewKeywordName") + " 1";
    // The name editor open in the table.
    const auto editor = [&]() -> QLineEdit*
    {
        for (QLineEdit* field : mInfo.attributes->table()->findChildren<QLineEdit*>())
            if (field->isVisible())
                return field;
        return nullptr;
    };

    mAgent.Signal(SIGSTOP);
    // The agent goes on whatever the test does, so that it can be ended.
    const std::shared_ptr<void> resume(nullptr, [&](void*) { mAgent.Signal(SIGCONT); });
    QElapsedTimer stopped;
    stopped.start();
    mInfo.attributes->addButton()->click();
    ASSERT_TRUE(UiQtTurn([&] { return AttributeRow(made) >= 0 && editor() != nullptr; }, 5000))
        << "no new row open for its name while the agent is stopped";
    QTest::keyClicks(editor(), "Serif Display");
    QTest::keyClick(editor(), Qt::Key_Return);
    EXPECT_TRUE(UiQtTurn([&] { return AttributeRow("Serif Display") >= 0; }, 5000)) << "the typed name is not shown";
    EXPECT_TRUE(Save(mInfo.tabs, "attributes-keyword-named-during-a-stop.png"));
    // Past the time a request waits for its answer.
    UiQtTurn([&] { return stopped.elapsed() >= 35000; }, 40000);
    EXPECT_GE(AttributeRow("Serif Display"), 0) << "the typed name went during the stop";
    mAgent.Signal(SIGCONT);

    const auto agentNames = [&]
    {
        CoreAgentController::TError error;
        const auto names = bridge->getKeywordNames(&error);
        return names ? *names : std::vector<std::string>();
    };
    EXPECT_TRUE(UiQtTurn(
        [&]
        {
            const std::vector<std::string> names = agentNames();
            return std::count(names.begin(), names.end(), "Serif Display") == 1 &&
                   std::count(names.begin(), names.end(), made) == 0;
        },
        60000))
        << "the agent's keywords are not Serif Display alone";
    EXPECT_TRUE(UiQtTurn([&] { return AttributeRow("Serif Display") >= 0 && AttributeRow(made) < 0; }, 10000));
    for (QMessageBox* alert : mWindow->findChildren<QMessageBox*>())
        EXPECT_FALSE(alert->isVisible()) << alert->text().toStdString();
}

// A style's name being typed when the pane switches to the keywords without
// the editor losing the focus (as a menu command does): the edit ends with
// the styles, and the keyword in the same row keeps its name.
TEST_F(WindowInfoPaneScreenshotTest, ANameBeingTypedEndsWithASwitchOfType)
{
    ASSERT_TRUE(Fontctl({"-addKeyword", "value=Headline"}));
    ASSERT_TRUE(Fontctl({"-addCustomStyle", "value=Aardvark Cut"}));
    mInfo.tabs->controller().showAttributes();
    AttributesTableView* table = mInfo.attributes->table();
    ASSERT_TRUE(ShowType(kAttributeType_Keyword, "Headline"));
    ASSERT_TRUE(ShowType(kAttributeType_Style, "Aardvark Cut"));
    // The style and the keyword share the first row.
    ASSERT_EQ(AttributeRow("Aardvark Cut"), 0);
    table->setFocus(Qt::MouseFocusReason);
    const QModelIndex name = table->model()->index(0, AttributesTableModel::kNameColumn);
    table->setCurrentIndex(name);
    static_cast<QAbstractItemView*>(table)->edit(name);
    ASSERT_TRUE(UiQtTurn([&] { return NameEditor() != nullptr; }, 5000)) << "no editor on the style's name";
    QTest::keyClicks(NameEditor(), "Typed Over");

    ASSERT_TRUE(ShowType(kAttributeType_Keyword, "Headline"));
    QLineEdit* left = NameEditor();
    EXPECT_EQ(left, nullptr) << "the style's typed name is open over the keyword: " << left->text().toStdString();
    if (left)
        QTest::keyClick(left, Qt::Key_Return);
    EXPECT_GE(AttributeRow("Headline"), 0) << "the keyword took the style's typed name";
}

// The pane's deletion of a style, its reset of the faces' styles and, once
// the pane is switched to the keywords, a keyword's deletion while the
// agent is stopped past the time a request waits for its answer: the window
// answers throughout (no gap of a second between turns of its loop), and
// once the agent goes on each command is done, or named in an alert whose
// Try Again does it.
TEST_F(WindowInfoPaneScreenshotTest, DeletionAndResetDuringAStopAreDoneOrNamedInAnAlert)
{
    const UiQtShorterAnswerWait shorterWait(6000);

    const std::shared_ptr<CoreAgentController> bridge = mController->coreAgentController();
    LibraryOutlineView* libraries = mPanes->libraryList();
    FontOutlineTableView* fonts = mPanes->fontList();
    CoreAgentController::TError error;
    // Three faces in a library of their own, listed in the window.
    std::vector<TUInt32> ids;
    std::map<std::string, std::shared_ptr<FontProxy>> faces = AddTypeLab(ids);
    ASSERT_FALSE(HasFailure());
    const QString library = QString::number(
        std::static_pointer_cast<WorkgroupProxy>(libraries->itemAtRow(Row(libraries, "Type Lab")))->workgroupID());
    ASSERT_TRUE(Fontctl({"-addCustomStyle", "value=Outline Cut"}));
    ASSERT_TRUE(Fontctl({"-addCustomStyle", "value=Stencil Cut"}));
    ASSERT_TRUE(Fontctl({"-addKeyword", "value=Stamped"}));
    const auto idOf = [](const auto& list, const std::string& name)
    {
        if (list)
            for (const auto& attribute : *list)
                if (attribute && attribute->name() == name)
                    return attribute->attributeID();
        return TUInt32(0);
    };
    const TUInt32 stencil = idOf(bridge->getStyles(&error), "Stencil Cut");
    ASSERT_NE(stencil, TUInt32(0));
    ASSERT_TRUE(Fontctl({"-addStylesToFonts", "fontids=" + QString::number(faces["DejaVuSans-Bold"]->coreAgentID()),
                         "styleids=" + QString::number(stencil), "workgroupid=" + library}));
    ASSERT_EQ(RelationshipState(ids, stencil, "Style"), 2);

    ClickRow(libraries, Row(libraries, "Type Lab"));
    ASSERT_TRUE(UiQtTurn([&] { return fonts->numberOfRows() == 3; }, 30000));
    fonts->setFocus(Qt::MouseFocusReason);
    fonts->selectRows({0, 1, 2});
    mInfo.tabs->controller().showAttributes();
    AttributesTableView* table = mInfo.attributes->table();
    // The alert on the window that names the command, if one is up.
    const auto alertNaming = [&](const std::string& name) -> QMessageBox*
    {
        const QString named = "\u201c" + QString::fromStdString(name) + "\u201d";
        for (QMessageBox* alert : mWindow->findChildren<QMessageBox*>())
            if (alert->isVisible() && alert->text().contains(named))
                return alert;
        return nullptr;
    };
    const auto styleListed = [&]
    {
        CoreAgentController::TError ignored;
        const auto names = bridge->getStyleNames(&ignored);
        return names && std::count(names->begin(), names->end(), "Outline Cut") == 1;
    };
    const auto keywordListed = [&]
    {
        CoreAgentController::TError ignored;
        const auto names = bridge->getKeywordNames(&ignored);
        return names && std::count(names->begin(), names->end(), "Stamped") == 1;
    };
    struct SCase
    {
        const char* what;
        std::string name;
        // Gives the command on the pane, the agent stopped.
        std::function<void()> give;
        std::function<bool()> done;
    };
    // The styles shown, the reset open once the faces are read.
    ASSERT_TRUE(ShowType(kAttributeType_Style, "Outline Cut"));
    ASSERT_TRUE(UiQtTurn([&] { return mInfo.attributes->revertButton()->isEnabled(); }, 30000))
        << "no reset for the selected faces";
    const SCase cases[] = {{"the reset of the styles", GLocalizedStrings::Get("RevertAttributes"),
                            [&]
                            {
                                // The question is answered Reset as soon as it shows.
                                QTimer answer;
                                QObject::connect(
                                    &answer, &QTimer::timeout,
                                    [&]
                                    {
                                        for (QWidget* widget : QApplication::topLevelWidgets())
                                            if (auto* button = widget->findChild<QAbstractButton*>("alertButton0");
                                                button && widget->isVisible() && widget->isModal())
                                            {
                                                answer.stop();
                                                button->click();
                                            }
                                    });
                                answer.start(50);
                                mInfo.attributes->revertButton()->click();
                                EXPECT_FALSE(answer.isActive()) << "no question to reset the styles";
                            },
                            [&] { return RelationshipState(ids, stencil, "Style") == 0; }},
                           {"the style's deletion", GLocalizedStrings::Get("DeleteStyle"),
                            [&]
                            {
                                table->selectRow(AttributeRow("Outline Cut"));
                                mInfo.attributes->deleteButton()->click();
                                EXPECT_LT(AttributeRow("Outline Cut"), 0) << "the deleted style is still shown";
                            },
                            [&] { return !styleListed(); }},
                           {"the keyword's deletion after a switch to the keywords",
                            GLocalizedStrings::Get("DeleteKeyword"),
                            [&]
                            {
                                ASSERT_TRUE(ShowType(kAttributeType_Keyword, "Stamped"));
                                table->selectRow(AttributeRow("Stamped"));
                                mInfo.attributes->deleteButton()->click();
                                EXPECT_LT(AttributeRow("Stamped"), 0) << "the deleted keyword is still shown";
                            },
                            [&] { return !keywordListed(); }}};

    // The longest the window's loop went without a turn while stopped.
    UiQtLoopGapWatch loop;
    mAgent.Signal(SIGSTOP);
    // The agent goes on whatever the test does, so that it can be ended.
    const std::shared_ptr<void> resume(nullptr, [&](void*) { mAgent.Signal(SIGCONT); });
    QElapsedTimer stopped;
    stopped.start();
    loop.Start(20);
    for (const SCase& c : cases)
    {
        FmHoldClock clock;
        c.give();
        ASSERT_FALSE(HasFatalFailure()) << c.what;
        EXPECT_LT(clock.ElapsedMs(), 1000) << c.what << " held the window";
    }
    // Past the link's wait, the window still turns.
    UiQtTurn([&] { return stopped.elapsed() >= 10000; }, 15000);
    loop.Stop();
    EXPECT_LT(loop.Longest(), 1000) << "the window stood still while the agent was stopped";
    EXPECT_TRUE(Save(mInfo.tabs, "attributes-deletion-and-reset-during-a-stop.png"));
    mAgent.Signal(SIGCONT);

    // An alert naming a command is answered: Cancel when the agent did it
    // after all, else Try Again, once; the alerts show one at a time.
    std::set<std::string> triedAgain;
    const auto allDone = [&]
    {
        bool done = true;
        for (const SCase& c : cases)
        {
            const bool isDone = c.done();
            done = done && isDone;
            if (QMessageBox* unanswered = alertNaming(c.name))
            {
                EXPECT_TRUE(isDone || triedAgain.insert(c.what).second) << c.what << " was named twice";
                QTest::mouseClick(unanswered->findChild<QAbstractButton*>(isDone ? "alertButton1" : "alertButton0"),
                                  Qt::LeftButton);
                done = false;
            }
        }
        return done;
    };
    EXPECT_TRUE(UiQtTurn(allDone, 90000)) << "a command was neither done nor named in an alert";
    for (QMessageBox* alert : mWindow->findChildren<QMessageBox*>())
        EXPECT_FALSE(alert->isVisible()) << alert->text().toStdString() << " / "
                                         << alert->informativeText().toStdString();
    for (const SCase& c : cases)
    {
        EXPECT_TRUE(c.done()) << c.what << " was not done";
        EXPECT_EQ(alertNaming(c.name), nullptr) << c.what << " is still named in an alert";
    }
}
