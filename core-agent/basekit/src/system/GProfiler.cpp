#include "GProfiler.h"

#include <limits>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFileLogAppender.h"
#include "GFileSystemSpec.h"
#include "GScopedLock.h"
#include "GSingleton.h"
#include "GSystem.h"

namespace
{
const char* const kLogId = "Profiler";

// Size limit and number of backups of the profile file.
const TUInt64 kProfileFileMaxBytes = 100000;
const TUInt32 kProfileFileBackups = 5;
} // namespace

GProfiler::GProfiler() : mIdentifier("Unidentified"), mStartTime(GSystem::OSTimeStamp())
{
}

GProfiler::GProfiler(const std::string& identifier)
    : mIdentifier(identifier), mStartTime(GSystem::OSTimeStamp())
{
}

GProfiler::~GProfiler()
{
    StopTimer();
}

void GProfiler::StartTimer()
{
    mStartTime = GSystem::OSTimeStamp();
}

TUInt32 GProfiler::StopTimer()
{
    return GProfilerManager::GetSharedInstance().RecordTime(mIdentifier,
                                                            GSystem::OSTimeStamp() - mStartTime);
}

GProfilerManager::GProfilerManager()
{
}

GProfilerManager::~GProfilerManager()
{
}

GProfilerManager& GProfilerManager::GetSharedInstance()
{
    return GSingleton<GProfilerManager>::GetSharedInstance();
}

TUInt32 GProfilerManager::RecordTime(const std::string& identifier, double milliseconds)
{
    GScopedLock lock(resultsLock, true, nullptr);
    CHK_LOCK(GLogger::kLoggingLevel_None, kLogId, lock);
    mResults.insert(std::make_pair(identifier, milliseconds));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GProfilerManager::WriteTimes(const std::string& profileFilePath)
{
    GScopedLock loggerScope(loggerLock, true, nullptr);
    CHK_LOCK(GLogger::kLoggingLevel_None, kLogId, loggerScope);
    GScopedLock resultsScope(resultsLock, true, nullptr);
    CHK_LOCK(GLogger::kLoggingLevel_None, kLogId, resultsScope);

    mLogger.SetAppender(GLogger::GetDefaultAppenderIdentifier(),
                        new GFileLogAppender(GFileSystemSpec(profileFilePath), kProfileFileMaxBytes,
                                             kProfileFileBackups));
    TResults::const_iterator position = mResults.begin();
    while (position != mResults.end())
    {
        const std::string identifier = position->first;
        LogResultsForID(identifier, position);
    }
    mResults.clear();
    return CoreErrorCodes::kSuccess;
}

void GProfilerManager::LogResultsForID(const std::string& identifier,
                                       TResults::const_iterator& position)
{
    int count = 0;
    double total = 0.0;
    double minimum = std::numeric_limits<double>::max();
    double maximum = 0.0;
    for (; position != mResults.end() && position->first == identifier; ++position)
    {
        const double sample = position->second;
        ++count;
        total += sample;
        if (sample < minimum)
            minimum = sample;
        if (sample > maximum)
            maximum = sample;
    }
    if (count == 0)
        return;
    const double mean = total / count;
    mLogger.LogString("[Profiler] ['%s'] Total='%.0f' Minimum='%.0f' Maximum='%.0f' Mean='%.0f' "
                      "NumSamples='%d'",
                      identifier.c_str(), total, minimum, maximum, mean, count);
}
