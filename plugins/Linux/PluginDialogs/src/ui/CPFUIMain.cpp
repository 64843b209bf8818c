// The dialog program CorvantaPluginsUI: reads a request frame from its
// standard input, shows the dialog it names, writes one answer frame to its
// standard output, and waits for the next request, so that the library
// starts it (and its toolkit) once per host session. Messages the library
// sends while a dialog is open are applied to it; when the library goes
// away (end of input) an open dialog closes without an answer, so no window
// outlives its host, and the program ends.

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>

#include "CPFDialogChannel.h"
#include "CPFProgramDialog.h"
#include "GProgramUsage.h"

namespace
{
// The program's status when there is no display to show a dialog on.
constexpr int kNoDisplayStatus = 4;

const char* const kUsage =
    "Usage: CorvantaPluginsUI < REQUEST-FRAMES\n"
    "Shows the plug-ins' dialogs: reads each request frame from its standard input and writes the answer frame to "
    "its standard output; the plug-ins start it.\n";

// Whether Qt has somewhere to show a window: a platform named for it, or an
// X or Wayland display.
bool HasDisplay()
{
    for (const char* variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* value = std::getenv(variable); value != nullptr && value[0] != '\0')
            return true;
    return false;
}

bool SendAnswer(CFDictionaryRef answer)
{
    const std::string frame = CPF::EncodeFrame(answer);
    if (frame.empty())
        return false;
    size_t sent = 0;
    while (sent < frame.size())
    {
        // The library's end is a socket; a pipe (a shell, a test) takes write.
        ssize_t n = send(1, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == ENOTSOCK)
            n = write(1, frame.data() + sent, frame.size() - sent);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// Shows the request's dialog until it ends: 0 when answered, else the
// program's exit status.
int ShowDialog(QApplication& application, std::string& buffer, CFDictionaryRef request)
{
    std::unique_ptr<CPF::CPFProgramDialog> dialog = CPF::CreateProgramDialog(request);
    if (dialog == nullptr)
        return 3;

    // Every whole message in the buffer, those that came with the request too.
    const auto applyBuffered = [&]
    {
        CFDictionaryRef message = nullptr;
        while (!buffer.empty() && CPF::DecodeFrame(buffer, message))
            if (message != nullptr)
            {
                dialog->ApplyMessage(message);
                CFRelease(message);
            }
    };
    applyBuffered();
    bool bLibraryGone = false;
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, dialog.get(),
                     [&]
                     {
                         char bytes[65536];
                         const ssize_t got = read(0, bytes, sizeof(bytes));
                         if (got < 0 && errno == EINTR)
                             return;
                         if (got <= 0)
                         {
                             input.setEnabled(false);
                             bLibraryGone = true;
                             dialog->reject();
                             return;
                         }
                         buffer.append(bytes, static_cast<size_t>(got));
                         applyBuffered();
                     });
    QObject::connect(dialog.get(), &QDialog::finished, &application, [&] { application.quit(); });
    if (dialog->ShowsAtOnce())
    {
        dialog->show();
        dialog->raise();
        dialog->activateWindow();
    }
    application.exec();
    if (bLibraryGone)
        return 4;
    CFDictionaryRef answer = dialog->CopyAnswer();
    const bool bSent = SendAnswer(answer);
    CFRelease(answer);
    return bSent ? 0 : 5;
}
}  // namespace

int main(int argc, char** argv)
{
    // A library that has gone must not kill us half-way through a write.
    signal(SIGPIPE, SIG_IGN);
    if (int status = 0; GProgramUsage::AnswerHelpWords("CorvantaPluginsUI", argc, argv, kUsage, status))
        return status;
    // The plug-ins start it without words.
    if (argc > 1)
        return GProgramUsage::Refuse(std::string("CorvantaPluginsUI does not take '") + argv[1] + "'.", kUsage);
    std::string buffer;
    CFDictionaryRef request = nullptr;
    if (!CPF::ReadRequestFrame(0, buffer, request))
        return GProgramUsage::Refuse("CorvantaPluginsUI read no request on its standard input.", kUsage);
    // Qt finds no display in a headless host's session and says so on the
    // error output the host shares with us, then aborts: the request ends
    // unanswered instead, as a dialog that cannot be shown does.
    if (!HasDisplay())
    {
        CFRelease(request);
        return kNoDisplayStatus;
    }

    QApplication application(argc, argv);
    // Closing a dialog's window ends its run, not the program.
    application.setQuitOnLastWindowClosed(false);
    for (;;)
    {
        const int status = ShowDialog(application, buffer, request);
        CFRelease(request);
        if (status != 0)
            return status;
        if (!CPF::ReadRequestFrame(0, buffer, request))
            return 0;
    }
}
