#include "ShellApplication.h"

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>

#include "IAppDelegate.h"

namespace
{
int gSignalPipe[2] = {-1, -1};

void OnTerminationSignal(int)
{
    const char byte = 1;
    // Async-signal-safe; a full pipe already holds a request. The end's
    // limit starts here, not once the window's thread reads the request.
    (void)!::write(gSignalPipe[1], &byte, 1);
    ShellApplication::limitTheEnd(0);
}
}  // namespace

// The session's end (and systemd, and kill) asks with SIGTERM: that is the
// desktop's quit request, ended as the Quit command ends the program.
bool ShellApplication::quitOnTerminationSignal()
{
    if (gSignalPipe[0] >= 0)
        return true;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, gSignalPipe) != 0)
        return false;
    struct sigaction action = {};
    action.sa_handler = &OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (::sigaction(SIGTERM, &action, nullptr) != 0)
        return false;
    auto* notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp,
                     []
                     {
                         char bytes[16];
                         while (::read(gSignalPipe[0], bytes, sizeof bytes) > 0)
                         {
                         }
                         if (const auto delegate = GAppDelegate::Get())
                             delegate->terminate();
                         else
                             QCoreApplication::quit();
                     });
    return true;
}
