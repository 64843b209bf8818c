#include "GLogger.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <vector>

#include "GCheck.h"
#include "GDateTime.h"
#include "GKVTree.h"
#include "GMutex.h"
#include "GScopedLock.h"
#include "GSingleton.h"
#include "GStringUtils.h"
#include "GValue.h"

namespace
{
const char* const kDefaultIdentifier = "default";
const size_t kBufferStep = 256;

// Set while this thread writes a line, so that a line logged from inside an
// appender (or a file operation under it) is dropped instead of deadlocking
// on the appender lock or recursing.
thread_local bool tWritingLine = false;

// Marks the thread for one line; cleared also when an appender throws.
struct SWritingLineMark
{
    SWritingLineMark() { tWritingLine = true; }
    ~SWritingLineMark() { tWritingLine = false; }
};

bool SameWordNoCase(const std::string& text, const char* word)
{
    return GStringUtils::CompareStringsNoCase(text, word) == 0;
}

} // namespace

struct GLogger::SState
{
    GMutex appenderLock;
    std::map<std::string, GLogAppender*> appenders;
    // Formatting buffer of WriteLine, guarded by the appender lock.
    std::vector<char> buffer = std::vector<char>(kBufferStep, 0);
    GMutex levelLock;
    std::map<std::string, LoggingLevel> levels;
    // The highest level stored for any identifier, kept with levels: a
    // message above it is dropped without the lock or the lower-casing.
    std::atomic<TSInt32> highestLevel{kLoggingLevel_Warning};

    // Recomputes highestLevel; the level lock is held.
    void UpdateHighestLevel()
    {
        TSInt32 highest = kLoggingLevel_Invalid;
        for (const auto& entry : levels)
        {
            highest = std::max<TSInt32>(highest, entry.second);
        }
        highestLevel.store(highest, std::memory_order_relaxed);
    }
};

GLogger::GLogger() : mDefaultLoggingIdentifier(kDefaultIdentifier), mState(new SState())
{
    mState->levels[mDefaultLoggingIdentifier] = kLoggingLevel_Warning;
}

GLogger::~GLogger()
{
    RemoveAllAppenders();
    delete mState;
}

GLogger& GLogger::GetSharedInstance()
{
    return GSingleton<GLogger>::GetSharedInstance();
}

GLogger::LoggingLevel GLogger::StringToLevel(const std::string& text)
{
    if (SameWordNoCase(text, "None"))
        return kLoggingLevel_None;
    if (SameWordNoCase(text, "Error"))
        return kLoggingLevel_Error;
    if (SameWordNoCase(text, "Warning") || SameWordNoCase(text, "Warn"))
        return kLoggingLevel_Warning;
    if (SameWordNoCase(text, "Info"))
        return kLoggingLevel_Info;
    if (SameWordNoCase(text, "Debug"))
        return kLoggingLevel_Debug;
    return kLoggingLevel_Invalid;
}

std::string GLogger::LevelToString(LoggingLevel level)
{
    switch (level)
    {
    case kLoggingLevel_None:
        return "None";
    case kLoggingLevel_Error:
        return "Error";
    case kLoggingLevel_Warning:
        return "Warning";
    case kLoggingLevel_Info:
        return "Info";
    case kLoggingLevel_Debug:
        return "Debug";
    default:
        return std::string();
    }
}

void GLogger::LogError(const std::string& identifier, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    Logv(identifier, kLoggingLevel_Error, format, arguments);
    va_end(arguments);
}

void GLogger::LogWarning(const std::string& identifier, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    Logv(identifier, kLoggingLevel_Warning, format, arguments);
    va_end(arguments);
}

void GLogger::LogInfo(const std::string& identifier, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    Logv(identifier, kLoggingLevel_Info, format, arguments);
    va_end(arguments);
}

void GLogger::LogDebug(const std::string& identifier, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    Logv(identifier, kLoggingLevel_Debug, format, arguments);
    va_end(arguments);
}

void GLogger::Log(const std::string& identifier, LoggingLevel level, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    Logv(identifier, level, format, arguments);
    va_end(arguments);
}

void GLogger::Logv(const std::string& identifier, LoggingLevel level, const char* format,
                   va_list arguments)
{
    if (!ShouldLog(identifier, level))
    {
        return;
    }
    std::string prefix;
    prefix.reserve(identifier.size() + 16);
    prefix.append("[").append(identifier).append("]\t[").append(LevelToString(level)).append("]\t");
    WriteLine(prefix, format, arguments);
}

bool GLogger::ShouldLog(const std::string& identifier, LoggingLevel level)
{
    if (level <= kLoggingLevel_None || level > mState->highestLevel.load(std::memory_order_relaxed))
    {
        return false;
    }
    const LoggingLevel effective = GetLoggingLevelForIdentifier(identifier);
    return effective > kLoggingLevel_None && effective >= level;
}

void GLogger::LogString(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    LogvString(format, arguments);
    va_end(arguments);
}

void GLogger::LogvString(const char* format, va_list arguments)
{
    WriteLine(std::string(), format, arguments);
}

