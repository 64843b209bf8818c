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

// Installs a capturing appender on the shared logger for one test and
// restores the levels and appenders afterwards.
class GSharedLogCapture
{
public:
    GSharedLogCapture() : mSink(std::make_shared<SCapturedLines>())
    {
        GLogger::GetSharedInstance().ResetAllLoggingLevels();
        GLogger::GetSharedInstance().SetAppender("test-capture", new GCaptureAppender(mSink));
    }
    ~GSharedLogCapture()
    {
        GLogger::GetSharedInstance().SetAppender("test-capture", nullptr);
        GLogger::GetSharedInstance().ResetAllLoggingLevels();
    }
    std::vector<std::string> Lines() { return mSink->Get(); }

private:
    std::shared_ptr<SCapturedLines> mSink;
};

// The line without its "[time]\t" prefix.
inline std::string StripTimeStamp(const std::string& line)
{
    const std::string::size_type tab = line.find("]\t");
    return tab == std::string::npos ? line : line.substr(tab + 2);
}
