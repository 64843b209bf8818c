// The desktop program. Start-up is kept to the services the rest of the
// program relies on: the main thread, texts, alerts and the windows of the
// bridge's progress dialogs; the application's start-up sequence builds on
// them.
#include <memory>

#include <QApplication>
#include <QDir>
#include <QMainWindow>

#include "GAgentIF.h"
#include "GOrchidraConfig.h"
#include "GQtAlertPresenter.h"
#include "GQtLocalizedStrings.h"
#include "GQtMainThread.h"
#include "PreviewSystemFont.h"
#include "ProgressDialogViewMaker.h"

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
}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName("Tressory Lumera");
    QApplication::setDesktopFileName("TressoryLumera");

    const auto mainThread = std::make_shared<GQtMainThread>();
    GMainThread::SetShared(mainThread);
    (void)GQtLocalizedStrings::Install(TranslationsFolder());
    GAlertPresenter::Install(std::make_shared<GQtAlertPresenter>());
    AdoptApplicationFontForPreviews();
    GProgressDialogViewMaker::Install(std::make_shared<ProgressDialogViewMaker>());
    // The vault archiver asks the configuration whether the agent runs.
    GOrchidraConfig::SetAgentLinkFactory(&GAgentIF::CreateConfigAgentLink);

    QMainWindow window;
    window.setWindowTitle(QApplication::applicationName());
    window.resize(960, 640);
    window.show();
    const int status = application.exec();

    GProgressDialogViewMaker::Install(nullptr);
    mainThread->Teardown();
    GMainThread::SetShared(nullptr);
    return status;
}
