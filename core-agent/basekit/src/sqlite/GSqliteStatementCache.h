#pragma once

// The prepared statements of one connection, kept by their SQL text so that
// a text run again is parsed once. A statement taken from the cache is the
// caller's until it is handed back; handing back always resets it and clears
// its bindings, so a kept statement holds no read lock and no pointer to a
// caller's values. The least recently used statement is finalized when more
// than the capacity would be kept. Belongs to its connection's thread.

#include <sqlite3.h>

#include <list>
#include <string>
#include <string_view>
#include <unordered_map>

class GSqliteStatementCache
{
public:
    // Enough for the statements a subsystem runs in its loops: the font
    // intake's writer, the largest, runs about 60 texts per face (its
    // savepoints named by depth among them), and a connection's other work
    // between its faces must not push those out. Each costs a few KiB.
    static constexpr size_t kDefaultCapacity = 128;
    // A statement whose program takes more than this is not kept: its text
    // carries its values (a list of thousands of font ids), so the same text
    // rarely comes again, and its program can weigh megabytes.
    static constexpr int kMaxKeptStatementBytes = 256 * 1024;

    explicit GSqliteStatementCache(size_t nCapacity = kDefaultCapacity);
    // Finalizes every kept statement.
    ~GSqliteStatementCache();
    GSqliteStatementCache(const GSqliteStatementCache&) = delete;
    GSqliteStatementCache& operator=(const GSqliteStatementCache&) = delete;

    // The kept statement for exactly this text, now in use; null when there
    // is none or it is in use already (a nested run prepares its own).
    sqlite3_stmt* Acquire(const std::string& sql);
    // Hands back a statement of this text (from Acquire, or freshly
    // prepared); it is kept when bKeep, no other statement is kept for the
    // text and it takes at most kMaxKeptStatementBytes, else finalized.
    void Release(const std::string& sql, sqlite3_stmt* stmt, bool bKeep);
    // Finalizes the kept statements that are not in use (after a schema
    // change, and before the connection closes).
    void Clear();

    size_t GetSize() const { return mEntries.size(); }

private:
    struct SEntry
    {
        std::string sql;
        sqlite3_stmt* stmt;
        bool bInUse;
    };
    typedef std::list<SEntry> TEntries;

    void Evict();

    const size_t mCapacity;
    // Most recently used first; the index points into the list's stable nodes.
    TEntries mEntries;
    std::unordered_map<std::string_view, TEntries::iterator> mIndex;
};
