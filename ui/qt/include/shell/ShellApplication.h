#pragma once

// ShellApplication: the desktop program's life on Qt. It hands paths to an
// instance already running and exits, or becomes the one instance: it
// listens on a local socket in the user's 0700 runtime folder (accepting
// only peers of its own uid, answering each whole message; the protocol is
// in ShellHandOver.cpp), installs the GUI services, makes the
// application delegate with the Qt dialogs and process, and runs the two
// start-up calls as the event loop's first turns. Paths from a second
// launch and from the command line become opened files; a second launch
// without paths is the reopen event. Main thread.

#include <QObject>

#include <memory>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "GFileIdentity.h"

class HandOverListener;
class QByteArray;
class QLocalSocket;
class QPrinter;

class ShellApplication : public QObject
{
public:
    // "TressoryLumera.socket" in the runtime folder.
    static std::string handOverSocketPath();
    // Sends the paths (made absolute) to a running instance; false when
    // none listens or the one listening is ending (it closed the connection
    // unanswered).
    static bool handOverToRunningInstance(const std::vector<std::string>& paths);

    // The whole program: 0 or the event loop's status.
    static int run(int argc, char** argv);

    // What the program installs before it makes its delegate, after the
    // main thread, the translations and the alerts: dialog suppression,
    // the previews' system font, progress dialogs, the agent link and the
    // item cache, and the end's teardown of each shared class.
    static void installSharedServices();
    // The delegate's services on Qt: the SDK, dialogs, process, printing,
    // windows, drop target, the main window's assembly and the plug-in
    // installer.
    static AppDelegate::SServices services();
    // The program's end after its event loop: the delegate's last call,
    // the main window closed, the shared handles dropped.
    static void end(std::shared_ptr<AppDelegate>& delegate);

    // A SIGTERM quits as the Quit command does (after the application
    // exists); false when it cannot be caught.
    static bool quitOnTerminationSignal();
    // Before the application: the process makes no thread of the lowest
    // priority, whose turn its end would wait for (ShellEndLimit.cpp).
    static void keepTheEndPrompt();
    // With the program's event loop: the watch that ends the process a few
    // seconds after the first end request, whatever the end still waits
    // for (ShellEndLimit.cpp).
    static void watchTheEnd();
    // The first end request (a quit, SIGTERM, the event loop's end) sets
    // the status and starts the limit; async-signal-safe.
    static void limitTheEnd(int status);
    // Whether the first end request has come: the program ends for sure.
    static bool endAsked();
    // From now on an exit() before endRan (a library's, as Qt's when the
    // display goes) ends the process at once with status 1, after the log,
    // without the exit handlers and static destructors registered so far.
    static void endExitsFromWithinAtOnce();
    // The program's own end has run: its exit goes the usual way.
    static void endRan();

    // The application's one printer, whose settings every print path uses
    // and the user defaults keep.
    static QPrinter& sharedPrinter();

private:
    explicit ShellApplication(std::shared_ptr<AppDelegate> delegate);
    bool listen();
    // No later start hands its paths to this instance; at the quit.
    void stopListening();
    // A start's message read (whole, or what came before it left): answered
    // and its paths opened.
    void takeHandOver(QLocalSocket* socket, const QByteArray& message, bool whole);
    // The paths opened, or the reopen event when there are none.
    void openHandedOver(const std::vector<std::string>& paths);

    std::shared_ptr<AppDelegate> mDelegate;
    HandOverListener* mListener = nullptr;
    // The shared socket's name and the file made there: the quit removes
    // the file only while it is still this program's.
    std::string mSocketPath;
    GFileIdentity mSocketFile;
};
