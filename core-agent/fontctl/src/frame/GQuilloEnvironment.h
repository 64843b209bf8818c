#pragma once

// The per-run options of fontctl (verbose, XML log, profile log, repeat
// count), set by any command's arguments and kept for the rest of the run.
#include <fstream>
#include <string>

#include "GTypes.h"

class GCLIArgumentMap;

class GQuilloEnvironment
{
public:
    static constexpr const char* kStrArg_verbose = "verbose";
    static constexpr const char* kStrArg_xmlLog = "xmlLog";
    static constexpr const char* kStrArg_profileLog = "profileLog";
    static constexpr const char* kStrArg_repeat = "repeat";
    static constexpr const char* kStrQuillo = "quillo";

    static GQuilloEnvironment& Get();

    void PreProcessArgs(const GCLIArgumentMap& args);
    // One profile line with the milliseconds since startTime (OSTimeStamp).
    void LogProfileMessage(const std::string& text, double startTime);

    TSInt32 GetRepeatCount() const { return m_repeatCount; }
    bool IsVerbose() const { return m_verbose; }
    bool IsXMLLogOn() const { return m_xmlLogOn; }
    std::ostream& GetXMLLogStream() { return m_xmlLog; }

private:
    // Opens the stream for appending; false (and the message on stderr) when it cannot.
    static bool OpenLog(std::ofstream& stream, std::string& path, const std::string& value, const char* what);

    TSInt32 m_repeatCount = 1;
    bool m_verbose = false;
    bool m_xmlLogOn = false;
    std::string m_xmlLogPath;
    std::ofstream m_xmlLog;
    bool m_profileLogOn = false;
    std::string m_profileLogPath;
    std::ofstream m_profileLog;
};
