// The dialogs of the dialog program, made from requests as the library sends
// them, driven by clicks and keys on the offscreen platform; and the program
// itself, started with a request on its standard input.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>
#include <fstream>

#include "CPFDialogChannel.h"
#include "CPFDialogRequests.h"
#include "CPFLocalizeWidgets.h"
#include "CPFMessageBoxDialog.h"
#include "CPFPreferencesDialog.h"
#include "CPFPropertyListFile.h"

using namespace CPF;

namespace
{
void SetText(CFMutableDictionaryRef dictionary, const char* key, const QString& text)
{
    CFStringRef name = CreateString(key);
    CFStringRef value = CreateString(text.toStdString());
    CFDictionarySetValue(dictionary, name, value);
    CFRelease(value);
    CFRelease(name);
}

void SetValue(CFMutableDictionaryRef dictionary, const char* key, CFTypeRef value)
{
    CFStringRef name = CreateString(key);
    CFDictionarySetValue(dictionary, name, value);
    CFRelease(name);
}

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
    QDir(folder.path()).mkpath("en.lproj");
    std::ofstream table((folder.path() + "/en.lproj/Localizable.plist").toStdString());
    table << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>";
    for (const auto& text : texts)
        table << "<key>" << text.first.toStdString() << "</key><string>" << text.second.toStdString() << "</string>";
    table << "</dict></plist>";
    return folder.path();
}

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
    SetNumber(preferences, "RMF5", 4000);
    SetValue(request, kPreferencesWorkingCopyKey, preferences);
    CFRelease(preferences);
    return request;
}

const char* const kBoxes[] = {"enableFontManagerAutoActivation", "activateFontsInEmbeddedObjects",
                              "closeFontsWhenDocumentClosesButton", "closeFontsWhenHostAppQuitsButton"};
const char* const kBoxKeys[] = {"EnablePlugin", "SupportEmbeddedObjects", "CloseFontsOnDocClose",
                                "CloseFontsOnHostAppQuit"};

QCheckBox* Box(QWidget* dialog, int index)
{
    return dialog->findChild<QCheckBox*>(kBoxes[index]);
}

// The value the answer's working copy holds under key: 1, 0, or -1 absent.
int AnsweredValue(CFDictionaryRef answer, const char* key)
{
    CFTypeRef copy = ValueForKey(answer, kPreferencesWorkingCopyKey);
    if (copy == nullptr)
        return -1;
    CFTypeRef value = ValueForKey(static_cast<CFDictionaryRef>(copy), key);
    if (value == nullptr)
        return -1;
    if (CFGetTypeID(value) == CFBooleanGetTypeID())
        return CFBooleanGetValue(static_cast<CFBooleanRef>(value)) ? 1 : 0;
    SInt32 number = 0;
    CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, &number);
    return number;
}
}  // namespace

class CPFDialogProgramTest : public QObject
{
    Q_OBJECT

private slots:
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
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.Buttons().size(), buttons.size());
        for (int i = 0; i < buttons.size(); ++i)
            QCOMPARE(dialog.Buttons()[i]->text(), buttons[i]);
        QVERIFY(dialog.Buttons().front()->isDefault());
        QCOMPARE(dialog.findChild<QLabel*>("header")->text(), QString("Header"));
        if (pressed < 0)
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(dialog.Buttons()[pressed], Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(AnsweredButton(dialog), answer);
    }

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
        for (int i = 0; i < 4; ++i)
            QCOMPARE(Box(&dialog, i)->isVisible(), shown[i]);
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
        CPFPreferencesDialog dialog(request);
        CFRelease(request);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const bool initial[] = {true, true, false, false};
        for (int i = 0; i < 4; ++i)
            QCOMPARE(Box(&dialog, i)->isChecked(), initial[i]);
        for (int i = 0; i < 4; ++i)
            if (Box(&dialog, i)->isVisible())
                QTest::mouseClick(Box(&dialog, i), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseClick(dialog.findChild<QPushButton*>(bOK ? "okButton" : "cancelButton"), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());

        CFDictionaryRef answer = dialog.CopyAnswer();
        SInt32 button = -1;
        CFNumberGetValue(static_cast<CFNumberRef>(ValueForKey(answer, kAnswerButtonKey)), kCFNumberSInt32Type, &button);
        QCOMPARE(button, bOK ? 1 : 0);
        if (!bOK)
        {
            QCOMPARE(ValueForKey(answer, kPreferencesWorkingCopyKey), nullptr);
        }
        else
        {
            for (int i = 0; i < 4; ++i)
            {
                const bool bHidden = !Box(&dialog, i)->isVisibleTo(&dialog);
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
        QHash<QString, QString> table{{"Cancel", "Abbrechen"}, {"Title", "Titel"},   {"Tip", "Hinweis"},
                                      {"Name", "Nom"},         {"Group", "Gruppe"},  {"Menu", "Menü"},
                                      {"Item", "Eintrag"},     {"Search", "Suchen"}, {"Choice", "Auswahl"}};
        QStringList looked;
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
        table2->setItem(0, 0, new QTableWidgetItem("Cancel"));
        QPushButton* withMenu = new QPushButton("Choice");
        QMenu* menu = new QMenu("Menu", withMenu);
        menu->addAction("Item");
        QMenu* submenu = menu->addMenu("Menu");
        submenu->addAction("Cancel");
        withMenu->setMenu(menu);
        for (QWidget* widget : std::initializer_list<QWidget*>{entry, noEntry, empty, imageOnly, textButton, group,
                                                               popUp, table2, withMenu})
            layout->addWidget(widget);

        LocalizeObjectTree(&window, translate);

        QCOMPARE(window.windowTitle(), QString("Titel"));
        QCOMPARE(entry->text(), QString("Abbrechen"));
        QCOMPARE(entry->toolTip(), QString("Hinweis"));
        QCOMPARE(noEntry->text(), QString("Nowhere in the table"));
        QCOMPARE(empty->text(), QString());
        QVERIFY(!looked.contains(QString()));
        QCOMPARE(imageOnly->text(), QString("Cancel"));
        QCOMPARE(imageOnly->toolTip(), QString("Hinweis"));
        QCOMPARE(textButton->text(), QString("Abbrechen"));
        QCOMPARE(group->title(), QString("Gruppe"));
        QCOMPARE(field->placeholderText(), QString("Suchen"));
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
        if (input.startsWith("Dialog:"))
        {
            CFMutableDictionaryRef request = MessageBoxRequest({"OK"});
            SetText(request, kRequestDialogKey, QString::fromUtf8(input.mid(7)));
            input = QByteArray::fromStdString(EncodeFrame(request));
            CFRelease(request);
        }
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        program.setProcessEnvironment(environment);
        program.start(FM_PLUGINS_UI_PATH, QStringList());
        QVERIFY(program.waitForStarted());
        program.write(input);
        program.closeWriteChannel();
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QVERIFY(program.exitCode() != 0);
        QCOMPARE(program.readAllStandardOutput(), QByteArray());
    }
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    CPFDialogProgramTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "CPFDialogProgramTest.moc"
