#pragma once

// Collects the lines of the shared logger while it lives, with every
// foundation identifier at Debug, so a test can check what was (or was not)
// logged. Restores the levels and removes its appender afterwards.

#include <mutex>
#include <string>
#include <vector>

#include "GLogger.h"

class ServicesLogCapture
{
public:
    ServicesLogCapture()
    {
        GLogger& logger = GLogger::GetSharedInstance();
        logger.SetLoggingLevelForIdentifier("default", GLogger::kLoggingLevel_Debug);
        logger.SetAppender(kAppenderID, new Appender(*this));
    }

    ~ServicesLogCapture()
    {
        GLogger& logger = GLogger::GetSharedInstance();
        logger.SetAppender(kAppenderID, nullptr);
        logger.ResetAllLoggingLevels();
    }

    std::vector<std::string> Lines()
    {
        std::lock_guard<std::mutex> guard(mMutex);
        return mLines;
    }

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
        std::lock_guard<std::mutex> guard(mMutex);
        mLines.clear();
    }

private:
    static constexpr const char* kAppenderID = "services-test-capture";

    class Appender : public GLogAppender
    {
    public:
        explicit Appender(ServicesLogCapture& owner) : mOwner(owner) {}
        void Log(const std::string& line) override
        {
            std::lock_guard<std::mutex> guard(mOwner.mMutex);
            mOwner.mLines.push_back(line);
        }

    private:
        ServicesLogCapture& mOwner;
    };

    std::mutex mMutex;
    std::vector<std::string> mLines;
};
