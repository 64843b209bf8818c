#pragma once

// Test helper: an appender that keeps the lines it is given.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "GLogger.h"

struct SCapturedLines
{
    std::mutex lock;
    std::vector<std::string> lines;

    std::vector<std::string> Get()
    {
        std::lock_guard<std::mutex> guard(lock);
        return lines;
    }
};

class GCaptureAppender : public GLogAppender
{
public:
    explicit GCaptureAppender(std::shared_ptr<SCapturedLines> sink) : mSink(std::move(sink)) {}
    void Log(const std::string& line) override
    {
        std::lock_guard<std::mutex> guard(mSink->lock);
        mSink->lines.push_back(line);
    }

private:
    std::shared_ptr<SCapturedLines> mSink;
};

// Installs a capturing appender on the shared logger for one test, with the
// "default" level given (Warning, the logger's own baseline, unless a test
// wants more), and restores the levels and appenders afterwards.
class GSharedLogCapture
{
public:
    explicit GSharedLogCapture(GLogger::LoggingLevel defaultLevel = GLogger::kLoggingLevel_Warning)
        : mSink(std::make_shared<SCapturedLines>())
    {
        GLogger& logger = GLogger::GetSharedInstance();
        logger.ResetAllLoggingLevels();
        logger.SetDefaultLoggingLevel(defaultLevel);
        logger.SetAppender("test-capture", new GCaptureAppender(mSink));
    }
    ~GSharedLogCapture()
    {
        GLogger::GetSharedInstance().SetAppender("test-capture", nullptr);
        GLogger::GetSharedInstance().ResetAllLoggingLevels();
    }
    // One identifier's level for the rest of the capture.
    void SetLevel(const std::string& identifier, GLogger::LoggingLevel level)
    {
        GLogger::GetSharedInstance().SetLoggingLevelForIdentifier(identifier, level);
    }
    std::vector<std::string> Lines() { return mSink->Get(); }
    std::string All()
    {
        std::string all;
        for (const std::string& line : Lines())
            all += line;
        return all;
    }
    size_t CountContaining(const std::string& part)
    {
        size_t n = 0;
        for (const std::string& line : Lines())
            n += line.find(part) != std::string::npos ? 1 : 0;
        return n;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> guard(mSink->lock);
        mSink->lines.clear();
    }

private:
    std::shared_ptr<SCapturedLines> mSink;
};

// The line without its "[time]\t" prefix.
inline std::string StripTimeStamp(const std::string& line)
{
    const std::string::size_type tab = line.find("]\t");
    return tab == std::string::npos ? line : line.substr(tab + 2);
}
