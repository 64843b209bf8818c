#pragma once

// Shows a dialog through the dialog program CorvantaPluginsUI, which lies
// beside this library's own file, started without a shell, its standard
// input and output one local socket to us. The calling thread waits for the
// answer, calling the host's event pump every 20 ms.
//
// Starting the program (its toolkit, its libraries) costs far more than a
// dialog's exchange, so a runner keeps the program of its first Run for the
// next ones: the session's program, which waits for the next request after
// each answer. One that has ended, or that ended a dialog without an answer,
// is replaced by a new one at the next Run. A Run inside another Run (a box
// the host's pump asks for) and the non-waiting starts get a program of
// their own. The session's program ends with the runner (the library's
// runner: when the host ends): its input closes, which it takes as the end.
// The plug-in core compiles this layer in and runs the program beside the
// dialog library it found through a runner of its own.

#include <sys/types.h>

#include <mutex>
#include <string>
#include <vector>

#include "CoreFoundationLite.h"

namespace CPF
{
typedef void (*TEventPump)(void* context);

class CPFDialogRunner
{
public:
    // A runner of the program at programPath, never of a path read from a
    // file another user may write.
    explicit CPFDialogRunner(std::string programPath);
    // Ends the progress window and the session's program, waiting for both.
    ~CPFDialogRunner();
    CPFDialogRunner(const CPFDialogRunner&) = delete;
    CPFDialogRunner& operator=(const CPFDialogRunner&) = delete;
    // The library's runner, of the program beside the library.
    static CPFDialogRunner& Shared();

    void SetEventPump(TEventPump pump, void* context);

    // The program's answer (the caller releases it), or null when the
    // program cannot be started, dies or ends without an answer (logged).
    CFDictionaryRef Run(CFDictionaryRef request);
    // Starts the program with the request and does not wait for it.
    bool Start(CFDictionaryRef request);
    // Whether a dialog of ours is open now (a Run is waiting). A box the
    // host's pump asks for while one is open runs within that Run.
    bool IsDialogOpen() const;
    // Writes a message to every open dialog, each of which takes the kinds
    // it knows; false when none is open or none took it.
    bool Send(CFDictionaryRef message);

    // The progress window lives across calls: started without waiting, fed
    // updates, and ended by closing its channel, which the program takes as
    // the end; EndKept waits for it to exit. A second start ends the first.
    bool StartKept(CFDictionaryRef request);
    bool SendKept(CFDictionaryRef message);
    void EndKept();

    // The program beside the library, and the folder both lie in.
    static std::string LibraryFolder();
    static std::string ProgramPath();

private:
    bool Spawn(const std::string& frame, pid_t& pid, int& socket);
    // Hands the frame to the session's program, started anew when there is
    // none or it has ended; false when the session is busy with an enclosing
    // Run (or no program starts).
    bool SendToSession(const std::string& frame, pid_t& pid, int& socket);
    // After the session's Run: kept for the next one when it answered, else
    // ended.
    void EndSessionRun(bool bAnswered);
    void EndSession();

    const std::string mProgramPath;
    mutable std::mutex mLock;
    TEventPump mPump = nullptr;
    void* mPumpContext = nullptr;
    std::vector<int> mOpenSockets;  // of the Runs waiting, innermost last
    int mKeptSocket = -1;
    pid_t mKeptPid = -1;
    // The session's program, and whether a Run is using it.
    int mSessionSocket = -1;
    pid_t mSessionPid = -1;
    bool mbSessionBusy = false;
};
}  // namespace CPF
