#pragma once

// GVaultLeftovers: font files in the vault that no row of the library names,
// which an add leaves when the agent is killed between placing its copies
// and committing their rows. After the agent's start a task of its own
// finds them and adds them into the vault as an add would have: a file
// whose face the library already holds under another file goes, any other
// is adopted (its faces join the personal library), a file the add would
// refuse goes as that add's copy would.
//
// Safe against adds running at the same time: only files older than this
// process are taken (an add of this process may be about to list its own
// copies), a leftover is owned by the first add that meets it (Claim), and
// a vault file that another add in progress names (NoteNamed) is never
// removed. Nothing the library lists is touched. The walk is bounded by
// kMaxVaultFiles, looks each file up once by its unique stored path as it
// meets it and keeps only the leftovers; it runs on its task thread, never
// in the start-up sequence itself. Any thread may call the
// other operations. Log lines go to "FontAdderHandler".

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

    static GVaultLeftovers& GetShared();

    // Schedules the sweep as a task of its own, to run at once.
    static TUInt32 ScheduleSweep();
    // Finds the leftovers of the vault and adds them; 0 also when there are
    // none, and for a library a server keeps. On the calling task's thread.
    TUInt32 Sweep();
    // Sweep, once per process: the start's task and the first add both ask,
    // and whichever comes second waits for the first's sweep to end.
    TUInt32 SweepOnce();
    // The font files of the vault older than this process that no row names.
    TUInt32 FindLeftovers(GOrchidraFileVault& vault, std::vector<std::string>& leftovers);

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
    // Whether a row of the library names the vault file; true when that
    // cannot be told, so that nothing is removed on a guess.
    static bool IsListed(GOrchidraFileVault& vault, const std::string& path);

private:
    GVaultLeftovers() = default;

    std::mutex mSweepLock;
    bool mbSwept = false;                   // under mSweepLock
    std::mutex mLock;
    std::set<std::string> mFound;           // under mLock
    std::map<std::string, size_t> mNamed;   // under mLock
};
