#pragma once

// What the plug-in core's tests share: the trace log read back, and files.

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "PluginTraceLog.h"

// The sandbox's logs folder, as the trace log computes it.
inline std::string PluginCoreLogsFolder()
{
    return std::string(std::getenv("XDG_STATE_HOME")) + "/corvanta/logs";
}

inline std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

inline void WriteWholeFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The trace text without the UTC time that begins each of its lines.
inline std::string WithoutTimeStamps(const std::string& text)
{
    static const std::regex stamp(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z )", std::regex::multiline);
    return std::regex_replace(text, stamp, "");
}

// Trace lines written while it lives, into a log file of its own.
class ScopedTraceCapture
{
public:
    explicit ScopedTraceCapture(const std::string& name = "capture.log") : mPath(PluginCoreLogsFolder() + "/" + name)
    {
        StopLogging();
        std::remove(mPath.c_str());
        InitLogging(name.c_str());
        StartLogging();
    }
    ~ScopedTraceCapture() { StopLogging(); }
    // The lines without their times; RawText with them.
    std::string Text() const { return WithoutTimeStamps(RawText()); }
    std::string RawText() const { return ReadWholeFile(mPath); }
    bool Contains(const std::string& text) const { return Text().find(text) != std::string::npos; }
    const std::string& Path() const { return mPath; }

private:
    std::string mPath;
};
