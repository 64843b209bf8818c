#pragma once

// Why a start failed, in words the user can act on: the folder or file of
// the user's that stops it (a file where a folder belongs, a link, another
// user's, no access), named with what to do about it. Asked after the start
// has failed, so a start that works pays nothing for it.

#include <string>
#include <vector>

#include "GOrchidraConfig.h"
#include "GTypes.h"

class GStartRefusal
{
public:
    struct SReason
    {
        // One sentence, naming the program, the path and what to do.
        std::string sentence;
        // True when a folder or file of the user's is at fault: starting
        // again before the user changes it fails the same way.
        bool userMustAct = false;
    };

    // A file of the program's own that this layer does not know of (the
    // agent's fontconfig file): "the fontconfig file" and its path.
    struct SOwnFile
    {
        std::string role;
        std::string path;
        // A folder of the user's data (the active links): only the user may
        // own it and write in it.
        bool folder = false;
        // A file read whole, refused past this many bytes (0: no cap).
        TUInt64 maxBytes = 0;
        // A file the program cannot do without: missing, it stops the start.
        bool mustExist = false;
    };

    // 0 when every folder that keeps the user's data, settings, logs, active
    // links or vault (the home's, and the folders of ownFiles), and every
    // folder above them from the home (or the XDG base folder they are in)
    // down, is the user's own and closed to other users' writes (neither
    // others' write bit nor that of a group holding another user, nor an
    // entry of its access list that lets another user or such a group
    // write under the mask: OthersMayWrite); else the
    // first that is not is logged and GFileSystem::kInvalidPath returned,
    // which Explain then names. A start asks it before it writes there:
    // another user could plant, move or remove what such a folder holds.
    static TUInt32 CheckGuardedFolders(const std::vector<SOwnFile>& ownFiles = {});
    // How users other than this one may write in path by what the system
    // grants: others' mode bit, the owning group's when it holds another
    // user, or an access-list entry for another user or such a group
    // that the mask lets write. The end of a sentence (" can be written by
    // other users (mode 0777)"), or "" when nobody else may. Read-only
    // entries, and entries the mask takes write from, let nobody write.
    static std::string OthersMayWrite(const std::string& path);
    // Whether path lies, by its words, in the home or in an XDG base folder
    // of the user's: for a file of ownFiles there, the check above walks
    // every folder from that top down, not only the file's own folder.
    static bool IsInOwnTree(const std::string& path);

    // Whether the log folder and every folder above it pass the check
    // above: a refused start writes no log where another user could read
    // or redirect it.
    static bool IsLogFolderClosedToOthers();
    // The reason for a start of the program that failed with err. With
    // agentLock, the agent's instance lock and pid file in the runtime
    // folder are looked at too; ownFiles after the home's own places.
    static SReason Explain(const std::string& program, TUInt32 err, bool agentLock,
                           const std::vector<SOwnFile>& ownFiles = {});
    // Why a write into a place of the user's failed, as a start's sentence
    // says it: "the vault folder /x is on a full disk (0 KB free); free some
    // space on it", or "" when nothing is found wrong there (the write's own
    // error is then all there is to say). role names the place.
    static std::string ExplainWriteFailure(const std::string& role, const std::string& path, bool folder);
    // The first disk of the home's places a start writes to that is full,
    // said the same way, or "": for a start that comes up all the same.
    static std::string ExplainFullDisk();
    // The same for a start of the product's own program in mode (its user
    // interface), named by the product's name in that mode: a start refused
    // at the runtime folder has not set the mode yet.
    static SReason ExplainForProduct(GOrchidraConfig::EProductMode mode, TUInt32 err);
    // In words, a connection that the agent ended before it took the
    // request (GIPCSender::kReceiverDisconnected or kSendDataFailed on a
    // connection just made), or a request that found its receiver gone
    // (kReceiverNotAvailable, kConnectFailed): that it is not running once
    // it has ended, that it is stopping while it runs without its receiver,
    // else that it had its most connections (an ended connection) or was
    // not reached; "" for any other code.
    static std::string DescribeEndedConnection(TUInt32 err);
    // In words, an agent whose process runs but that did not answer
    // (GIPCClient::kServiceUnavailable while its pid file names a live
    // agent): its pid and its log; "" for any other code or no such agent.
    static std::string DescribeUnansweredAgent(TUInt32 err);
};
