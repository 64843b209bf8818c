#include "ShellApplication.h"

#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QWindow>

#include <thread>

#include "AppDelegate.h"
#include "CoreAgentController.h"
#include "DialogSuppressionUtils.h"
#include "GAgentIF.h"
#include "GCrashReportWriter.h"
#include "GLocalizedStrings.h"
#include "GLogger.h"
#include "GOrchidraConfig.h"
#include "GProgramUsage.h"
#include "GQtAlertPresenter.h"
#include "GQtLocalizedStrings.h"
#include "GQtMainThread.h"
#include "MainWindow.h"
#include "MainWindowController.h"
#include "OperationQueue.h"
#include "OrchidraErrors.h"
#include "PluginInstaller.h"
#include "ProgramWords.h"
#include "GTeardownTable.h"
#include "PreviewSystemFont.h"
#include "ShellFontDropTarget.h"
#include "ShellMainWindow.h"
#include "ShellWindowKinseeker.h"
#include "QtShellDialogs.h"
#include "QtShellWindows.h"
#include "ProgressDialogViewMaker.h"
#include "ProxyCacheController.h"
#include "ShellWindowLibraries.h"
#include "ShellWindowMenus.h"
#include "ShellWindowRightSide.h"
#include "WebEngineSetup.h"

namespace
{
// Beside the program in the build, under share/ once installed.
QString TranslationsFolder()
{
    const QDir programFolder(QCoreApplication::applicationDirPath());
    if (programFolder.exists("translations"))
        return programFolder.filePath("translations");
    return programFolder.filePath("../share/corvanta/translations");
}

class QtShellProcess : public IShellProcess
{
public:
    void sleepMs(unsigned ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    void exitNow(int status) override { ::_exit(status); }
    void terminate() override
    {
        // The program's quit is bounded from here (a test's window in its
        // own process starts no watch).
        ShellApplication::limitTheEnd(0);
        // Queued, so the caller's own step ends before the loop does.
        QMetaObject::invokeMethod(
            qApp, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
        mTerminating = true;
    }
    bool launchDetached(const std::string& program, const std::vector<std::string>& arguments) override
    {
        QStringList list;
        for (const std::string& argument : arguments)
            list << QString::fromStdString(argument);
        return QProcess::startDetached(QString::fromStdString(program), list);
    }
    std::string programPath() override { return QCoreApplication::applicationFilePath().toStdString(); }
    TSInt64 processID() override { return QCoreApplication::applicationPid(); }
    std::string relaunchToolPath() override
    {
        return QDir(QCoreApplication::applicationDirPath()).filePath("TressoryRelaunch").toStdString();
    }
    bool isApplicationHidden() override
    {
        bool any = false;
        for (QWindow* window : QGuiApplication::topLevelWindows())
        {
            if (!window->isVisible())
                continue;
            any = true;
            if (window->windowState() != Qt::WindowMinimized)
                return false;
        }
        return any;
    }
    std::string documentsFolder() override
    {
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        return QFileInfo(documents).isDir() ? documents.toStdString() : std::string();
    }
    std::string homeFolder() override
    {
        const QString home = QDir::homePath();
        return QFileInfo(home).isDir() ? home.toStdString() : std::string();
    }
    std::string preferredLanguage() override
    {
        const QStringList languages = QLocale().uiLanguages();
        return languages.isEmpty() ? "en" : languages.first().section('-', 0, 0).toStdString();
    }

    bool mTerminating = false;
};

// The shared printer's choices as "key=value" lines.
class QtPrintSettingsStore : public IPrintSettingsStore
{
public:
    std::string archive() override
    {
        QPrinter& printer = ShellApplication::sharedPrinter();
        const QPageLayout layout = printer.pageLayout();
        const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
        QString text;
        text += "printer=" + printer.printerName() + "\n";
        text += QString("page=%1\n").arg(int(layout.pageSize().id()));
        text += QString("orientation=%1\n").arg(int(layout.orientation()));
        text += QString("margins=%1,%2,%3,%4\n")
                    .arg(margins.left())
                    .arg(margins.top())
                    .arg(margins.right())
                    .arg(margins.bottom());
        text += QString("copies=%1\n").arg(printer.copyCount());
        text += QString("color=%1\n").arg(int(printer.colorMode()));
        return text.toStdString();
    }
    bool restore(const std::string& archived) override
    {
        QPrinter& printer = ShellApplication::sharedPrinter();
        bool any = false;
        for (const QString& line : QString::fromStdString(archived).split('\n', Qt::SkipEmptyParts))
        {
            const QString key = line.section('=', 0, 0);
            const QString value = line.section('=', 1);
            bool ok = false;
            if (key == "printer" && !value.isEmpty())
                printer.setPrinterName(value);
            else if (key == "page" && value.toInt(&ok) >= 0 && ok)
                printer.setPageSize(QPageSize(QPageSize::PageSizeId(value.toInt())));
            else if (key == "orientation")
                printer.setPageOrientation(value.toInt() == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
            else if (key == "margins")
            {
                const QStringList parts = value.split(',');
                if (parts.size() == 4)
                    printer.setPageMargins(
                        QMarginsF(parts[0].toDouble(), parts[1].toDouble(), parts[2].toDouble(), parts[3].toDouble()),
                        QPageLayout::Millimeter);
            }
            else if (key == "copies" && value.toInt(&ok) > 0 && ok)
                printer.setCopyCount(value.toInt());
            else if (key == "color")
                printer.setColorMode(value.toInt() == 1 ? QPrinter::Color : QPrinter::GrayScale);
            else
                continue;
            any = true;
        }
        return any;
    }
};

// The main window once the SDK runs: the controller on a new bridge, then
// its window; panes that are not built yet stay empty.
MainWindow* gMainWindow = nullptr;

void MakeMainWindowController()
{
    const std::shared_ptr<CoreAgentController> bridge = CoreAgentController::create();
    if (!bridge)
        return;
    const std::shared_ptr<MainWindowController> controller = MainWindowController::createSharedInstance(bridge);
    if (!controller)
        return;
    if (!WebEngineSetup::isAvailable())
        GLogger::GetSharedInstance().LogWarning(
            "Miscellaneous",
            "Web views are off: as root the web engine cannot sandbox the pages it renders, and "
            "QTWEBENGINE_DISABLE_SANDBOX=1 is not set");
}

void AssembleMainWindow()
{
    const std::shared_ptr<MainWindowController> controller = MainWindowController::sharedInstanceNoCreate();
    if (gMainWindow == nullptr && controller)
        gMainWindow = AssembleShellMainWindow(controller, ShellApplication::sharedPrinter());
}

const char* const kUsage =
    "Usage: TressoryLumera [FONT-FILE...]\n"
    "The font manager's window; the font files named are opened in it (in the window "
    "already open, if one is). Qt's own options (-platform, -style ...) are taken too.\n";

std::vector<std::string> PathArguments(const QStringList& arguments)
{
    std::vector<std::string> paths;
    for (int i = 1; i < arguments.size(); ++i)
        if (!arguments[i].startsWith('-'))
            paths.push_back(QFileInfo(arguments[i]).absoluteFilePath().toStdString());
    return paths;
}
}  // namespace

QPrinter& ShellApplication::sharedPrinter()
{
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

ShellApplication::ShellApplication(std::shared_ptr<AppDelegate> delegate) : mDelegate(std::move(delegate)) {}

void ShellApplication::installSharedServices()
{
    DialogSuppressionUtils::Install();
    AdoptApplicationFontForPreviews();
    GProgressDialogViewMaker::Install(std::make_shared<ProgressDialogViewMaker>());
    // The vault archiver asks the configuration whether the agent runs.
    GOrchidraConfig::SetAgentLinkFactory(&GAgentIF::CreateConfigAgentLink);
    // The window's bridge keeps the list items in the item cache.
    ProxyCacheController::installAsProxyCacheFactory();

    // The classes built so far, each dropping its shared state at the end.
    GTeardownTable::Register("DialogSuppressionUtils", [] { DialogSuppressionUtils::prepareToBeDeallocated(); });
    GTeardownTable::Register("OperationQueue", [] { OperationQueue::prepareToBeDeallocated(); });
    GTeardownTable::Register("MainWindowController",
                             [] { MainWindowController::prepareSharedInstanceToBeDeallocated(); });
    GTeardownTable::Register("OrchidraErrors", [] { OrchidraErrors::prepareToBeDeallocated(); });
}

AppDelegate::SServices ShellApplication::services()
{
    AppDelegate::SServices services;
    services.sdk = MakeStartupSdk();
    services.dialogs = std::make_shared<QtShellDialogs>();
    services.process = std::make_shared<QtShellProcess>();
    services.printing = std::make_shared<QtPrintSettingsStore>();
    services.windows = std::make_shared<QtShellWindows>();
    services.dropTarget = std::make_shared<ShellFontDropTarget>();
    services.makeMainWindow = &MakeMainWindowController;
    services.assembleMainWindow = &AssembleMainWindow;
    services.makePluginInstaller = [] { return PluginInstaller::create(PluginInstaller::defaultLocations()); };
    return services;
}

void ShellApplication::end(std::shared_ptr<AppDelegate>& delegate)
{
    delegate->applicationWillTerminate();
    delete gMainWindow;
    gMainWindow = nullptr;
    OperationQueue::prepareToBeDeallocated();
    GProgressDialogViewMaker::Install(nullptr);
    GAppDelegate::Install(nullptr);
    GApplicationShell::Install(nullptr);
    delegate.reset();
}

int ShellApplication::run(int argc, char** argv)
{
    if (int status = 0; GProgramUsage::AnswerHelpWords("TressoryLumera", argc, argv, kUsage, status))
        return status;
    // Refused before the application: it opens the display and its GL
    // contexts write the shader cache, and without a display it aborts.
    if (const ProgramWords::SWords words = ProgramWords::Read(argc, argv); words.refused)
        return GProgramUsage::Refuse("TressoryLumera does not take '" + *words.refused + "'.", kUsage);
    // The web views (inspiration, web previews, sample templates) share the
    // application's GL contexts; WebEngine needs this before the application.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    keepTheEndPrompt();
    QApplication application(argc, argv);
    GCrashReportWriter::SSettings crashSettings;
    crashSettings.program = "TressoryLumera";
    (void)GCrashReportWriter::Install(crashSettings);
    AppDelegate::initialize();

    QApplication::setApplicationName("Tressory Lumera");
    QApplication::setDesktopFileName("TressoryLumera");
    // The delegate ends the program (Quit, terminate, the session's quit
    // request): a start-up dialog closing before any window is open must
    // not end it, as it did after the schema dialog and the upgrade.
    QApplication::setQuitOnLastWindowClosed(false);
    const std::vector<std::string> paths = PathArguments(QApplication::arguments());
    if (handOverToRunningInstance(paths))
        return 0;

    const auto mainThread = std::make_shared<GQtMainThread>();
    GMainThread::SetShared(mainThread);
    (void)GQtLocalizedStrings::Install(TranslationsFolder());
    GAlertPresenter::Install(std::make_shared<GQtAlertPresenter>());
    installSharedServices();

    std::shared_ptr<AppDelegate> delegate = AppDelegate::create(services());

    ShellApplication shell(delegate);
    (void)shell.listen();
    watchTheEnd();
    (void)quitOnTerminationSignal();
    endExitsFromWithinAtOnce();
    QTimer::singleShot(0, &application,
                       [delegate, paths]
                       {
                           delegate->applicationWillFinishLaunching();
                           delegate->applicationDidFinishLaunching();
                           endExitsFromWithinAtOnce();
                           for (const std::string& path : paths)
                               (void)delegate->applicationOpenFile(path);
                       });
    const int status = application.exec();

    // A start from now on is a program of its own, not a hand-over to one
    // that is ending; and the end is bounded.
    shell.stopListening();
    limitTheEnd(status);
    end(delegate);
    mainThread->Teardown();
    GMainThread::SetShared(nullptr);
    endRan();
    return status;
}
