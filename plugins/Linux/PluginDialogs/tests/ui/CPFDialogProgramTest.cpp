// The dialogs of the dialog program, made from requests as the library sends
// them, driven by clicks and keys on the offscreen platform; and the program
// itself, started with a request on its standard input.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>
#include <fstream>

#include "CPFAboutBoxDialog.h"
#include "CPFAskForOneStringDialog.h"
#include "CPFSelectWorkgroupDialog.h"
#include "CPFCommandBoxDialog.h"
#include "CPFDialogChannel.h"
#include "CPFDialogRequests.h"
#include "CPFFirstResponderHook.h"
#include "CPFFontListDialog.h"
#include "CPFLocalizeWidgets.h"
#include "CPFMessageBoxDialog.h"
#include "CPFPreferencesDialog.h"
#include "CPFProgressDialog.h"
#include "CPFPropertyListFile.h"
#include "CPFResolveFontsDialog.h"
#include "CPFSaveFolderDialog.h"

using namespace CPF;

namespace
{
// Makes dialogs from requests held in Core Foundation dictionaries, drives them with Qt Test
// clicks and keys, and reads the outcome back from the answer dictionary. The helpers in front
// build the requests and pull single values out of answers; most test slots have a partner ending
// in _data whose rows they run through one at a time. The test owns the requests and answers it
// gets and releases them, mostly right after the dialog is constructed, so a dialog has to keep
// whatever it needs later. The last test leaves the dialog classes and feeds bytes to the program
// as a separate process.
void SetText(CFMutableDictionaryRef dictionary, const char* key, const QString& text)
{
    CFStringRef name = CreateString(key);
    CFStringRef value = CreateString(text.toStdString());
    CFDictionarySetValue(dictionary, name, value);
    CFRelease(value);
    CFRelease(name);
}

// Releases just the key it made. The caller keeps its own reference to value, so an array or
// dictionary created for the call still has to be released afterwards, while the kCFBoolean
// constants need no release.
void SetValue(CFMutableDictionaryRef dictionary, const char* key, CFTypeRef value)
{
    CFStringRef name = CreateString(key);
    CFDictionarySetValue(dictionary, name, value);
    CFRelease(name);
}

// The position of a text in buttons is the number its button answers with: with Yes, No and
// Cancel, a click on No answers 1. The caller releases the returned request.
CFMutableDictionaryRef MessageBoxRequest(const QStringList& buttons)
{
    CFMutableDictionaryRef request = CreateDictionary();
    SetText(request, kRequestDialogKey, kDialogMessageBox);
    SetText(request, kMessageBoxHeaderKey, "Header");
    SetText(request, kMessageBoxDescriptionKey, "Description");
    CFMutableArrayRef texts = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
    for (const QString& button : buttons)
    {
        CFStringRef text = CreateString(button.toStdString());
        CFArrayAppendValue(texts, text);
        CFRelease(text);
    }
    SetValue(request, kMessageBoxButtonsKey, texts);
    CFRelease(texts);
    return request;
}

// The answer's button, -1 when it has none.
int AnsweredButton(const CPFProgramDialog& dialog)
{
    // The answer is a copy owned here. The value found in it is borrowed, so the number has to be
    // read out before the dictionary is released.
    CFDictionaryRef answer = dialog.CopyAnswer();
    SInt32 button = -1;
    CFTypeRef value = ValueForKey(answer, kAnswerButtonKey);
    if (value != nullptr)
        CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, &button);
    CFRelease(answer);
    return button;
}

// A resource folder whose English table holds the given texts.
QString WriteTable(const QTemporaryDir& folder, const QList<QPair<QString, QString>>& texts)
{
    // An output stream does not create folders, so en.lproj has to exist before the table is
    // opened.
    QDir(folder.path()).mkpath("en.lproj");
    std::ofstream table((folder.path() + "/en.lproj/Localizable.plist").toStdString());
    table << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>";
    // The texts go into the XML without escaping, so a row must not contain an ampersand or an
    // angle bracket.
    for (const auto& text : texts)
        table << "<key>" << text.first.toStdString() << "</key><string>" << text.second.toStdString() << "</string>";
    table << "</dict></plist>";
    // The folder vanishes with the QTemporaryDir, so the caller has to keep that object alive
    // until its dialog has read the table.
    return folder.path();
}

// The family gives both host names: "InDesign" becomes the host "InDesignCC2017" with the display
// name "InDesign CC 2017". A preference left out of values is absent from the working copy rather
// than false, which lets a test tell the two apart.
CFMutableDictionaryRef PreferencesRequest(const QString& family, const QString& resources,
                                          const QList<QPair<const char*, bool>>& values)
{
    CFMutableDictionaryRef request = CreateDictionary();
    SetText(request, kRequestDialogKey, kDialogPreferences);
    SetText(request, kRequestResourcesFolderKey, resources);
    CFMutableDictionaryRef placeholders = CreateDictionary();
    SetText(placeholders, kPlaceholderHostAppKey, family + "CC2017");
    SetText(placeholders, kPlaceholderHostAppNameKey, family + " CC 2017");
    SetText(placeholders, kPlaceholderFamilyKey, family);
    SetValue(request, kRequestPlaceholdersKey, placeholders);
    CFRelease(placeholders);
    CFMutableDictionaryRef preferences = CreateDictionary();
    for (const auto& value : values)
        SetValue(preferences, value.first, value.second ? kCFBooleanTrue : kCFBooleanFalse);
    // A number that none of the four check boxes edits, put into each preferences request so that
    // the OK test can see it come back unchanged.
    SetNumberForKey(preferences, "RMF5", 4000);
    SetValue(request, kPreferencesWorkingCopyKey, preferences);
    CFRelease(preferences);
    return request;
}

// The object names of the check boxes, in the order shared with kBoxKeys. The tests' lists of
// shown boxes and initial states use the same index, so a change of order has to be made in all of
// them.
const char* const kBoxes[] = {"enableFontManagerAutoActivation", "activateFontsInEmbeddedObjects",
                              "closeFontsWhenDocumentClosesButton", "closeFontsWhenHostAppQuitsButton"};
const char* const kBoxKeys[] = {"EnablePlugin", "SupportEmbeddedObjects", "CloseFontsOnDocClose",
                                "CloseFontsOnHostAppQuit"};

// The result is null when the form has no box of that name, and the callers use it without a
// check, so a renamed box in the form needs its name changed in kBoxes too.
QCheckBox* Box(QWidget* dialog, int index)
{
    return dialog->findChild<QCheckBox*>(kBoxes[index]);
}

// The value the answer's working copy holds under key: 1, 0, or -1 absent.
int AnsweredValue(CFDictionaryRef answer, const char* key)
{
    // The result -1 stands for two cases, an answer without a working copy and a copy without the
    // key. Both differ from 0, which is a stored "off".
    CFTypeRef copy = ValueForKey(answer, kPreferencesWorkingCopyKey);
    if (copy == nullptr)
        return -1;
    CFTypeRef value = ValueForKey(static_cast<CFDictionaryRef>(copy), key);
    if (value == nullptr)
        return -1;
    // Booleans and numbers are different Core Foundation types, so the type has to be checked
    // before the cast. A box read as a boolean gives 1 or 0, whereas "RMF5" takes the number path
    // and gives 4000.
    if (CFGetTypeID(value) == CFBooleanGetTypeID())
        return CFBooleanGetValue(static_cast<CFBooleanRef>(value)) ? 1 : 0;
    SInt32 number = 0;
    CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, &number);
    return number;
}

// A record of string values from "key=value" pairs.
CFMutableDictionaryRef Record(const QStringList& pairs)
{
    // The pair is cut at its first equals sign, so a value may contain more of them.
    // "GlyphSeal_1.2_Checksum=" stores the key with an empty text, which is not the same as
    // leaving the key out. Numbers such as the outline size are stored as text too.
    CFMutableDictionaryRef record = CreateDictionary();
    for (const QString& pair : pairs)
        SetText(record, pair.section('=', 0, 0).toUtf8().constData(), pair.section('=', 1));
    return record;
}

// The type callbacks make the array retain its elements. Append depends on this, because it
// releases the value right after adding it.
CFMutableArrayRef Array()
{
    return CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
}

