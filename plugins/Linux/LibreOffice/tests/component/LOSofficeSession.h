#pragma once

// One soffice run for a test: a home of its own under /tmp (owned by the
// user the run is made as), the real agent started there with a library of
// the test's faces, the packed extension installed with unopkg, soffice
// headless listening on a pipe, and the Python UNO client running a script.
//
// unopkg refuses root without --shared, and CI runs as root: a root test
// makes every process of the run as "nobody" (setpriv), and the home is that
// user's. fontconfig in the run reads only the home's base fonts, the system
// fonts of the test's choice, and the agent's activation fragment, so a face
// of the library is unknown to soffice until the adapter activates it.

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

#include "FmAgentAtQuit.h"

class LOSofficeSession
{
public:
    LOSofficeSession();
    ~LOSofficeSession();
    LOSofficeSession(const LOSofficeSession&) = delete;
    LOSofficeSession& operator=(const LOSofficeSession&) = delete;

    // Why soffice tests cannot run here, or empty.
    static std::string MissingPrerequisite();
    // For a benchmark's start: false, having printed why, when soffice
    // cannot run here.
    static bool CanRunOrSaysWhy();

    const std::string& Home() const { return mHome; }
    // The name of the pipe soffice listens on.
    const std::string& Pipe() const { return mPipe; }
    // A path inside the home's document folder.
    std::string Document(const std::string& name) const { return mDocuments + "/" + name; }
    // Writes bytes as the document of name, owned by the session's user;
    // its path, or empty when it could not be written.
    std::string WriteDocument(const std::string& name, const std::string& bytes);
    // Writes that document with lo74_fixtures.py (the arguments after its
    // path), owned by the session's user; its path, or empty when it failed.
    std::string WriteFixture(const std::string& name, const std::vector<std::string>& arguments);

    // Writes the plug-ins' preferences: the common defaults, the library
    // made by StartAgentWithLibrary as the current one, and the changes given.
    void WritePreferences(const std::map<std::string, int>& changes = {});
    // Starts the agent and waits until it answers; again after KillAgent.
    bool StartAgent();
    // Starts the agent and makes a library of copies of those system faces.
    bool StartAgentWithLibrary(const std::vector<std::string>& faceFiles);
    int LibraryID() const { return mLibraryID; }
    // Adds a copy of a system face to that library.
    bool AddFaceToLibrary(const std::string& faceFile);
    // Kills the session's agent at once (SIGKILL) and reaps it.
    void KillAgent();
    // Takes the agent the plug-in relaunched, by its pid file, as the
    // session's agent; false when none runs.
    bool AdoptRelaunchedAgent();
    // The hold of soffice's openings just before they ask the agent to
    // activate.
    SFmOpeningHold OpeningHold() const { return {OpenHoldFile()}; }
    // Sends the session's agent a signal (SIGSTOP, SIGCONT); false without one.
    // A stop returns once every thread of the agent has stopped, between its writes.
    bool SignalAgent(int signal);
    // Whether the agent answers fontctl's handshake within timeoutMs: one
    // just resumed serves again.
    bool AgentAnswers(int timeoutMs = 10000);
    bool InstallExtension();
    // soffice's command in the session's profile, headless, the words after
    // its own: with --accept, the soffice StartSoffice runs; with
    // --convert-to, a whole soffice process, for a benchmark's start.
    std::vector<std::string> SofficeCommand(const std::vector<std::string>& words) const;
    bool StartSoffice();
    // Later soffice runs draw on the X server of display with X's own VCL
    // back end, as a user's desktop runs them, in place of the headless one.
    void UseDisplay(const std::string& display) { mDisplay = display; }
    // soffice with its windows on that display, listening on the pipe as
    // StartSoffice's, opening files as the user's open from the command
    // line does.
    bool StartSofficeWithWindows(const std::vector<std::string>& files);
    // Runs the client on script (one command a line); its answers, one a line,
    // and an error line when it ends otherwise than with 0.
    std::vector<std::string> RunClient(const std::string& script, int timeoutSeconds = 150);
    // Kills soffice and its processes at once (SIGKILL), as a crash ends
    // them, and reaps it.
    void KillSoffice();
    // What soffice wrote to its standard output and error so far.
    std::string SofficeOutput() const;
    // The plug-ins' real dialog program (Qt) in place of the scripted one,
    // as a user's install has it.
    void UseRealDialogProgram();
    // Waits for soffice to end after "terminate"; kills it after the timeout.
    bool WaitForSofficeToEnd(int timeoutSeconds = 20);
    // Asks soffice to end ("terminate") and waits for it as above.
    bool Terminate(int timeoutSeconds = 20);
    // A program's output, run as the session's user in its environment.
    std::string RunTool(const std::vector<std::string>& argv, int* status = nullptr);
    // The process that runs soffice's office (soffice.bin, below the
    // launcher scripts), or -1 while none runs.
    pid_t OfficeProcess() const;
    // The PostScript names of the faces fontconfig gives the run (fc-list).
    std::vector<std::string> ActiveFaces();

private:
    pid_t Spawn(const std::vector<std::string>& argv, const std::string& output);
    // soffice's command in the session's profile, with the words given.
    std::vector<std::string> ProfileCommand(const std::vector<std::string>& words) const;
    std::vector<std::string> Environment() const;
    std::string OpenHoldFile() const;

    std::string mRoot;
    std::string mHome;
    std::string mDocuments;
    std::string mAgentFolder;
    std::string mPipe;
    uid_t mUid = 0;
    gid_t mGid = 0;
    bool mSwitchUser = false;
    pid_t mAgent = -1;
    int mLibraryID = 0;
    pid_t mSoffice = -1;
    std::string mDisplay;
};