void GLogger::WriteLine(const std::string& prefix, const char* format, va_list arguments)
{
    if (tWritingLine)
    {
        return;
    }
    GScopedLock lock(mState->appenderLock, true, nullptr);
    if (!lock.IsLocked())
    {
        return;
    }
    SWritingLineMark mark;
    if (!mState->appenders.empty())
    {
        va_list copy;
        va_copy(copy, arguments);
        int length = GStringUtils::OSvsnprintf(mState->buffer.data(), mState->buffer.size(), format, copy);
        va_end(copy);
        if (length >= 0 && static_cast<size_t>(length) >= mState->buffer.size())
        {
            mState->buffer.resize((static_cast<size_t>(length) + 1 + kBufferStep) / kBufferStep * kBufferStep);
            va_copy(copy, arguments);
            length = GStringUtils::OSvsnprintf(mState->buffer.data(), mState->buffer.size(), format, copy);
            va_end(copy);
        }
        std::string line;
        line.reserve(32 + prefix.size() + (length > 0 ? static_cast<size_t>(length) : 0));
        line.append("[").append(GDateTime().GetAsISO8601String(true)).append("]\t").append(prefix);
        if (length > 0)
        {
            line.append(mState->buffer.data(), static_cast<size_t>(length));
        }
        line.append("\n");
        for (const auto& entry : mState->appenders)
        {
            entry.second->Log(line);
        }
    }
}

std::string GLogger::GetDefaultLoggingIdentifier() const
{
    return mDefaultLoggingIdentifier;
}

void GLogger::SetDefaultLoggingLevel(LoggingLevel level)
{
    SetLoggingLevelForIdentifier(mDefaultLoggingIdentifier, level);
}

GLogger::LoggingLevel GLogger::GetDefaultLoggingLevel()
{
    return GetLoggingLevelForIdentifier(mDefaultLoggingIdentifier);
}

void GLogger::SetLoggingLevelForIdentifier(const std::string& identifier, LoggingLevel level)
{
    const std::string key = GStringUtils::OSToLowerCase(identifier);
    GScopedLock lock(mState->levelLock, true, nullptr);
    if (lock.IsLocked())
    {
        mState->levels[key] = level;
        mState->UpdateHighestLevel();
    }
}

GLogger::LoggingLevel GLogger::GetLoggingLevelForIdentifier(const std::string& identifier)
{
    const std::string key = GStringUtils::OSToLowerCase(identifier);
    GScopedLock lock(mState->levelLock, true, nullptr);
    if (!lock.IsLocked())
    {
        return kLoggingLevel_Invalid;
    }
    std::map<std::string, LoggingLevel>::const_iterator found = mState->levels.find(key);
    if (found == mState->levels.end())
    {
        found = mState->levels.find(mDefaultLoggingIdentifier);
        if (found == mState->levels.end())
        {
            return kLoggingLevel_Invalid;
        }
    }
    return found->second;
}

void GLogger::SetLoggingLevelsFromKVTree(const GKVTree& tree)
{
    std::vector<std::string> keys;
    tree.GetKeys(keys);
    for (const std::string& key : keys)
    {
        const GValue* value = tree.GetValuePtrForKey(key);
        if (value == nullptr || value->GetValueType() != GValue::kValueType_string)
        {
            continue;
        }
        std::string word;
        if (value->GetUTF8StringValue(word, 0) != 0)
        {
            continue;
        }
        const LoggingLevel level = StringToLevel(word);
        if (level != kLoggingLevel_Invalid)
        {
            SetLoggingLevelForIdentifier(key, level);
        }
    }
}

void GLogger::ResetAllLoggingLevels()
{
    GScopedLock lock(mState->levelLock, true, nullptr);
    if (lock.IsLocked())
    {
        mState->levels.clear();
        mState->levels[mDefaultLoggingIdentifier] = kLoggingLevel_Warning;
        mState->UpdateHighestLevel();
    }
}

std::string GLogger::GetDefaultAppenderIdentifier()
{
    return kDefaultIdentifier;
}

void GLogger::SetAppender(const std::string& appenderIdentifier, GLogAppender* appender)
{
    GScopedLock lock(mState->appenderLock, true, nullptr);
    if (!lock.IsLocked())
    {
        return;
    }
    std::map<std::string, GLogAppender*>::iterator found = mState->appenders.find(appenderIdentifier);
    if (found != mState->appenders.end())
    {
        if (found->second == appender)
        {
            return;
        }
        delete found->second;
        if (appender != nullptr)
        {
            found->second = appender;
        }
        else
        {
            mState->appenders.erase(found);
        }
    }
    else if (appender != nullptr)
    {
        mState->appenders[appenderIdentifier] = appender;
    }
}

GLogAppender* GLogger::GetAppender(const std::string& appenderIdentifier)
{
    GScopedLock lock(mState->appenderLock, true, nullptr);
    if (!lock.IsLocked())
    {
        return nullptr;
    }
    std::map<std::string, GLogAppender*>::const_iterator found = mState->appenders.find(appenderIdentifier);
    return found == mState->appenders.end() ? nullptr : found->second;
}

void GLogger::RemoveAllAppenders()
{
    GScopedLock lock(mState->appenderLock, true, nullptr);
    if (!lock.IsLocked())
    {
        return;
    }
    for (auto& entry : mState->appenders)
    {
        delete entry.second;
    }
    mState->appenders.clear();
}