// Takes over the caller's reference, so a record can be made inside the call. A value that the
// caller still means to release must not be passed here.
void Append(CFMutableArrayRef array, CFTypeRef value)
{
    CFArrayAppendValue(array, value);
    CFRelease(value);
}

// Three problem fonts: two candidates each for the first two, as many as
// given (none) for the third.
CFMutableDictionaryRef ResolveRequest(const char* fontManager = "", int thirdCandidates = 0)
{
    // The fonts are named Font0, Font1 and Font2, and a candidate's name adds its row: Font1-0 is
    // the first candidate of the second font. The expected table texts in the tests are built on
    // these names.
    CFMutableDictionaryRef request = CreateDictionary();
    SetText(request, kRequestDialogKey, kDialogResolveFonts);
    CFMutableDictionaryRef placeholders = CreateDictionary();
    SetText(placeholders, kPlaceholderFontManagerKey, fontManager);
    SetValue(request, kRequestPlaceholdersKey, placeholders);
    CFRelease(placeholders);
    CFMutableArrayRef fonts = Array();
    for (int font = 0; font < 3; ++font)
    {
        // An outline size and a kerning checksum without a 1.2 checksum make this a record of the
        // 1.0 kind. The candidates table then shows a candidate's kerning checksum "KC" and not
        // its "C".
        CFMutableDictionaryRef record =
            Record({"PostScriptName=Font" + QString::number(font), "OutlineFileSize=12345", "KerningChecksum=K"});
        CFMutableArrayRef candidates = Array();
        // The first candidate lies in the vault and any further one at a file path, so both kinds
        // of location text occur for one font.
        for (int candidate = 0; candidate < (font < 2 ? 2 : thirdCandidates); ++candidate)
            Append(candidates,
                   Record({QString("PostScriptName=Font%1-%2").arg(font).arg(candidate),
                           candidate == 0 ? "IsVault=1" : "Path=/fonts/a.otf", "KerningChecksum=KC", "Checksum=C"}));
        // SetValue does not take over the reference, so the candidates are released here, while
        // Append below takes the font record itself.
        SetValue(record, "PossibleReplacements", candidates);
        CFRelease(candidates);
        Append(fonts, record);
    }
    SetValue(request, kResolveProblemFontsKey, fonts);
    CFRelease(fonts);
    return request;
}

// Gives one number for each entry of the answer: the row chosen for that font, or -1 for none. An
// answer without the array gives an empty list, so a comparison with {-1, -1, -1} also demands
// that the dialog answers all three entries after a cancel.
QList<int> Matches(const CPFProgramDialog& dialog)
{
    CFDictionaryRef answer = dialog.CopyAnswer();
    QList<int> matches;
    CFArrayRef array = static_cast<CFArrayRef>(ValueForKey(answer, kResolveMatchesKey));
    for (CFIndex i = 0; array != nullptr && i < CFArrayGetCount(array); ++i)
    {
        SInt32 match = 0;
        CFNumberGetValue(static_cast<CFNumberRef>(CFArrayGetValueAtIndex(array, i)), kCFNumberSInt32Type, &match);
        matches << match;
    }
    CFRelease(answer);
    return matches;
}

// The personal mark is what the command box tests tell libraries apart by: the marked one is
// expected above the separator and can take a new set while offline.
CFMutableDictionaryRef Workgroup(const char* name, int id, bool bPersonal)
{
    CFMutableDictionaryRef workgroup = CreateDictionary();
    SetText(workgroup, "WorkgroupName", name);
    SetNumberForKey(workgroup, "WorkgroupID", id);
    SetValue(workgroup, "IsLocalPersonal", bPersonal ? kCFBooleanTrue : kCFBooleanFalse);
    return workgroup;
}

// Libraries 5 (the user's own), -2 (all) and 7 (shared), and one without an id.
CFMutableDictionaryRef CommandBoxRequest(int current, bool bButtons, bool bOnline)
{
    CFMutableDictionaryRef request = CreateDictionary();
    SetText(request, kRequestDialogKey, kDialogCommandBox);
    CFMutableDictionaryRef content = CreateDictionary();
    CFMutableArrayRef workgroups = Array();
    Append(workgroups, Workgroup("Mine", 5, true));
    Append(workgroups, Workgroup("All Libraries", -2, false));
    // This entry sits between two complete ones on purpose. Leaving it out of the pop-up must not
    // shift the id that belongs to "Shared" after it.
    CFMutableDictionaryRef incomplete = CreateDictionary();
    SetText(incomplete, "WorkgroupName", "No id");
    SetValue(incomplete, "IsLocalPersonal", kCFBooleanTrue);
    Append(workgroups, incomplete);
    Append(workgroups, Workgroup("Shared", 7, false));
    SetValue(content, "Workgroups", workgroups);
    CFRelease(workgroups);
    SetNumberForKey(content, "CurrentWorkgroupID", current);
    SetValue(content, "ButtonsEnabled", bButtons ? kCFBooleanTrue : kCFBooleanFalse);
    SetValue(content, "IsOnline", bOnline ? kCFBooleanTrue : kCFBooleanFalse);
    SetValue(request, kCommandBoxContentKey, content);
    CFRelease(content);
    return request;
}
}  // namespace

// Qt Test finds the private slots through the meta-object and runs them, which is why the class
// needs Q_OBJECT and why the generated moc file is included at the end of this source. A slot
// missing from the private slots section would not be run.
class CPFDialogProgramTest : public QObject
{
    Q_OBJECT

private slots:
    // Escape is expected to answer the last button: 0 with OK alone, 1 with Yes and No, 2 with
    // Yes, No and Cancel. The columns have to be added before the first row, and each row gives
    // its values in column order.
    void MessageBoxAnswersTheButtonPressed_data()
    {
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<int>("pressed");  // -1: Escape
        QTest::addColumn<int>("answer");
        QTest::newRow("OK") << QStringList{"OK"} << 0 << 0;
        QTest::newRow("OK-only, Escape") << QStringList{"OK"} << -1 << 0;
        QTest::newRow("Cancel") << QStringList{"OK", "Cancel"} << 1 << 1;
        QTest::newRow("Yes") << QStringList{"Yes", "No"} << 0 << 0;
        QTest::newRow("Yes/No, Escape") << QStringList{"Yes", "No"} << -1 << 1;
        QTest::newRow("No of three") << QStringList{"Yes", "No", "Cancel"} << 1 << 1;
        QTest::newRow("three, Escape") << QStringList{"Yes", "No", "Cancel"} << -1 << 2;
    }

    void MessageBoxAnswersTheButtonPressed()
    {
        QFETCH(QStringList, buttons);
        QFETCH(int, pressed);
        QFETCH(int, answer);
        CFMutableDictionaryRef request = MessageBoxRequest(buttons);
        CPFMessageBoxDialog dialog(request);
        CFRelease(request);
        // The dialog is shown and not executed, so control comes back to the test, which can then
        // click. The wait makes sure the window is up before events are sent to it.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.Buttons().size(), buttons.size());
        for (int i = 0; i < buttons.size(); ++i)
            QCOMPARE(dialog.Buttons()[i]->text(), buttons[i]);
        QVERIFY(dialog.Buttons().front()->isDefault());
        QCOMPARE(dialog.findChild<QLabel*>("header")->text(), QString("Header"));
        // The key goes to the dialog itself, not to a button, so the row tests how the dialog
        // closes without a choice.
        if (pressed < 0)
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(dialog.Buttons()[pressed], Qt::LeftButton);
        // The window has to be gone before the answer is read: a button that answered but left the
        // dialog open would fail here.
        QVERIFY(!dialog.isVisible());
        QCOMPARE(AnsweredButton(dialog), answer);
    }

