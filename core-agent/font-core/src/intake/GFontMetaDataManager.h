#pragma once

// GFontMetaDataManager: the pipeline between the font files an add has
// found and the font database. N analysis threads ("facesep", N from
// "font-adder.face-separator-threads", at least 1) each send one file after
// the other to a Shapeforge process of their own and queue the results; one
// writer thread ("adder") takes the queued results in batches of at most
// "font-adder.fonts-per-transaction" and hands each to the font adder's
// BulkAdd. The threads and helpers are started once, when the manager is
// built, and serve every later run of the same adder.
//
// A run (ProcessFonts) blocks its caller until every file is accounted for:
// written by the writer, or dropped by an analysis thread when the helper
// failed on it (the file is then reported "corrupt"), and the analysis
// threads' work folders are gone. A failure that stops the pipeline (a
// helper that cannot start, a batch the writer cannot write, a thread that
// ends) ends the run with its cause, the first one, never the stop it
// causes (a server failure stops the font adder's task as well, yet the
// run answers with the failure); a stop request of the calling task that
// came first ends it with kStopped (looked at every 10 ms; the run's end
// itself wakes the caller at once). A stopped manager does no further
// work; the adder drops it.
//
// Locks: the fonts lock guards the run's files and the next position, the
// results lock the queue, the track lock the done count; none is held
// while another is taken, but for the track lock taken under the
// run-progress lock by a run that looks whether it ended. The run's first
// cause needs none: it is kept before the stop flag is set, so that a
// thread that sees the stop finds it. Log lines go to "FontAdderHandler".

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "GAddFontLocation.h"
#include "GCondition.h"
#include "GKVMessageHandler_FontAdder.h"
#include "GMutex.h"
#include "GThread.h"
#include "GTypes.h"

class GFontMetaDataManager
{
public:
    typedef GKVMessageHandler_FontAdder::TFontPaths TFontPaths;
    typedef GKVMessageHandler_FontAdder::TResultsPtr TResultsPtr;

    GFontMetaDataManager(GKVMessageHandler_FontAdder& fontAdder, EAddFontLocation addLocation, bool corruptionCheck,
                         bool repair, bool addCorruptOnly);
    virtual ~GFontMetaDataManager();

    void SetConditions(EAddFontLocation addLocation, bool corruptionCheck, bool repair, bool addCorruptOnly);
    // 0, kStopped, kError (results of an earlier run still queued), or the
    // error that ended the run.
    TUInt32 ProcessFonts(const TFontPaths& fonts);

    TUInt32 WaitForWork(GThread* thread);
    TUInt32 GetFontToProcess(std::string& path, std::string& identifier);
    bool TrackResultAndFlagIfDone(TUInt32 count);
    TUInt32 AddResults(const TResultsPtr& results);
    size_t GetCountOfFontsReadyToAdd() const { return mResultCount.load(); }
    TUInt32 GetFontsToAddToDB(std::vector<TResultsPtr>& batch);

    // Also wakes a run waiting in ProcessFonts.
    void Stop();
    bool RequestedStop() const { return mStop.load(); }
    // Stops the pipeline and keeps code as the outcome of the current run,
    // unless a cause was kept before; a failure met while the calling task
    // is being stopped counts as that stop (kStopped).
    void StopWithError(TUInt32 code);
    GKVMessageHandler_FontAdder& GetFontAdder() { return mFontAdder; }
    EAddFontLocation GetAddLocation() const { return mAddLocation; }
    bool GetCorruptionCheck() const { return mCorruptionCheck; }
    bool GetRepair() const { return mRepair; }
    bool AddCorruptOnly() const { return mAddCorruptOnly; }
    TUInt32 ProgressSize();
    // The thread count the configuration asks for, at least 1.
    static TUInt32 GetAnalysisThreadCount();

private:
    GFontMetaDataManager(const GFontMetaDataManager&) = delete;
    GFontMetaDataManager& operator=(const GFontMetaDataManager&) = delete;

    static unsigned int AnalysisThreadEntry(GThread* thread);
    static unsigned int WriterThreadEntry(GThread* thread);
    TUInt32 RunAnalysisThread(GThread* thread);
    TUInt32 RunWriterThread(GThread* thread);
    // Asks the helper about one file in workFolder and hands the answer to
    // handOff, which takes it in while the thread goes on to its next file
    // (in the other of its two work folders); the code of the answer taken
    // in before, or of this file's failure.
    TUInt32 AnalyseOneFile(class GShapeforgeConnector& connector, GOrchidraFileVault& vault, const std::string& path,
                           const std::string& identifier, std::string& workFolder, class GResultsHandOff& handOff);
    // One file's answer into its results, their vault files and the queue.
    TUInt32 TakeInResults(const GKVTree& reply, GOrchidraFileVault& vault, const std::string& path,
                          const std::string& identifier, const std::string& tempFolder, std::string& workFolder);
    // An analysis thread's work folder, kept while it is left empty: making
    // and removing one per file cost more than a small font's analysis when
    // many threads did it side by side in the same "temp" folder. Made when
    // there is none; released (removed) when the thread runs out of files,
    // before a run can end, or handed to the writer with a file left in it.
    TUInt32 TakeWorkFolder(GOrchidraFileVault& vault, std::string& workFolder);
    void ReleaseWorkFolder(std::string& workFolder, bool remove);
    // The writer's pause of the given setting: its time, or until a full
    // batch is queued or the pipeline stops.
    void PauseForBatch(const char* settingKey);
    // Counts one file of the run queued or dropped; true for the last.
    bool FileAccountedFor();
    // Wakes ProcessFonts to look whether its run has ended.
    void NotifyRunProgress();
    static TUInt32 BatchSize();

    GKVMessageHandler_FontAdder& mFontAdder;
    std::vector<std::shared_ptr<GThread>> mv_Threads;
    std::vector<std::shared_ptr<GCondition>> mv_ThreadsWorkCondition;
    TUInt32 mDoneCount;
    // The first cause of the pipeline's stop: a failure, or kStopped for a
    // stop of the calling task; never cleared, as a stopped manager takes
    // no further run.
    std::atomic<TUInt32> mRunError;
    std::vector<TResultsPtr> m_Results;
    std::atomic<size_t> mResultCount;
    // Wakes analysis threads held back by a full queue as soon as the writer
    // takes a batch, rather than at the end of their pause.
    std::mutex mQueueRoomLock;
    std::condition_variable mQueueRoom;
    // Wakes the writer in its pauses as soon as a full batch is queued: with
    // many analysis threads it would otherwise idle while results pile up.
    std::mutex mBatchReadyLock;
    std::condition_variable mBatchReady;
    // Wakes ProcessFonts as soon as the run's last file is written or its
    // last work folder is gone, or the pipeline stops.
    std::mutex mRunProgressLock;
    std::condition_variable mRunProgress;
    // Files of the run not yet queued or dropped: once none is left, what
    // is queued is the run's last batch and the writer waits no longer.
    std::atomic<long long> mFilesToAnalyse;
    TFontPaths mFonts;
    TFontPaths::const_iterator mNextFont;
    GMutex mFontsLock;
    GMutex mResultsLock;
    GMutex mTrackLock;
    std::atomic<bool> mStop;
    std::atomic<TUInt32> mLiveAnalysisThreads;
    // Work folders analysis threads hold; a run ends once they are gone.
    std::atomic<TUInt32> mKeptWorkFolders;
    EAddFontLocation mAddLocation;
    bool mCorruptionCheck;
    bool mRepair;
    bool mAddCorruptOnly;
};
