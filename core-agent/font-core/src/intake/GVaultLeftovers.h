#pragma once

// GVaultLeftovers: font files in the vault that no row of the library names,
// which an add leaves when the agent is killed between placing its copies
// and committing their rows. After the agent's start a task of its own
// finds them and adds them into the vault as an add would have: a file
// whose face the library already holds under another file goes, any other
// is adopted (its faces join the personal library), a file the add would
// refuse goes as that add's copy would.
//
// Only what an add could have left is taken: regular files (never a link,
// a FIFO or a device, looked at with lstat and opened without following a
// link or waiting), owned by the user, in folders of the user's own, older
// than this process. Anything else in the vault is neither read nor
// touched. An empty file without a resource fork is refused without the
// add's analysis. A file the add refused, or whose faces it stored (under
// that file or another), goes once the add has written its batch; one
// that cannot be removed is remembered by its identity (device, inode,
// size, change time) in a small file of the data folder, so that the next
// start reads it no more. A file the add could not judge (its run failed,
// or the agent's own step failed on it) stays for the next sweep.
//
// Safe against adds running at the same time: only files older than this
// process are taken (an add of this process may be about to list its own
// copies), a leftover is owned by the first add that meets it (Claim), and
// a vault file that an add in progress names (NoteNamed) is never
// removed; the check and the removal are one step under the names' lock.
// Nothing the library lists is touched. The walk is bounded by
// kMaxVaultFiles, looks each file up once by its unique stored path as it
// meets it and keeps only the leftovers; it runs on its task thread, never
// in the start-up sequence itself. Any thread may call the
// other operations. Log lines go to "FontAdderHandler".

#include <sys/types.h>

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "GOrchidraFileVault.h"
#include "GTypes.h"

class GVaultLeftovers
{
public:
    // A walk stops after that many files: a vault of a few hundred
    // thousand fonts is far within it, and its look-ups stay in minutes.
    static constexpr size_t kMaxVaultFiles = 2000000;
    // Files remembered as refused but not removable: beyond that many, the
    // rest are judged again at the next start (their removal failed
    // because of something the user must mend anyway).
    static constexpr size_t kMaxRemembered = 100000;

    // A vault file as the sweep met it: a file found at its path later is
    // the same one only with the same device and inode.
    struct SVaultFile
    {
        std::string path;
        dev_t device = 0;
        ino_t inode = 0;
    };

    static GVaultLeftovers& GetShared();

    // Schedules the sweep as a task of its own, to run at once.
    static TUInt32 ScheduleSweep();
    // Finds the leftovers of the vault and adds them; 0 also when there are
    // none, and for a library a server keeps. On the calling task's thread.
    TUInt32 Sweep();
    // Sweep, once per process: the start's task and the first add both ask,
    // and whichever comes second waits for the first's sweep to end.
    TUInt32 SweepOnce();
    // The files of the vault older than this process that no row names and
    // that the sweep may take (see above): those for the add in leftovers,
    // those refused at once in refused.
    TUInt32 FindLeftovers(GOrchidraFileVault& vault, std::vector<SVaultFile>& leftovers,
                          std::vector<SVaultFile>& refused);

    // True, once, when the vault file is a leftover found by a sweep: the
    // caller's add then owns it as its own copy.
    bool Claim(const std::string& path);
    // An add in progress names the vault file (as the place of a face's
    // file) until it forgets it again; counted per naming.
    void NoteNamed(const std::string& path);
    void ForgetNamed(const std::string& path);
    // Whether an add other than the caller's (whose own naming is counted)
    // names the file.
    bool IsNamedByAnotherAdd(const std::string& path);
    // The file an add took its faces from needs nothing more of the vault
    // (GShapeforgeResults::IsSettled), its batch committed: noted only for
    // the leftovers of the sweep in progress.
    void NoteSettled(const std::string& path);
    // Whether a row of the library names the vault file; true when that
    // cannot be told, so that nothing is removed on a guess.
    static bool IsListed(GOrchidraFileVault& vault, const std::string& path);

private:
    GVaultLeftovers() = default;

    // Removes each file that is still the one met, that no add names and no
    // row lists; the identities of those that stay are added to kept.
    void RemoveRefused(GOrchidraFileVault& vault, const std::vector<SVaultFile>& files, std::set<std::string>& kept);

    std::mutex mSweepLock;
    bool mbSwept = false;  // under mSweepLock
    // The identities remembered at the start of the sweep, and those of
    // them its walk met again (to be kept); under mSweepLock.
    std::set<std::string> mRemembered;
    std::set<std::string> mRememberedMet;
    std::mutex mLock;
    std::set<std::string> mFound;          // under mLock
    std::set<std::string> mSweeping;       // under mLock
    std::set<std::string> mSettled;        // under mLock
    std::map<std::string, size_t> mNamed;  // under mLock
};
