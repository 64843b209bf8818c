// The plug-in manager with the real LibreOffice and GIMP rows, the offer
// alert and the cache cleaner's question, drawn by X (Xvfb); the pictures
// go to build/ui/screenshots/installer/. Skipped without Xvfb.

#include <gtest/gtest.h>

#include <filesystem>

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTableView>

#include "DialogSuppressionUtils.h"
#include "GLocalizedStrings.h"
#include "GQtAlertPresenter.h"
#include "GQtLocalizedStrings.h"
#include "PluginWindowController.h"
#include "FmXvfbServer.h"

namespace
{
// Builds one window and two message boxes, shows each on a private X display, and saves what the
// widget itself renders as a PNG. Picture makes the folder and the path, Save shows and grabs, and
// the single test feeds both in turn. The order counts: the display variables are set before the
// QApplication exists, and the strings are installed before the controller and the alerts that use
// them. At the end the pictures are read back from disk to prove they decode.
QString Picture(const char* name)
{
    QDir().mkpath(QString(FM_UI_SCREENSHOTS) + "/installer");
    return QString(FM_UI_SCREENSHOTS) + "/installer/" + name;
}

void Save(QWidget& widget, const QString& file)
{
    widget.show();
    // Showing a window under X takes several exchanges with the server, so a few rounds of events
    // run before the grab.
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    // A failed assertion returns from Save alone; the test goes on to the next picture.
    ASSERT_TRUE(widget.grab().save(file)) << file.toStdString();
}

SAlert CleanerQuestion()
{
    SAlert alert;
    alert.style = SAlert::kStyle_Warning;
    alert.messageText = GLocalizedStrings::Get("CacheCleanerPrimary");
    alert.informativeText = GLocalizedStrings::Get("CacheCleanerMessage");
    alert.buttons = {GLocalizedStrings::Get("CacheCleanerRestartButton"), GLocalizedStrings::Get("Cancel"),
                     GLocalizedStrings::Get("CacheCleanerLearnButton")};
    return alert;
}

TEST(PluginManagerScreenshotTest, ManagerOfferAndCleaner)
{
    XvfbServer xvfb;
    if (!xvfb.Start())
        GTEST_SKIP() << "Xvfb is not available";
    // Qt reads both variables while QApplication is constructed, so setting them later would have
    // no effect.
    qputenv("DISPLAY", QByteArray::fromStdString(xvfb.Display()));
    qputenv("QT_QPA_PLATFORM", "xcb");
    // QApplication keeps references to argc and argv, so they are locals declared before it and
    // outlive it.
    int argc = 1;
    char name[] = "PluginManagerScreenshotTest";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    ASSERT_TRUE(GQtLocalizedStrings::Install(FM_UI_TRANSLATIONS));

    PluginInstaller::SLocations locations;
    locations.resourcesFolder = FM_UI_INSTALLER_RESOURCES;
    locations.agentPath = std::string(FM_TYPEWARDEN_PATH);
    auto installer = PluginInstaller::create(locations);
    ASSERT_TRUE(installer);
    PluginWindowController controller(installer, {});
    controller.launch();
    QWidget* window = controller.window();
    ASSERT_TRUE(window);
    const auto rows = installer->allPlugins();
    ASSERT_EQ(2u, rows.size());
    for (const PlugInPtr& row : rows)
        EXPECT_TRUE(row->hostApplicationIsInstalled()) << row->fullName();
    Save(*window, Picture("manager.png"));

    // The box has no parent to delete it, so the unique_ptr does.
    std::unique_ptr<QMessageBox> offer(
        GQtAlertPresenter::MakeBox(PluginWindowController::installOrUpdatePluginConfirmAlert(false), nullptr));
    Save(*offer, Picture("offer.png"));
    SAlert question = CleanerQuestion();
    // This comes before MakeBox, since the box is built from the alert as it stands then.
    DialogSuppressionUtils::sharedInstance().setupKeyEquivalentsForDialog(question);
    std::unique_ptr<QMessageBox> cleaner(GQtAlertPresenter::MakeBox(question, nullptr));
    Save(*cleaner, Picture("cleaner.png"));
    for (const char* file : {"manager.png", "offer.png", "cleaner.png"})
        EXPECT_FALSE(QImage(Picture(file)).isNull()) << file;
    controller.doneButtonPressed();
    GLocalizedStrings::Install(nullptr);
}
}  // namespace
