/*
 * Runs archiving and restoring of the vault through a single archiver held in mVaultArchiver. Both
 * directions pass through RunVaultArchiver, which claims that slot, starts the work and decides
 * whether the slot is emptied again. An asynchronous run leaves its archiver there, so that
 * CancelVaultArchiver can reach it, until DestroyVaultArchiver is called. The slot must be empty
 * before another run can start.
 */
#include "GOrchidraDataFacade.h"

#include <thread>

#include <boost/make_shared.hpp>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFileSystemSpec.h"
#include "GOrchidraDataFacadeInternal.h"
#include "GThread.h"
#include "GVaultArchiver.h"

using namespace DataFacadeInternal;

namespace
{
// The name the archiver gives its worker thread.
const char* const kArchiverThreadName = "Vault Archiver";
}  // namespace

boost::shared_ptr<GVaultArchiver> GOrchidraDataFacade::CreateVaultArchiverObject(const GFileSystemSpec& spec)
{
    return boost::make_shared<GVaultArchiver>(spec);
}

// Refuses with kAlreadyInitialized while the slot is taken, leaving the caller's pointer
// untouched. On success the caller and the slot share one archiver.
TUInt32 GOrchidraDataFacade::InitVaultArchiver(const GFileSystemSpec& spec, boost::shared_ptr<GVaultArchiver>& archiver)
{
    CHK_COND(GLogger::kLoggingLevel_Error, kDataFacadeLogId, mVaultArchiver != nullptr, CoreErrorCodes::kAlreadyInitialized);
    archiver = CreateVaultArchiverObject(spec);
    mVaultArchiver = archiver;
    return CoreErrorCodes::kSuccess;
}

boost::shared_ptr<GVaultArchiver> GOrchidraDataFacade::GetVaultArchiver()
{
    return mVaultArchiver;
}

void GOrchidraDataFacade::CancelVaultArchiver()
{
    // The local copy holds a reference during the call, so emptying the slot meanwhile does not
    // destroy the archiver inside CancelArchive.
    const boost::shared_ptr<GVaultArchiver> archiver = mVaultArchiver;
    CHK_NULL_LOG(GLogger::kLoggingLevel_Warning, kDataFacadeLogId, archiver.get(), CoreErrorCodes::kNullPointer);
    if (archiver)
        archiver->CancelArchive();
}

void GOrchidraDataFacade::DestroyVaultArchiver()
{
    CHK_NULL_LOG(GLogger::kLoggingLevel_Warning, kDataFacadeLogId, mVaultArchiver.get(),
                 CoreErrorCodes::kNullPointer);
    boost::shared_ptr<GVaultArchiver> archiver;
    // The swap empties the slot before the archiver is let go. In the ordinary case the local
    // reference is dropped on return, on the calling thread.
    archiver.swap(mVaultArchiver);
    // Destroying the archiver waits for its worker thread; asked from that
    // thread (its completion report) the wait would never end, so the last
    // reference is dropped on a thread of its own.
    if (archiver && archiver.use_count() == 1 && GThread::GetCurrentThreadName() == kArchiverThreadName)
        std::thread([last = std::move(archiver)]() mutable { last.reset(); }).detach();
}

TUInt32 GOrchidraDataFacade::RunVaultArchiver(const GFileSystemSpec& spec, bool restore, bool skipCoreRelaunch,
                                              const TProxyPtr& taskProxy)
{
    boost::shared_ptr<GVaultArchiver> archiver;
    TUInt32 err = InitVaultArchiver(spec, archiver);
    // A running archiver already in the slot stays as it is.
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, err);

    archiver->SetTaskProxy(taskProxy);
    // The proxy decides the mode: without one nobody could be told of the end, so the call itself
    // does the waiting.
    archiver->SetSynchronous(!taskProxy);
    err = restore ? archiver->UnArchiveVault() : archiver->ArchiveVault(skipCoreRelaunch);
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kDataFacadeLogId, err);
    // A synchronous run is over and a failed start has nothing to cancel;
    // a started asynchronous run keeps its archiver in the slot.
    archiver.reset();
    // The slot is checked again because it may have been emptied during the run. The local
    // reference had to go first: DestroyVaultArchiver looks for a use count of 1, which a second
    // holder here would hide.
    if ((!taskProxy || err != CoreErrorCodes::kSuccess) && mVaultArchiver)
        DestroyVaultArchiver();
    return err;
}

TUInt32 GOrchidraDataFacade::ArchiveVault(const GFileSystemSpec& dstSpec, bool skipCoreRelaunch,
                                          const TProxyPtr& taskProxy)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, RunVaultArchiver(dstSpec, false, skipCoreRelaunch, taskProxy));
    return CoreErrorCodes::kSuccess;
}

// The false for skipCoreRelaunch has no effect, as the restoring branch does not read it.
TUInt32 GOrchidraDataFacade::UnArchiveVault(const GFileSystemSpec& archiveSpec, const TProxyPtr& taskProxy)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, RunVaultArchiver(archiveSpec, true, false, taskProxy));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataFacade::ArchiveHasInPlaceFonts(const GFileSystemSpec& archiveSpec, bool& hasInPlaceFonts)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            GVaultArchiver::ArchiveHasInPlaceFonts(archiveSpec, hasInPlaceFonts));
    return CoreErrorCodes::kSuccess;
}

// Uses a temporary archiver with an empty path just to start the agent; it never enters the slot,
// so a run in progress does not block this call. The wait comes before the start.
TUInt32 GOrchidraDataFacade::StartAgentAfterVaultChange()
{
    const boost::shared_ptr<GVaultArchiver> archiver = CreateVaultArchiverObject(GFileSystemSpec());
    CHK_NULL(GLogger::kLoggingLevel_Error, kDataFacadeLogId, archiver.get(), CoreErrorCodes::kNullPointer);
    GVaultArchiver::AwaitAbandonedAgentQuestion();
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, archiver->StartCore());
    return CoreErrorCodes::kSuccess;
}
