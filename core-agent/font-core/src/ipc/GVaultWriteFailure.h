#pragma once

// A write into the vault or its font database that the disk or the folder
// refused, in words that name the place and why: the code alone ("kDatabase
// Full") says neither which disk nor what to do. Every reply the agent sends
// goes by here, so each request that fails so says it, whichever handler ran.
#include <string>

#include "GTypes.h"

class GKVReplyMessage;

class GVaultWriteFailure
{
public:
    // Whether code is a write the disk or the folder refused: full, read-only,
    // not the user's.
    static bool IsWriteFailure(TUInt32 code);
    // Whether code is a failure of the disk itself (an I/O error) under the
    // vault's files or its database.
    static bool IsDiskFailure(TUInt32 code);
    // Whether Describe has words for code: a refused write or a disk failure.
    static bool HasWords(TUInt32 code);
    // The sentence for such a code, or for a database that could not be read
    // or written: "the vault folder /x is on a full disk (0 KB free); free
    // some space on it", or what the code says of the place when nothing
    // there looks wrong now. "" for any other code.
    static std::string Describe(TUInt32 code);
    // A failed reply of such a code that carries no text of its own gets the
    // sentence as its fault text.
    static void DescribeInReply(GKVReplyMessage& reply);

private:
    GVaultWriteFailure() = delete;
};
