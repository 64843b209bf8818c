#pragma once

// The profiler: GProfiler times a named section of code (from its
// construction or StartTimer to StopTimer or its destruction) and records
// the elapsed milliseconds with GProfilerManager, the process-wide collector.
// WriteTimes writes one summary line per identifier (total, minimum,
// maximum, mean, number of samples; whole milliseconds) to a profile file of
// its own through a private logger, so profile lines never mix with the
// process log, and then forgets the samples.
//
// Timers run on any thread. RecordTime takes the results lock; WriteTimes
// takes the logger lock, then the results lock, always in that order. Lock
// failures return GScopedLock::kFailedToAcquireLock without a log line.

#include <map>
#include <string>

#include "GLogger.h"
#include "GMutex.h"
#include "GTypes.h"

class GProfiler
{
public:
    // Identifier "Unidentified".
    GProfiler();
    explicit GProfiler(const std::string& identifier);
    // Records the time since the start (StopTimer).
    virtual ~GProfiler();

    GProfiler(const GProfiler&) = delete;
    GProfiler& operator=(const GProfiler&) = delete;

    // Restarts the measurement.
    void StartTimer();
    // Records the time since the start; the start stays, so a later stop
    // measures from the same start again.
    TUInt32 StopTimer();

private:
    std::string mIdentifier;
    double mStartTime;
};

// The profiler's own logger: a GLogger that shares nothing with the process
// logger.
class GProfilerLogger : public GLogger
{
public:
    GProfilerLogger() {}
};

class GProfilerManager
{
public:
    typedef std::multimap<std::string, double> TResults;

    GProfilerManager();
    virtual ~GProfilerManager();

    GProfilerManager(const GProfilerManager&) = delete;
    GProfilerManager& operator=(const GProfilerManager&) = delete;

    static GProfilerManager& GetSharedInstance();

    TUInt32 RecordTime(const std::string& identifier, double milliseconds);
    // Installs a file appender for the profile file (100000 bytes, 5
    // backups; it replaces the previous one), writes the summary lines in
    // byte-wise identifier order and empties the results.
    TUInt32 WriteTimes(const std::string& profileFilePath);
    // Writes the summary line of the identifier at position and moves
    // position past its samples. Call with the results lock held.
    void LogResultsForID(const std::string& identifier, TResults::const_iterator& position);

private:
    TResults mResults;
    GMutex resultsLock;
    GMutex loggerLock;
    GProfilerLogger mLogger;
};
