#pragma once

// GProcessInfo: questions about the running process and the other processes
// of the machine, answered from /proc. Static only, no state: any thread may
// call any operation at any time. Each returns 0 or an error code and writes
// its out value only on success unless noted; failures are logged (mostly
// under "Miscellaneous").
//
// Process names follow the executable's file name. The kernel keeps only 15
// characters of a name (comm), so a name of 15 characters or more is taken
// from the executable path (/proc/<pid>/exe, else the first argument).

#include <set>
#include <string>
#include <vector>

#include "GFileSystemSpec.h"
#include "GTypes.h"

class GProcessInfo
{
public:
    enum EProcessInfoField : TSInt32
    {
        kProcessInfoVersion = 0,     // "CFBundleShortVersionString"
        kProcessInfoDisplayName = 1  // "CFBundleDisplayName"
    };

    // The file name of the running executable.
    static TUInt32 OSGetCurrentProcessName(std::string& strName);
    // Writes "<executable's name>: <sentence>" as one line on stderr, where
    // the user of a program without a window looks.
    static void TellUserOnStderr(const std::string& sentence);
    // Always 0; "0.0.0.0" since Linux programs carry no version resource.
    static TUInt32 OSGetCurrentProcessVersionString(std::string& strVersion);
    // The running executable's resolved path (/proc/self/exe, never argv[0]);
    // once the file was replaced while it runs, the path it was started from.
    static TUInt32 OSGetCurrentProcessPath(GFileSystemSpec& fileSpec);
    // The folder of the running executable, and a file in it: programs
    // installed together (the agent's helpers, their data) find each other
    // there.
    static TUInt32 GetCurrentProcessFolder(GFileSystemSpec& folder);
    static TUInt32 GetFileBesideCurrentProcess(const std::string& fileName, GFileSystemSpec& fileSpec);
    // The executable of a process (logged under "FileSystem" on failure).
    static TUInt32 OSGetProcessFileSpec(TUInt32 processID, GFileSystemSpec& fileSpec);
    // The path a process was started from, and whether that file has since
    // been removed or replaced (a reinstall, a relink, an upgrade): the
    // process still runs the old one. kNotFound, unlogged, for no readable
    // process.
    static TUInt32 OSGetProcessExecutable(TUInt32 processID, std::string& path, bool& replaced);
    // Every process id of the machine; the set is cleared first.
    static TUInt32 OSGetAllProcessIDs(std::set<TUInt32>& sProcessIDs);
    // Appends the ids of the caller's own (same real uid), non-zombie
    // processes whose name equals processName ignoring ASCII case; the name
    // must be a bare file name. CoreErrorCodes::kNotFound when the list is
    // empty at the end (logged at Debug).
    static TUInt32 OSGetRunningProcessIDsByName(const std::string& processName,
                                                std::vector<TUInt32>& vProcessIDs);
    static TUInt32 OSGetRunningProcessIDByName(const std::string& processName,
                                               TUInt32& processID);
    // The field's value from a bundle's Contents/Info.plist; out is emptied
    // first. kNullPointer when the path holds no bundle, kNotSupported for an
    // unknown field, kNotFound when the key is missing.
    static TUInt32 OSGetStringValueFromVersionResource(const GFileSystemSpec& bundleSpec,
                                                       EProcessInfoField field,
                                                       std::string& strValue);

    // How much a search for the holder of a socket may read: a user's
    // processes are a few hundred and a client's descriptors a few hundred
    // more, so the caps are never reached but by a machine the search
    // would otherwise hold up. The time is the searching thread's CPU time:
    // a busy machine stretches the wall clock, not the work, and a search
    // cut short by the clock would turn a legitimate client away.
    struct SSocketSearchLimits
    {
        size_t maxProcesses = 4096;
        size_t maxDescriptors = 200000;
        TUInt32 maxMilliseconds = 250;
    };
    // Whether each socket (by inode) is one of the first maxDescriptors
    // open descriptors of the process (one of the caller's own uid), in one
    // read of its descriptors that ends once all are found: held[i] for
    // socketInodes[i] (all false for a process that ended or that is not
    // readable).
    static std::vector<bool> OSProcessHoldsSockets(TUInt32 processID, const std::vector<TUInt64>& socketInodes,
                                                   size_t maxDescriptors = 65536);
    // The caller's own (same effective uid) processes holding the socket of
    // that inode, up to maxHolders of them in processIDs (emptied first), in
    // the order found: the candidates first, in their order, then the others
    // from the newest id down. Several processes hold a socket after a fork.
    // The limits hold for the whole search. CoreErrorCodes::kNotFound when
    // none was found within them.
    static TUInt32 OSFindSocketHolders(TUInt64 socketInode, const std::vector<TUInt32>& candidateIDs,
                                       const SSocketSearchLimits& limits, size_t maxHolders,
                                       std::vector<TUInt32>& processIDs);
};
