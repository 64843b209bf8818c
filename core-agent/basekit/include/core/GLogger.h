#pragma once

// The process-wide logger. It keeps a level per log identifier (matched
// ignoring case; identifiers without their own level use "default", which
// starts at Warning), formats a message only when it passes that level, puts
// "[" time "]", "[" identifier "]" and "[" level "]" in front, each followed
// by a tab, and hands the line to every installed appender in the order of
// their identifiers. It starts with no appenders.
//
// Any thread may log. Lines are written whole, one at a time, under the
// appender lock; the level lock is held only to read or write a level and
// never together with the appender lock. A line logged by a thread that is
// already writing a line (a check inside an appender) is dropped, so the
// logger never logs through itself.
//
// Text from outside goes in as an argument ("%s"), never as the format.
//
// The rolling file appender lives with the files layer (GFileLogAppender.h).
// The logger's state sits behind a pointer, so that this header, which every
// check (GCheck.h) includes, needs no lock or container headers.
#include <cstdarg>
#include <string>

#include <boost/noncopyable.hpp>

#include "GTypes.h"

class GKVTree;

// An output for finished log lines. Log runs under the logger's appender lock.
class GLogAppender : private boost::noncopyable
{
public:
    virtual ~GLogAppender() {}
    // line already ends with a line feed.
    virtual void Log(const std::string& line) = 0;
};

// Writes each line to standard output as given, without flushing.
class GStdOutLogAppender : public GLogAppender
{
public:
    void Log(const std::string& line) override;
};

class GLogger : private boost::noncopyable
{
public:
    enum LoggingLevel : TSInt32
    {
        kLoggingLevel_Invalid = -1,
        kLoggingLevel_None = 0,
        kLoggingLevel_Error = 1,
        kLoggingLevel_Warning = 2,
        kLoggingLevel_Info = 3,
        kLoggingLevel_Debug = 4
    };

    // A private logger (the process one comes from GetSharedInstance):
    // "default" at Warning, no appenders.
    GLogger();
    // Deletes the appenders.
    virtual ~GLogger();

    static GLogger& GetSharedInstance();

    // "None", "Error", "Warning"/"Warn", "Info", "Debug" in any case; else
    // kLoggingLevel_Invalid.
    static LoggingLevel StringToLevel(const std::string& text);
    // The level's name; "" for any other value.
    static std::string LevelToString(LoggingLevel level);

    void LogError(const std::string& identifier, const char* format, ...)
        __attribute__((format(printf, 3, 4)));
    void LogWarning(const std::string& identifier, const char* format, ...)
        __attribute__((format(printf, 3, 4)));
    void LogInfo(const std::string& identifier, const char* format, ...)
        __attribute__((format(printf, 3, 4)));
    void LogDebug(const std::string& identifier, const char* format, ...)
        __attribute__((format(printf, 3, 4)));
    void Log(const std::string& identifier, LoggingLevel level, const char* format, ...)
        __attribute__((format(printf, 4, 5)));
    void Logv(const std::string& identifier, LoggingLevel level, const char* format, va_list arguments)
        __attribute__((format(printf, 4, 0)));

    // Whether a message of that level under that identifier would be written;
    // false for None and Invalid. Without a lock when no identifier is set
    // that high (the common case of a Debug line at the default levels).
    bool ShouldLog(const std::string& identifier, LoggingLevel level);

    // One line without identifier and level, whatever the levels are.
    void LogString(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void LogvString(const char* format, va_list arguments) __attribute__((format(printf, 2, 0)));

    std::string GetDefaultLoggingIdentifier() const;
    void SetDefaultLoggingLevel(LoggingLevel level);
    LoggingLevel GetDefaultLoggingLevel();
    // Stores any value, None and Invalid included, under the lower-cased
    // identifier.
    void SetLoggingLevelForIdentifier(const std::string& identifier, LoggingLevel level);
    // The identifier's own level, else that of "default"; Invalid when the
    // level lock cannot be taken.
    LoggingLevel GetLoggingLevelForIdentifier(const std::string& identifier);
    // For each key whose value is a string naming a level, sets that level;
    // other keys and unknown words are skipped.
    void SetLoggingLevelsFromKVTree(const GKVTree& tree);
    // Back to "default" at Warning only.
    void ResetAllLoggingLevels();

    static std::string GetDefaultAppenderIdentifier();
    // Installs (taking ownership), replaces (deleting the old one) or, with
    // null, removes and deletes the appender under the identifier.
    void SetAppender(const std::string& appenderIdentifier, GLogAppender* appender);
    // The installed appender or null; the logger keeps ownership.
    GLogAppender* GetAppender(const std::string& appenderIdentifier);
    void RemoveAllAppenders();
    // Installs a GStdOutLogAppender under "default".
    void OSRegisterDefaultAppender();

private:
    // Writes "[" time "]" TAB prefix message LF to every appender; prefix is
    // literal text, never part of the format.
    void WriteLine(const std::string& prefix, const char* format, va_list arguments)
        __attribute__((format(printf, 3, 0)));

    struct SState;

    const std::string mDefaultLoggingIdentifier;
    // Owned; made by the constructor, deleted by the destructor.
    SState* const mState;
};