    // The lists follow the order of kBoxes. Illustrator lacks the box for embedded objects,
    // Photoshop lacks that one and the box for closing fonts with the document, and an unknown
    // family keeps all four.
    void PreferencesHideTheBoxesTheFamilyHasNoUseFor_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QList<bool>>("shown");
        QTest::newRow("InDesign") << "InDesign" << QList<bool>{true, true, true, true};
        QTest::newRow("Illustrator") << "Illustrator" << QList<bool>{true, false, true, true};
        QTest::newRow("Photoshop") << "Photoshop" << QList<bool>{true, false, false, true};
        QTest::newRow("Other") << "Other" << QList<bool>{true, true, true, true};
    }

    void PreferencesHideTheBoxesTheFamilyHasNoUseFor()
    {
        QFETCH(QString, family);
        QFETCH(QList<bool>, shown);
        CFMutableDictionaryRef request = PreferencesRequest(family, QString(), {});
        CPFPreferencesDialog dialog(request);
        CFRelease(request);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // isVisible is false for any child of a window that is not shown, so this comparison means
        // something only after the dialog has come up.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(Box(&dialog, i)->isVisible(), shown[i]);
        // The request names no font manager, so the texts fall back to "Typewarden", while the
        // host in the last box's text comes from the display name in the placeholders.
        QCOMPARE(dialog.windowTitle(), QString("Typewarden Plug-in Preferences"));
        QCOMPARE(Box(&dialog, 3)->text(), "Close fonts when " + family + " CC 2017 quits");
        QCOMPARE(Box(&dialog, 0)->text(), QString("Enable Typewarden auto-activation"));
    }

    void PreferencesOKAnswersTheEditedCopyAndCancelNothing_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("bOK");
        QTest::newRow("OK") << "InDesign" << true;
        QTest::newRow("Cancel") << "InDesign" << false;
        QTest::newRow("OK, boxes hidden") << "Photoshop" << true;
    }

    void PreferencesOKAnswersTheEditedCopyAndCancelNothing()
    {
        QFETCH(QString, family);
        QFETCH(bool, bOK);
        // Two boxes on, one off, one key missing (it reads off).
        CFMutableDictionaryRef request = PreferencesRequest(
            family, QString(),
            {{"EnablePlugin", true}, {"SupportEmbeddedObjects", true}, {"CloseFontsOnDocClose", false}});
        // The dialog gets an empty resources folder name, so the texts compared or clicked in this
        // test do not depend on a translation table.
        CPFPreferencesDialog dialog(request);
        CFRelease(request);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The states follow kBoxes. The fourth key is missing from the request, and its box starts
        // unchecked like the third, whose key is false.
        const bool initial[] = {true, true, false, false};
        for (int i = 0; i < 4; ++i)
            QCOMPARE(Box(&dialog, i)->isChecked(), initial[i]);
        // Each visible box is toggled once, so a visible box has to answer the opposite of its
        // initial state. The click goes near the left edge because the centre of a wide check box
        // can lie outside the part that reacts.
        for (int i = 0; i < 4; ++i)
            if (Box(&dialog, i)->isVisible())
                QTest::mouseClick(Box(&dialog, i), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseClick(dialog.findChild<QPushButton*>(bOK ? "okButton" : "cancelButton"), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());

        CFDictionaryRef answer = dialog.CopyAnswer();
        // Starts at a value that neither button gives. In this dialog OK answers 1 and Cancel 0,
        // unlike the message box, where the number is the button's position.
        SInt32 button = -1;
        CFNumberGetValue(static_cast<CFNumberRef>(ValueForKey(answer, kAnswerButtonKey)), kCFNumberSInt32Type, &button);
        QCOMPARE(button, bOK ? 1 : 0);
        if (!bOK)
        {
            // Cancel leaves the working copy out altogether. An unedited copy would not do, since
            // the receiver could not tell it from one to be stored.
            QCOMPARE(ValueForKey(answer, kPreferencesWorkingCopyKey), nullptr);
        }
        else
        {
            for (int i = 0; i < 4; ++i)
            {
                // The dialog is closed by now, so isVisible would be false for all boxes.
                // isVisibleTo asks whether the box would show if the dialog did, which still
                // separates the hidden ones.
                const bool bHidden = !Box(&dialog, i)->isVisibleTo(&dialog);
                // A hidden box leaves its key as it came, and a key that was missing stays
                // missing. For Photoshop the boxes 1 and 2 are hidden and keep 1 and 0, while box
                // 0 goes from 1 to 0 and box 3 from absent to 1.
                const int expected = bHidden ? (i == 3 ? -1 : initial[i]) : !initial[i];
                QCOMPARE(AnsweredValue(answer, kBoxKeys[i]), expected);
            }
            QCOMPARE(AnsweredValue(answer, "RMF5"), 4000);  // keys without a box pass through
        }
        CFRelease(answer);
    }

    void PreferencesFormIsTranslatedBeforeItsPlaceholdersAreFilled()
    {
        QTemporaryDir folder;
        // The title's key contains the raw token. If the tokens were filled first, the look-up
        // would be for "Typewarden Plug-in Preferences", which has no entry, and the title would
        // stay English. "OK" has no entry and shows that a missing key keeps its text.
        const QString resources = WriteTable(
            folder,
            {{"Cancel", "Abbrechen"}, {"[FONT_MANAGER] Plug-in Preferences", "Einstellungen von [FONT_MANAGER]"}});
        CFMutableDictionaryRef request = PreferencesRequest("InDesign", resources, {});
        CPFPreferencesDialog dialog(request);
        CFRelease(request);
        QCOMPARE(dialog.findChild<QPushButton*>("cancelButton")->text(), QString("Abbrechen"));
        QCOMPARE(dialog.findChild<QPushButton*>("okButton")->text(), QString("OK"));
        QCOMPARE(dialog.windowTitle(), QString("Einstellungen von Typewarden"));
    }

    void TheWalkTranslatesVisibleTextsAndLeavesDataAlone()
    {
        // "Cancel" is used for a label, a button, a menu entry and a table cell below, so the same
        // entry shows which places are translated and which are left alone.
        QHash<QString, QString> table{{"Cancel", "Abbrechen"}, {"Title", "Titel"},   {"Tip", "Hinweis"},
                                      {"Name", "Nom"},         {"Group", "Gruppe"},  {"Menu", "Menü"},
                                      {"Item", "Eintrag"},     {"Search", "Suchen"}, {"Choice", "Auswahl"}};
        QStringList looked;
        // Notes each text it is asked for, so the test can also check what was not looked up. A
        // text without an entry comes back unchanged.
        const TTranslate translate = [&](const QString& text)
        {
            looked << text;
            return table.value(text, text);
        };

        QWidget window;
        window.setWindowTitle("Title");
        QVBoxLayout* layout = new QVBoxLayout(&window);
        QLabel* entry = new QLabel("Cancel");
        entry->setToolTip("Tip");
        QLabel* noEntry = new QLabel("Nowhere in the table");
        QLabel* empty = new QLabel("");
        // This button shows just its icon, so its text is not visible and is expected to stay
        // "Cancel". Its tool tip can be seen and has to be translated.
        QToolButton* imageOnly = new QToolButton;
        imageOnly->setText("Cancel");
        imageOnly->setIcon(QApplication::style()->standardIcon(QStyle::SP_DialogCancelButton));
        imageOnly->setToolButtonStyle(Qt::ToolButtonIconOnly);
        imageOnly->setToolTip("Tip");
        QPushButton* textButton = new QPushButton("Cancel");
        QGroupBox* group = new QGroupBox("Group");
        QVBoxLayout* inGroup = new QVBoxLayout(group);
        QLineEdit* field = new QLineEdit;
        field->setPlaceholderText("Search");
        inGroup->addWidget(field);
        QComboBox* popUp = new QComboBox;
        popUp->addItems({"Choice", "Other"});
        QTableWidget* table2 = new QTableWidget(1, 2);
        table2->setHorizontalHeaderLabels({"Name", "Unknown"});
        // The cell's text has an entry in the table, so finding it unchanged afterwards shows that
        // cells are treated as data and not merely that no translation was found.
        table2->setItem(0, 0, new QTableWidgetItem("Cancel"));
        QPushButton* withMenu = new QPushButton("Choice");
        // The menu hangs on the button and contains a submenu, so the walk has to go from a widget
        // into its menu and one level further down.
        QMenu* menu = new QMenu("Menu", withMenu);
        menu->addAction("Item");
        QMenu* submenu = menu->addMenu("Menu");
        submenu->addAction("Cancel");
        withMenu->setMenu(menu);
        // Adding the widgets to the layout makes them children of the window, which is how a walk
        // starting at the window reaches them. The search field is reached through the group box.
        for (QWidget* widget : std::initializer_list<QWidget*>{entry, noEntry, empty, imageOnly, textButton, group,
                                                               popUp, table2, withMenu})
            layout->addWidget(widget);

        LocalizeObjectTree(&window, translate);

        QCOMPARE(window.windowTitle(), QString("Titel"));
        QCOMPARE(entry->text(), QString("Abbrechen"));
        QCOMPARE(entry->toolTip(), QString("Hinweis"));
        QCOMPARE(noEntry->text(), QString("Nowhere in the table"));
        QCOMPARE(empty->text(), QString());
        // The empty label must not lead to a look-up at all; comparing its text alone would not
        // show that.
        QVERIFY(!looked.contains(QString()));
        QCOMPARE(imageOnly->text(), QString("Cancel"));
        QCOMPARE(imageOnly->toolTip(), QString("Hinweis"));
        QCOMPARE(textButton->text(), QString("Abbrechen"));
        QCOMPARE(group->title(), QString("Gruppe"));
        QCOMPARE(field->placeholderText(), QString("Suchen"));
        // The items of a pop-up count as form texts and are translated, in contrast to table
        // cells.
        QCOMPARE(popUp->itemText(0), QString("Auswahl"));
        QCOMPARE(popUp->itemText(1), QString("Other"));
        QCOMPARE(table2->horizontalHeaderItem(0)->text(), QString("Nom"));
        QCOMPARE(table2->horizontalHeaderItem(1)->text(), QString("Unknown"));
        QCOMPARE(table2->item(0, 0)->text(), QString("Cancel"));
        QCOMPARE(withMenu->text(), QString("Auswahl"));
        QCOMPARE(menu->title(), QString("Menü"));
        QCOMPARE(menu->actions()[0]->text(), QString("Eintrag"));
        QCOMPARE(submenu->title(), QString("Menü"));
        QCOMPARE(submenu->actions()[0]->text(), QString("Abbrechen"));
    }

    void ResolveStepsThroughTheFonts_data()
    {
        // Each step: 'n' Next, 's' Skip, 'p' Previous, '1' select row 1, 'c' Cancel, 'e' Escape.
        QTest::addColumn<QString>("steps");
        // The expected list has one entry for each font, in font order, with -1 for a font without
        // a choice.
        QTest::addColumn<QList<int>>("matches");
        QTest::addColumn<bool>("bOpen");
        QTest::addColumn<int>("thirdCandidates");
        // The first row is selected when a font comes up, so Next without a click stores 0 for the
        // first two fonts. The third has no candidates and stays at -1, and Next on it closes the
        // dialog.
        QTest::newRow("next with a row stores it") << "nnn" << QList<int>{0, 0, -1} << false << 0;
        QTest::newRow("done with a row on the last stores it") << "nn1n" << QList<int>{0, 0, 1} << false << 2;
        // Row 1 is selected on the last font, yet Skip ends with -1 for it: Skip drops the
        // selection, where Next in the row above stores it.
        QTest::newRow("skip on the last with candidates") << "nn1s" << QList<int>{0, 0, -1} << false << 2;
        QTest::newRow("second row") << "1nnn" << QList<int>{1, 0, -1} << false << 0;
        // Next stores 0 for the first font, Previous goes back to it, Skip turns its 0 into -1 and
        // moves on, and Next stores 0 for the second. That gives {-1, 0, -1}, with the dialog
        // still open at the third font.
        QTest::newRow("skip clears the choice") << "n"
                                                   "p"
                                                   "s"
                                                   "n"
                                                << QList<int>{-1, 0, -1} << true << 0;
        QTest::newRow("skip on the last ends keeping the others") << "nns" << QList<int>{0, 0, -1} << false << 0;
        // Row 1 is stored for the first font, and Previous returns from the second without storing
        // anything for it. The last Next stores 1 again, which works only if the earlier choice
        // was selected anew on the way back; otherwise the list would start with 0.
        QTest::newRow("previous keeps the choice") << "1npn" << QList<int>{1, -1, -1} << true << 0;
        QTest::newRow("cancel clears every choice") << "nnc" << QList<int>{-1, -1, -1} << false << 0;
        // The steps store 0 and 1 before the third font comes up. Escape then has to clear both,
        // just as the Cancel button does.
        QTest::newRow("escape clears every choice") << "n1ne" << QList<int>{-1, -1, -1} << false << 0;
    }

    void ResolveStepsThroughTheFonts()
    {
        QFETCH(QString, steps);
        QFETCH(QList<int>, matches);
        QFETCH(bool, bOpen);
        QFETCH(int, thirdCandidates);
        CFMutableDictionaryRef request = ResolveRequest("", thirdCandidates);
        CPFResolveFontsDialog dialog(request);
        CFRelease(request);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // One table and one Next button serve all fonts, being refilled at each step, so the
        // pointers can be looked up once before the loop.
        QTableWidget* table = dialog.findChild<QTableWidget*>("replacementsTable");
        QPushButton* next = dialog.findChild<QPushButton*>("nextButton");
        for (const QChar step : steps)
        {
            if (step == 'n')
                QTest::mouseClick(next, Qt::LeftButton);
            else if (step == 's')
                QTest::mouseClick(dialog.findChild<QPushButton*>("skipButton"), Qt::LeftButton);
            else if (step == 'p')
                QTest::mouseClick(dialog.findChild<QPushButton*>("prevButton"), Qt::LeftButton);
            else if (step == 'c')
                QTest::mouseClick(dialog.findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
            else if (step == 'e')
                QTest::keyClick(&dialog, Qt::Key_Escape);
            else
                table->selectRow(step.digitValue());
        }
        // The answer is read when the dialog has closed. For rows that stop in the middle, the
        // choices made so far are read from the open dialog. Both iterators have to come from the
        // same container, so Matches() must not return a copy.
        QCOMPARE(dialog.isVisible(), bOpen);
        if (!bOpen)
            QCOMPARE(Matches(dialog), matches);
        else
            QCOMPARE(QList<int>(dialog.Matches().begin(), dialog.Matches().end()), matches);
    }

    void ResolveShowsTheWindowForTheSelectedFont()
    {
        CFMutableDictionaryRef request = ResolveRequest();
        CPFResolveFontsDialog dialog(request);
        CFRelease(request);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTableWidget* table = dialog.findChild<QTableWidget*>("replacementsTable");
        QPushButton* next = dialog.findChild<QPushButton*>("nextButton");
        // The number counts from 1, while fonts and rows count from 0 in the code: the first font
        // reads "1 of 3".
        QCOMPARE(dialog.windowTitle(), QString("Missing Original Version (1 of 3)"));
        QCOMPARE(dialog.findChild<QLabel*>("headerField")->text(),
                 QString("The original version of 3 of the fonts in the current document cannot be found in the "
                         "Corvanta database."));
        QVERIFY(!dialog.findChild<QPushButton*>("prevButton")->isEnabled());
        QCOMPARE(next->text(), QString("Next >>"));
        QCOMPARE(table->rowCount(), 2);
        QCOMPARE(table->item(0, 0)->text(), QString("Font0-0"));
        // Column 4 holds the location. The first candidate shows "Vault" because of its vault
        // mark, the second its file path.
        QCOMPARE(table->item(0, 4)->text(), QString("Vault"));
        QCOMPARE(table->item(1, 4)->text(), QString("/fonts/a.otf"));
        QCOMPARE(table->item(0, 5)->text(), QString("KC"));  // 1.0 data: kerning checksums
        // The location appears in one place at a time: in the column, as here, or in the field
        // below the table, as for Lumera.
        QVERIFY(!table->isColumnHidden(4));
        QVERIFY(!dialog.findChild<QLabel*>("locationValueField")->isVisible());
        // The first row is already selected when the window opens, so the selection has to be
        // cleared to see Next disabled.
        table->clearSelection();
        QVERIFY2(!next->isEnabled(), "a font with candidates needs one chosen or skipped");
        table->selectRow(0);
        // Two clicks lead from the first font to the third. The selected row satisfies the first
        // click, and the second font comes up with its own first row selected, so no further
        // selection is needed.
        QTest::mouseClick(next, Qt::LeftButton);
        QTest::mouseClick(next, Qt::LeftButton);
        QCOMPARE(dialog.windowTitle(), QString("Missing Original Version (3 of 3)"));
        // The button is renamed on the last font because there it closes the dialog and does not
        // step on.
        QCOMPARE(next->text(), QString("Done"));
        QCOMPARE(table->rowCount(), 0);
        QVERIFY2(next->isEnabled(), "a font without candidates can be stepped past");
    }

    void ResolveHidesTheLibraryColumnForLumera()
    {
        // The request differs from the plain one just in its font manager, so that name alone has
        // to hide the column and bring up the field.
        CFMutableDictionaryRef request = ResolveRequest("TressoryLumeraPlugin");
        CPFResolveFontsDialog dialog(request);
        CFRelease(request);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(dialog.findChild<QTableWidget*>("replacementsTable")->isColumnHidden(4));
        QVERIFY(dialog.findChild<QLabel*>("locationValueField")->isVisible());
        // The field gives the location of the selected candidate. That is the first row here,
        // which carries the vault mark.
        QCOMPARE(dialog.findChild<QLabel*>("locationValueField")->text(), QString("Vault"));
    }

    // The rows pin down the choice. A 1.2 checksum key decides for 1.1 even with an empty text.
    // Without it, a size or a kerning checksum other than zero means 1.0. A zero counts as not
    // there, so size 0 with kerning 77 is 1.0, and zeros in both give 1.1, the same as an empty
    // record.
    void IdentificationVersionFollowsTheRecordsData_data()
    {
        QTest::addColumn<QStringList>("record");
        QTest::addColumn<int>("version");
        QTest::newRow("outline size") << QStringList{"OutlineFileSize=12345"} << int(kIdentification_1_0);
        QTest::newRow("outline size and 1.2 checksum")
            << QStringList{"OutlineFileSize=12345", "GlyphSeal_1.2_Checksum=X"} << int(kIdentification_1_1);
        QTest::newRow("zero size, zero kerning")
            << QStringList{"OutlineFileSize=0", "KerningChecksum=0"} << int(kIdentification_1_1);
        QTest::newRow("zero size, kerning")
            << QStringList{"OutlineFileSize=0", "KerningChecksum=77"} << int(kIdentification_1_0);
        QTest::newRow("kerning only") << QStringList{"KerningChecksum=77"} << int(kIdentification_1_0);
        QTest::newRow("nothing") << QStringList{} << int(kIdentification_1_1);
        QTest::newRow("outline size and an empty 1.2 checksum")
            << QStringList{"OutlineFileSize=12345", "GlyphSeal_1.2_Checksum="} << int(kIdentification_1_1);
    }

    void IdentificationVersionFollowsTheRecordsData()
    {
        QFETCH(QStringList, record);
        QFETCH(int, version);
        CFMutableDictionaryRef font = Record(record);
        // The version is compared as an int because the rows store it in an int column, which
        // needs no registration of the enum with Qt's meta-type system.
        QCOMPARE(int(IdentificationVersion(font)), version);
        CFRelease(font);
    }

    // The order of the tests matters. The vault mark wins over the library type and the path, the
    // types 8 and 9 win over the path, and the path is what remains. The first row has type 9 as
    // well and still reads "Vault"; a mark of "0" does not count.
    void LocationTextNamesWhereTheCandidateLies_data()
    {
        QTest::addColumn<QStringList>("record");
        QTest::addColumn<QString>("text");
        QTest::newRow("vault") << QStringList{"IsVault=1", "WorkgroupType=9", "Path=/p"} << "Vault";
        QTest::newRow("Google") << QStringList{"IsVault=0", "WorkgroupType=8", "Path=/p"} << "Google";
        QTest::newRow("Typekit") << QStringList{"WorkgroupType=9", "Path=/p"} << "Typekit";
        QTest::newRow("path") << QStringList{"WorkgroupType=1", "Path=/p"} << "/p";
    }

    void LocationTextNamesWhereTheCandidateLies()
    {
        QFETCH(QStringList, record);
        QFETCH(QString, text);
        CFMutableDictionaryRef candidate = Record(record);
        QCOMPARE(FontLocationText(candidate), text);
        CFRelease(candidate);
    }

    // The same class shows both lists. The rows differ in the table's object name and in the
    // title, which names the host for missing fonts and leaves it out for restricted ones.
    void FontListsShowThePostScriptNames_data()
    {
        QTest::addColumn<int>("list");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("title");
        QTest::newRow("restricted") << int(CPFFontListDialog::kRestrictedFonts) << "restrictedFontsTable"
                                    << "Typewarden: Restricted Fonts";
        QTest::newRow("missing") << int(CPFFontListDialog::kMissingFonts) << "missingFontsTable"
                                 << "Typewarden: Missing Fonts in InDesign CC 2017";
    }

    void FontListsShowThePostScriptNames()
    {
        QFETCH(int, list);
        QFETCH(QString, table);
        QFETCH(QString, title);
        CFMutableDictionaryRef request = CreateDictionary();
        CFMutableDictionaryRef placeholders = CreateDictionary();
        SetText(placeholders, kPlaceholderHostAppKey, "InDesignCC2017");
        SetText(placeholders, kPlaceholderHostAppNameKey, "InDesign CC 2017");
        SetValue(request, kRequestPlaceholdersKey, placeholders);
        CFRelease(placeholders);
        CFMutableArrayRef fonts = Array();
        Append(fonts, Record({"PostScriptName=Alpha-Bold"}));
        Append(fonts, Record({"PostScriptName=Beta"}));
        // The two lists read their fonts from different keys, so the fonts have to be stored under
        // the key of the list being tested, or the table would come up empty.
        SetValue(request, list == CPFFontListDialog::kRestrictedFonts ? kRestrictedFontsKey : kMissingFontNamesKey,
                 fonts);
        CFRelease(fonts);
        CPFFontListDialog dialog(request, CPFFontListDialog::EList(list));
        CFRelease(request);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.windowTitle(), title);
        QTableWidget* names = dialog.findChild<QTableWidget*>(table);
        // The table is found under the name belonging to its list. A null here means the wrong
        // form was set up, and stopping now keeps the next lines from using it.
        QVERIFY(names != nullptr);
        QCOMPARE(names->rowCount(), 2);
        QCOMPARE(names->item(0, 0)->text(), QString("Alpha-Bold"));
        QCOMPARE(names->item(1, 0)->text(), QString("Beta"));
        // The explanation is looked up without being required, and its text is checked where the
        // form has one. It has to name the manager and the host with the tokens already filled.
        if (QLabel* explanation = dialog.findChild<QLabel*>("explainationText"))
            QVERIFY(explanation->text().contains("Typewarden in InDesign CC 2017"));
        QTest::mouseClick(dialog.findChild<QPushButton*>("okButton"), Qt::LeftButton);
        QCOMPARE(AnsweredButton(dialog), 1);
    }

    void CommandBoxListsTheLibrariesInOrder()
    {
        // Library 7 is current, so the pop-up has to open on "Shared". The offline state plays no
        // part in the order.
        CFMutableDictionaryRef request = CommandBoxRequest(7, true, false);
        CPFCommandBoxDialog dialog(request);
        CFRelease(request);
        QComboBox* popUp = dialog.findChild<QComboBox*>("workgroupsPopup");
        // Four libraries are sent. The one without an id is dropped and a separator is added after
        // the user's own, which makes four entries again.
        QCOMPARE(popUp->count(), 4);
        QCOMPARE(popUp->itemText(0), QString("Mine"));
        // Qt marks the separator entry of a combo box with this accessible description. It takes
        // up an index of its own, so "All Libraries" is at 2 and "Shared" at 3.
        QCOMPARE(popUp->itemData(1, Qt::AccessibleDescriptionRole).toString(), QString("separator"));
        QCOMPARE(popUp->itemText(2), QString("All Libraries"));
        QCOMPARE(popUp->itemText(3), QString("Shared"));
        QCOMPARE(popUp->currentIndex(), 3);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::mouseClick(dialog.findChild<QPushButton*>("checkDocFontsButton"), Qt::LeftButton);
        CFDictionaryRef answer = dialog.CopyAnswer();
        // Starts at 0, which is none of the ids in the request, so a number that could not be read
        // does not pass for the library.
        SInt32 id = 0;
        CFNumberGetValue(static_cast<CFNumberRef>(ValueForKey(answer, kCommandBoxWorkgroupIDKey)), kCFNumberSInt32Type,
                         &id);
        CFRelease(answer);
        // The button number says which command was chosen. The library id travels in the same
        // answer, so the receiver learns the library for the command at the same time.
        QCOMPARE(AnsweredButton(dialog), int(CPFCommandBoxDialog::kCommand_CheckDocumentFonts));
        QCOMPARE(int(id), 7);
    }

    // Creating a set needs the buttons enabled, and then either the online state or the user's own
    // library as the current one. Library 7 offline fails, online it passes, and library 5 passes
    // offline. The entry for all libraries, -2, is not the user's own and fails offline.
    void CommandBoxEnablesCreateSetByTheRule_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<bool>("bButtons");
        QTest::addColumn<bool>("bOnline");
        QTest::addColumn<bool>("bCreateSet");
        QTest::newRow("buttons off, own library") << 5 << false << true << false;
        QTest::newRow("offline, own library") << 5 << true << false << true;
        QTest::newRow("offline, shared library") << 7 << true << false << false;
        QTest::newRow("online, shared library") << 7 << true << true << true;
        QTest::newRow("offline, all libraries") << -2 << true << false << false;
    }

    void CommandBoxEnablesCreateSetByTheRule()
    {
        QFETCH(int, current);
        QFETCH(bool, bButtons);
        QFETCH(bool, bOnline);
        QFETCH(bool, bCreateSet);
        // The dialog is not shown in this test: unlike visibility, the enabled state of a button
        // can be read before the window comes up.
        CFMutableDictionaryRef request = CommandBoxRequest(current, bButtons, bOnline);
        CPFCommandBoxDialog dialog(request);
        CFRelease(request);
        QCOMPARE(dialog.findChild<QPushButton*>("createDocSetButton")->isEnabled(), bCreateSet);
        // The other two buttons follow the buttons flag alone, so they stay enabled in the offline
        // rows where creating a set is not.
        QCOMPARE(dialog.findChild<QPushButton*>("checkDocFontsButton")->isEnabled(), bButtons);
        QCOMPARE(dialog.findChild<QPushButton*>("collectForOutputButton")->isEnabled(), bButtons);
    }

    void CommandBoxFollowsTheLibraryAndTheOnlineStateWhileOpen()
    {
        CFMutableDictionaryRef request = CommandBoxRequest(7, true, false);
        CPFCommandBoxDialog dialog(request);
        CFRelease(request);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QPushButton* createSet = dialog.findChild<QPushButton*>("createDocSetButton");
        QVERIFY(!createSet->isEnabled());
        // Index 0 is "Mine", the user's own library, so the button comes on while still offline.
        // Going back to index 3, the shared library, takes it off again, which shows that the rule
        // is applied at each change and not just at the start.
        dialog.findChild<QComboBox*>("workgroupsPopup")->setCurrentIndex(0);
        QVERIFY(createSet->isEnabled());
        dialog.findChild<QComboBox*>("workgroupsPopup")->setCurrentIndex(3);
        QVERIFY(!createSet->isEnabled());
        CFMutableDictionaryRef message = CreateDictionary();
        SetText(message, kRequestDialogKey, kMessageSetIsOnline);
        SetValue(message, kMessageIsOnlineKey, kCFBooleanTrue);
        // The message reaches the open dialog and changes one input of the rule. The shared
        // library stays selected, so the online state alone enables the button.
        dialog.ApplyMessage(message);
        QVERIFY(createSet->isEnabled());
        // The same dictionary is used again with a different kind and the opposite state. If the
        // dialog looked at the state without checking the kind, the button would go off here.
        SetText(message, kRequestDialogKey, "SomethingElse");
        SetValue(message, kMessageIsOnlineKey, kCFBooleanFalse);
        dialog.ApplyMessage(message);
        QVERIFY2(createSet->isEnabled(), "a message of another kind is ignored");
        CFRelease(message);
        // Escape chooses no command, so the answer has no button and the helper gives -1. This
        // differs from the message box, where Escape stands for the last button.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QCOMPARE(AnsweredButton(dialog), -1);
    }

    // An empty initial text and a missing one are different requests. With the key present and
    // empty, OK starts disabled; without the key it starts enabled until the field is edited.
    void OneStringQuestionEnablesOKWithText_data()
    {
        QTest::addColumn<bool>("bInitial");
        QTest::addColumn<QString>("initial");
        QTest::addColumn<bool>("bStartsEnabled");
        QTest::newRow("empty initial text") << true << "" << false;
        QTest::newRow("initial text") << true << "Set 1" << true;
        QTest::newRow("no initial text") << false << "" << true;
    }

    void OneStringQuestionEnablesOKWithText()
    {
        QFETCH(bool, bInitial);
        QFETCH(QString, initial);
        QFETCH(bool, bStartsEnabled);
        CFMutableDictionaryRef request = CreateDictionary();
        SetText(request, kRequestDialogKey, kDialogAskForOneString);
        // The key is left out and not set to an empty text, because the dialog treats the two
        // differently.
        if (bInitial)
            SetText(request, kAskInitialTextKey, initial);
        CPFAskForOneStringDialog dialog(request);
        CFRelease(request);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QLineEdit* input = dialog.findChild<QLineEdit*>("inputField");
        QPushButton* ok = dialog.findChild<QPushButton*>("okButton");
        QCOMPARE(ok->isEnabled(), bStartsEnabled);
        input->setFocus();
        // Clearing a field that is already empty changes nothing, so the test types a letter and
        // deletes it. This gives a real change to empty in all three rows, after which OK has to
        // be off, even in the row where it began enabled without text.
        input->clear();
        QTest::keyClick(input, Qt::Key_X);
        QVERIFY(ok->isEnabled());
        QTest::keyClick(input, Qt::Key_Backspace);
        QVERIFY(!ok->isEnabled());
        QTest::keyClicks(input, "Name");
        QTest::mouseClick(ok, Qt::LeftButton);
        CFDictionaryRef answer = dialog.CopyAnswer();
        QCOMPARE(QStringOf(ValueForKey(answer, kAskTextKey)), QString("Name"));
        CFRelease(answer);
    }

    void OneStringQuestionCancelAnswersNoText()
    {
        CFMutableDictionaryRef request = CreateDictionary();
        // The field starts with a text, so its absence from the answer is due to Cancel and not to
        // an empty field.
        SetText(request, kAskInitialTextKey, "Set 1");
        CPFAskForOneStringDialog dialog(request);
        CFRelease(request);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::mouseClick(dialog.findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
        CFDictionaryRef answer = dialog.CopyAnswer();
        QCOMPARE(ValueForKey(answer, kAskTextKey), nullptr);
        CFRelease(answer);
        QCOMPARE(AnsweredButton(dialog), 0);
    }

    // The separator takes index 1, so the second library is selected with 2. The cancel row
    // expects no name although the first library is selected.
    void LibraryChoiceAnswersTheSelectedName_data()
    {
        QTest::addColumn<int>("select");
        QTest::addColumn<bool>("bOK");
        QTest::addColumn<QString>("name");  // empty: none
        QTest::newRow("first") << 0 << true << "Studio";
        QTest::newRow("all") << 2 << true << "All Workgroups";
        QTest::newRow("cancel") << 0 << false << "";
    }

    void LibraryChoiceAnswersTheSelectedName()
    {
        QFETCH(int, select);
        QFETCH(bool, bOK);
        QFETCH(QString, name);
        CFMutableDictionaryRef request = CreateDictionary();
        CFMutableArrayRef workgroups = Array();
        // The entry for all libraries arrives as an ordinary record in the request. The dialog
        // puts the separator in front of it, so two records give three entries.
        for (const char* workgroup : {"Studio", "All Workgroups"})
            Append(workgroups, Record({QString("WorkgroupName=") + workgroup}));
        SetValue(request, kSelectWorkgroupsKey, workgroups);
        CFRelease(workgroups);
        CPFSelectWorkgroupDialog dialog(request);
        CFRelease(request);
        QComboBox* popUp = dialog.findChild<QComboBox*>("selectWorkgroupPopup");
        QCOMPARE(popUp->count(), 3);
        QCOMPARE(popUp->itemData(1, Qt::AccessibleDescriptionRole).toString(), QString("separator"));
        // The first library is selected from the start, so OK without a change answers "Studio".
        QCOMPARE(popUp->currentIndex(), 0);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        popUp->setCurrentIndex(select);
        QTest::mouseClick(dialog.findChild<QPushButton*>(bOK ? "okButton" : "cancelButton"), Qt::LeftButton);
        CFDictionaryRef answer = dialog.CopyAnswer();
        QCOMPARE(QStringOf(ValueForKey(answer, kSelectWorkgroupNameKey)), name);
        CFRelease(answer);
    }

    void AboutBoxShowsTheVersionsAndFillsItsTexts()
    {
        CFMutableDictionaryRef request = CreateDictionary();
        CFMutableDictionaryRef placeholders = CreateDictionary();
        SetText(placeholders, kPlaceholderHostAppKey, "GIMP");
        SetText(placeholders, kPlaceholderHostAppNameKey, "GIMP 2.10");
        SetValue(request, kRequestPlaceholdersKey, placeholders);
        CFRelease(placeholders);
        SetText(request, kAboutPluginVersionKey, "3.0");
        SetText(request, kAboutFrameworkVersionKey, "1.0");
        SetText(request, kAboutInterfaceVersionKey, "2.1");
        // The form's texts are translated, the request's data never is.
        QTemporaryDir folder;
        // The table has an entry for "1.0" on purpose. If the framework version went through the
        // translation it would read "eins"; the check further down expects "1.0". The host line is
        // translated first and gets its token filled afterwards, which gives "für GIMP 2.10".
        SetText(request, kRequestResourcesFolderKey,
                WriteTable(folder, {{"for [host app]", "für [host app]"}, {"1.0", "eins"}}));
        CPFAboutBoxDialog dialog(request);
        CFRelease(request);
        QCOMPARE(dialog.findChild<QLabel*>("firstLine")->text(), QString("Typewarden Plug-in"));
        QCOMPARE(dialog.findChild<QLabel*>("hostAppField")->text(), QString("für GIMP 2.10"));
        QCOMPARE(dialog.findChild<QLabel*>("pluginVersionField")->text(), QString("3.0"));
        QCOMPARE(dialog.findChild<QLabel*>("frameworkVersionField")->text(), QString("1.0"));
        QCOMPARE(dialog.findChild<QLabel*>("interfaceVersionField")->text(), QString("2.1"));
        QCOMPARE(dialog.windowTitle(), QString("About the Typewarden Plug-in"));
    }

    // The hook is on for the family "InDesign" alone; "InDesignServer" is a family of its own and
    // has it off. The expected table focus is 0 where the hook has yet to run, 1 where the focus
    // is on the table straight away, and -1 where the row does not check it.
    void TheFirstResponderHookWaitsInTheInDesignFamilyOnly_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("bHook");
        QTest::addColumn<QString>("focus");  // the widget handed to the hook; empty: none
        QTest::addColumn<bool>("bHiddenMenu");
        QTest::addColumn<int>("bTableFocused");  // at activation; -1: as the toolkit has it
        QTest::newRow("resolve, InDesign")
            << kDialogResolveFonts << "InDesign" << true << "replacementsTable" << true << 0;
        QTest::newRow("resolve, Photoshop")
            << kDialogResolveFonts << "Photoshop" << false << "replacementsTable" << true << 1;
        QTest::newRow("resolve, InDesignServer")
            << kDialogResolveFonts << "InDesignServer" << false << "replacementsTable" << true << 1;
        QTest::newRow("restricted, InDesign")
            << kDialogRestrictedFonts << "InDesign" << true << "restrictedFontsTable" << false << -1;
        QTest::newRow("restricted, Other")
            << kDialogRestrictedFonts << "Other" << false << "restrictedFontsTable" << false << -1;
        QTest::newRow("library choice, InDesign") << kDialogSelectWorkgroup << "InDesign" << true << "" << true << -1;
        QTest::newRow("library choice, Quark") << kDialogSelectWorkgroup << "Quark" << false << "" << true << -1;
    }

    void TheFirstResponderHookWaitsInTheInDesignFamilyOnly()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, family);
        QFETCH(bool, bHook);
        QFETCH(QString, focus);
        QFETCH(bool, bHiddenMenu);
        QFETCH(int, bTableFocused);
        // The resolve dialog needs problem fonts to step through, so it gets the full request. The
        // others start from an empty one and get their single entry below.
        CFMutableDictionaryRef request = dialog == kDialogResolveFonts ? ResolveRequest() : CreateDictionary();
        SetText(request, kRequestDialogKey, dialog);
        CFMutableDictionaryRef placeholders = CreateDictionary();
        SetText(placeholders, kPlaceholderFamilyKey, family);
        // This replaces the placeholders that the resolve request already had, leaving just the
        // family, which is the value that switches the hook.
        SetValue(request, kRequestPlaceholdersKey, placeholders);
        CFRelease(placeholders);
        CFMutableArrayRef entries = Array();
        // One record carries both a font name and a library name, so it can serve as the entry of
        // either list.
        Append(entries, Record({"PostScriptName=Alpha", "WorkgroupName=Studio"}));
        SetValue(request, dialog == kDialogRestrictedFonts ? kRestrictedFontsKey : kSelectWorkgroupsKey, entries);
        CFRelease(entries);
        // The class of the window follows from the dialog name in the request, so the test goes
        // through the same choice as the program instead of naming a class.
        std::unique_ptr<CPFProgramDialog> window = CreateProgramDialog(request);
        CFRelease(request);
        QVERIFY(window != nullptr);
        const CPFFirstResponderHook* hook = window->FirstResponderHook();
        QVERIFY(hook != nullptr);
        QCOMPARE(hook->IsOn(), bHook);
        // A dialog without a widget to focus hands over null, which is turned into an empty name
        // here so it can be compared with the empty column.
        QCOMPARE(hook->Args().newFirstResponder ? hook->Args().newFirstResponder->objectName() : QString(), focus);
        QCOMPARE(hook->Args().hiddenMenu != nullptr, bHiddenMenu);
        if (bHiddenMenu)
            QCOMPARE(hook->Args().hiddenMenu->objectName(), QString("hiddenMenu"));

        window->show();
        // The clock starts before the test waits for activation, so the time measured later takes
        // in the wait for the hook.
        QElapsedTimer since;
        since.start();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // The hidden menu exists for the hook to use and must not show up on screen. Dialogs
        // without one pass through the first half of the condition.
        QVERIFY(!window->findChild<QComboBox*>("hiddenMenu") ||
                !window->findChild<QComboBox*>("hiddenMenu")->isVisible());
        // Scheduling and running are counted apart. Right after activation the hook has been
        // scheduled once but has not yet run, which is why the focus is checked at this point and
        // not later.
        QCOMPARE(hook->TimesScheduled(), bHook ? 1 : 0);
        if (bTableFocused >= 0)
            QCOMPARE(hook->Args().newFirstResponder->hasFocus(), bTableFocused == 1);
        if (!bHook)
        {
            // With the hook off nothing may ever be run, and the rest of the test, which waits for
            // runs, does not apply.
            QCOMPARE(hook->TimesRun(), 0);
            return;
        }
        // The macro keeps the event loop going while it waits, which the hook's delay needs in
        // order to end. It gives up after ten seconds.
        QTRY_COMPARE_WITH_TIMEOUT(hook->TimesRun(), 1, 10000);
        // A tolerance of 5 per cent allows for timer rounding: with a delay of 200 ms the hook has
        // to have waited at least 190.
        QVERIFY2(since.elapsed() >= CPFFirstResponderHook::kDelayMs * 95 / 100, "the hook waits its 0.2 s");

        // Every time the window becomes active again.
        QWidget other;
        // A second window takes the activation away. That alone must not schedule the hook, so the
        // count stays at 1 until the dialog becomes active again and brings it to 2.
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QCOMPARE(hook->TimesScheduled(), 1);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QCOMPARE(hook->TimesScheduled(), 2);
        // The focus has to be off the table again after this activation, before the second run,
        // just as it was the first time.
        if (bTableFocused >= 0)
            QVERIFY(!hook->Args().newFirstResponder->hasFocus());
        QTRY_COMPARE_WITH_TIMEOUT(hook->TimesRun(), 2, 10000);
    }

    void ProgressComesOnScreenOnlyWithAnUpdatePastTheDelay()
    {
        CFMutableDictionaryRef request = CreateDictionary();
        CFMutableDictionaryRef content = CreateDictionary();
        SetText(content, "Header", "Activating [FONT_MANAGER] fonts");
        SetValue(request, kProgressContentKey, content);
        CFRelease(content);
        CPFProgressDialog dialog(request);
        CFRelease(request);
        qint64 now = 0;
        // Time moves just when the test assigns now, which the lambda captures by reference. The
        // delay can be stepped over without waiting, and the result does not depend on the speed
        // of the machine.
        dialog.SetClock([&now] { return now; });
        QVERIFY(!dialog.ShowsAtOnce());
        QCOMPARE(dialog.findChild<QLabel*>("headerField")->text(), QString("Activating Typewarden fonts"));

        // Messages name their kind under the same key that a request uses for its dialog. The
        // update leaves the header out, so the header filled at the start has to be still there at
        // the end.
        CFMutableDictionaryRef update = CreateDictionary();
        SetText(update, kRequestDialogKey, kMessageUpdateProgress);
        CFMutableDictionaryRef values = CreateDictionary();
        SetText(values, "Text", "3 of 10");
        SetNumberForKey(values, "Value", 3);
        SetNumberForKey(values, "Maximum", 10);
        SetValue(update, kProgressContentKey, values);
        CFRelease(values);
        now = 1000;
        dialog.ApplyMessage(update);
        QVERIFY2(!dialog.isVisible(), "an update within the delay keeps the window off screen");
        // An update is applied to the form even while the window is off screen, so the window
        // comes up later with current values.
        QCOMPARE(dialog.findChild<QLabel*>("progressField")->text(), QString("3 of 10"));
        // At 1500 an update still leaves the window hidden, and at 2000 it brings it up. No time
        // passing by itself shows the window; it takes an update after the delay.
        now = 1500;
        dialog.ApplyMessage(update);
        QVERIFY(!dialog.isVisible());
        now = 2000;
        dialog.ApplyMessage(update);
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.findChild<QProgressBar*>("progressIndicator")->value(), 3);
        QCOMPARE(dialog.findChild<QLabel*>("headerField")->text(), QString("Activating Typewarden fonts"));
        CFRelease(update);

        CFMutableDictionaryRef hide = CreateDictionary();
        SetText(hide, kRequestDialogKey, kMessageHideProgress);
        // Hiding is a message too, so the window goes away without anyone pressing a button.
        dialog.ApplyMessage(hide);
        CFRelease(hide);
        QVERIFY(!dialog.isVisible());
    }

    void SaveFolderAnswersTheNamedFolderOnlyWhenSaved_data()
    {
        QTest::addColumn<bool>("bSave");
        QTest::addColumn<QString>("name");
        QTest::newRow("saved") << true << QString("Report's fonts");
        QTest::newRow("saved, name edited") << true << QString("Elsewhere");
        QTest::newRow("cancelled") << false << QString();
    }

    // The name with an apostrophe and a space has to reach the answer unchanged, which is why it
    // is used for the suggested folder.
    void SaveFolderAnswersTheNamedFolderOnlyWhenSaved()
    {
        QFETCH(bool, bSave);
        QFETCH(QString, name);
        QTemporaryDir folder;
        CFMutableDictionaryRef request = CreateDictionary();
        SetText(request, kRequestDialogKey, kDialogSaveFolder);
        SetText(request, kSaveFolderTitleKey, "Collect Fonts");
        SetText(request, kSaveFolderMessageKey, "Enter name of new folder.");
        SetText(request, kSaveFolderNameKey, "Report's fonts");
        std::unique_ptr<CPFProgramDialog> made = CreateProgramDialog(request);
        CFRelease(request);
        // The factory returns the base class. The cast gives access to the file chooser and at the
        // same time checks that the request led to the right dialog.
        auto* dialog = dynamic_cast<CPFSaveFolderDialog*>(made.get());
        QVERIFY(dialog != nullptr);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QCOMPARE(dialog->windowTitle(), QString("Collect Fonts"));
        QCOMPARE(dialog->findChild<QLabel*>("message")->text(), QString("Enter name of new folder."));
        // This is the object name Qt's own file dialog gives its name field. A native dialog of
        // the desktop would have no such child, so the test depends on the chooser being Qt's own.
        QLineEdit* field = dialog->Chooser()->findChild<QLineEdit*>("fileNameEdit");
        QVERIFY(field != nullptr);
        QCOMPARE(field->text(), QString("Report's fonts"));
        // The chooser is pointed at a temporary folder, so the expected path is known and does not
        // depend on the directory the test was started in.
        dialog->Chooser()->setDirectory(folder.path());
        QDialogButtonBox* buttons = dialog->Chooser()->findChild<QDialogButtonBox*>();
        QVERIFY(buttons != nullptr);
        if (bSave)
        {
            // The name is set after the folder was changed, so the path in the answer is made from
            // this folder and this name. In the edited row "Elsewhere" replaces the suggestion.
            field->setText(name);
            QTest::mouseClick(buttons->button(QDialogButtonBox::Save), Qt::LeftButton);
        }
        else
        {
            QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        }
        QVERIFY(!dialog->isVisible());
        QCOMPARE(AnsweredButton(*dialog), bSave ? kSaveFolderSaved : 0);
        CFDictionaryRef answer = dialog->CopyAnswer();
        // The test does not create the named folder, so what is checked is the path itself. After
        // Cancel there is no path, which reads as an empty string.
        QCOMPARE(QStringOf(ValueForKey(answer, kSaveFolderPathKey)),
                 bSave ? QDir(folder.path()).filePath(name) : QString());
        CFRelease(answer);
    }

    // A row beginning with "Dialog:" is turned into a proper frame by the test, with the rest of
    // the row as the dialog name. The other rows are sent as they stand: a property list that
    // breaks off, and no bytes at all.
    void TheProgramEndsWithoutAnswerForWhatItCannotShow_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("unknown dialog") << QByteArray("Dialog:NoSuchDialog");
        QTest::newRow("damaged frame") << QByteArray("12\n<plist></pl");
        QTest::newRow("no request") << QByteArray();
        QTest::newRow("library gone while open") << QByteArray("Dialog:MessageBox");
    }

    void TheProgramEndsWithoutAnswerForWhatItCannotShow()
    {
        QFETCH(QByteArray, input);
        // The prefix has seven characters, so the name starts at 7. The request is otherwise a
        // valid message box, which means that in the first row the unknown name is the sole reason
        // for refusing it.
        if (input.startsWith("Dialog:"))
        {
            CFMutableDictionaryRef request = MessageBoxRequest({"OK"});
            SetText(request, kRequestDialogKey, QString::fromUtf8(input.mid(7)));
            input = QByteArray::fromStdString(EncodeFrame(request));
            CFRelease(request);
        }
        QProcess program;
        // The program inherits the environment of the test, library paths included, and just the
        // platform is replaced so that no display is needed.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        program.setProcessEnvironment(environment);
        program.start(FM_PLUGINS_UI_PATH, QStringList());
        QVERIFY(program.waitForStarted());
        program.write(input);
        // Closing the channel gives the program the end of its input. In the last row the request
        // is valid and nobody clicks, so this is what has to end the open dialog.
        program.closeWriteChannel();
        // A program that kept its dialog open would wait forever, so the test fails after 30
        // seconds instead.
        QVERIFY(program.waitForFinished(30000));
        // The exit status is checked first because an exit code has a meaning only when the
        // program ended by itself and did not crash.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QVERIFY(program.exitCode() != 0);
        // Nothing may be written on standard output: a partial or made-up answer there would be
        // read as the user's choice.
        QCOMPARE(program.readAllStandardOutput(), QByteArray());
    }
};

int main(int argc, char** argv)
{
    // The platform is chosen when the application object is constructed, so the variable has to be
    // set before that. A value already present is kept, which allows a run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    CPFDialogProgramTest test;
    // The result is 0 when all tests passed and otherwise reflects the failures, so the exit code
    // tells a test runner the outcome.
    return QTest::qExec(&test, argc, argv);
}

#include "CPFDialogProgramTest.moc"
