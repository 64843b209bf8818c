/*
 * Sorts error codes into refused writes and disk failures, and words them for the client.
 * DescribeInReply takes the code out of a failed reply and sets the sentence from Describe as its
 * fault text. Describe prefers what an examination of the vault folder and the database shows now,
 * and falls back on the code.
 */
#include "GVaultWriteFailure.h"

#include "GAgentConstants.h"
#include "GErrorCodeRegistry.h"
#include "GFileSystem.h"
#include "GKVReplyMessage.h"
#include "GOrchidraConfig.h"
#include "GSqliteDatabase.h"
#include "GStartRefusal.h"

// Takes codes of both the file system and SQLite, since a refused write can surface through
// either.
bool GVaultWriteFailure::IsWriteFailure(TUInt32 code)
{
    return code == GFileSystem::kDiskFull || code == GFileSystem::kDirectoryFull ||
           code == GFileSystem::kFileIsLocked || code == GFileSystem::kReadOnlyFileSystem ||
           code == GSqliteDatabase::kDatabaseFull ||
           code == GSqliteDatabase::kDatabaseReadonly;
}

bool GVaultWriteFailure::IsDiskFailure(TUInt32 code)
{
    return code == GSqliteDatabase::kDatabaseIOError || code == GFileSystem::kIOError;
}

bool GVaultWriteFailure::HasWords(TUInt32 code)
{
    return IsWriteFailure(code) || IsDiskFailure(code);
}

// The order matters: the folder is examined first, then the database file, and the first
// explanation found wins. The code picks the wording only when both come back empty.
std::string GVaultWriteFailure::Describe(TUInt32 code)
{
    if (!HasWords(code))
        return std::string();
    std::string vault;
    (void)GOrchidraConfig::GetVaultDirectory(vault);
    const std::string database = vault + "/" + GOrchidraConfig::GetDatabaseFileName();
    std::string text = GStartRefusal::ExplainWriteFailure("the vault folder", vault, true);
    if (text.empty())
        text = GStartRefusal::ExplainWriteFailure("the font database", database, false);
    if (!text.empty())
        return text;
    // The disk has room again, or failed without a sign left to see.
    if (code == GFileSystem::kIOError)
        return "the vault folder " + vault + " could not be written: its disk reported an I/O error (" +
               GetNameForErrorCode(code) + ")";
    if (code == GSqliteDatabase::kDatabaseIOError)
        return "the font database " + database + " could not be read or written: its disk reported an I/O error (" +
               GetNameForErrorCode(code) + ")";
    if (code == GFileSystem::kReadOnlyFileSystem)
        return "the vault folder " + vault + " is on a read-only file system (" + GetNameForErrorCode(code) +
               "); mount it read-write";
    // What is left here is a full disk or directory, a locked file, or a full or read-only
    // database; the code's name tells them apart.
    return "the vault folder " + vault + " cannot be written (" + GetNameForErrorCode(code) + ")";
}

void GVaultWriteFailure::DescribeInReply(GKVReplyMessage& reply)
{
    // A fault text the handler wrote is kept, and a success is never given one.
    if (!reply.IsMessageFaultEmpty() || reply.GetMessageAction() == GAgentConstants::kStrFault_successOK)
        return;
    unsigned int code = 0;
    // Nonzero means no code could be read from the reply's data, so there is nothing to describe.
    if (reply.GetMessageDataValue(GAgentConstants::kStrMsgData_TModuleErrorCode, code) != 0)
        return;
    const std::string sentence = Describe(code);
    // Describe gives an empty sentence for codes outside its two groups, and the reply then goes
    // out unchanged.
    if (!sentence.empty())
        reply.SetMessageFault(sentence);
}
