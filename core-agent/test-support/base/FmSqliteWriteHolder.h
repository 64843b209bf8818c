#pragma once

// A database's write lock held by another process, sqlite3 itself, as an
// agent stopped inside one of its writes holds it: from Hold until Release
// (or the end of the holder). In its commit the writer holds the file's
// exclusive lock, which shuts readers out as well.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <utility>

#include "FmTestWait.h"

extern char** environ;

class FmSqliteWriteHolder
{
public:
    enum class EHeld
    {
        kWriteUnderWay,
        kInItsCommit
    };
    // Every way, named for a test's trace.
    struct SWay
    {
        const char* name;
        EHeld held;
    };
    static constexpr SWay kEveryWay[] = {{"a write under way", EHeld::kWriteUnderWay},
                                         {"a write in its commit", EHeld::kInItsCommit}};

    explicit FmSqliteWriteHolder(std::string database, EHeld held = EHeld::kWriteUnderWay)
        : mDatabase(std::move(database)), mMarker(mDatabase + ".held"),
          mBegin(held == EHeld::kInItsCommit ? "BEGIN EXCLUSIVE;\n" : "BEGIN IMMEDIATE;\n")
    {
    }
    ~FmSqliteWriteHolder() { Release(); }
    FmSqliteWriteHolder(const FmSqliteWriteHolder&) = delete;
    FmSqliteWriteHolder& operator=(const FmSqliteWriteHolder&) = delete;

    // Starts sqlite3 and returns once it holds the write lock (false when
    // sqlite3 could not start or did not get the lock within 30 s).
    bool Hold()
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        char* argv[] = {const_cast<char*>("sqlite3"), const_cast<char*>("-bail"), mDatabase.data(), nullptr};
        const int spawned = posix_spawnp(&mChild, "sqlite3", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[0]);
        mInput = fds[1];
        if (spawned != 0)
        {
            Release();
            return false;
        }
        // The marker is written only once the BEGIN holds the lock; a writer
        // of the moment is waited for.
        const std::string& marker = mMarker;
        ::unlink(marker.c_str());
        // Quoted: a dot command's arguments end at white space otherwise.
        std::string quoted = "\"";
        for (const char c : marker)
            quoted += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
        quoted += "\"";
        Say(".timeout 20000\n" + mBegin + ".once " + quoted + "\nSELECT 'held';\n");
        return EventuallyTrue(
            [&]
            {
                std::ifstream in(marker);
                std::string word;
                return static_cast<bool>(in >> word) && word == "held";
            },
            30000);
    }

    void Release()
    {
        if (mInput < 0)
            return;
        Say("ROLLBACK;\n.quit\n");
        ::close(mInput);
        mInput = -1;
        int status = 0;
        if (mChild > 0)
            ::waitpid(mChild, &status, 0);
        mChild = 0;
        ::unlink(mMarker.c_str());
    }

private:
    void Say(const std::string& text) { (void)!::write(mInput, text.data(), text.size()); }

    std::string mDatabase;
    // Written by sqlite3 once it holds the lock; removed with the holder.
    const std::string mMarker;
    const std::string mBegin;
    pid_t mChild = 0;
    int mInput = -1;
};
