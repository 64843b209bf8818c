/*
 * Reads the per-run options from a command's arguments into the one shared instance, and writes
 * the lines of the profile log.
 */
#include "GQuilloEnvironment.h"

#include <iostream>

#include "GCLIArgumentMap.h"
#include "GFileSystemSpec.h"
#include "GSingleton.h"
#include "GSystem.h"

GQuilloEnvironment& GQuilloEnvironment::Get()
{
    return GSingleton<GQuilloEnvironment>::GetSharedInstance();
}

bool GQuilloEnvironment::OpenLog(std::ofstream& stream, std::string& path, const std::string& value,
                                 const char* what)
{
    path = GFileSystemSpec(value).GetFullPath();
    stream.open(path, std::ios::out | std::ios::app);
    if (stream.is_open())
        return true;
    // The first letter of what picks the word: "xmlLog" gives "xml", "profileLog" gives "profile".
    std::cerr << what << " ERROR: failed to open " << (what[0] == 'x' ? "xml" : "profile") << " log file at"
              << std::endl
              << " " << path << std::endl;
    return false;
}

void GQuilloEnvironment::PreProcessArgs(const GCLIArgumentMap& args)
{
    // An absent argument leaves its option as it was, so a later command without verbose keeps the
    // value an earlier one set.
    if (args.DoesArgExist(kStrArg_verbose))
        m_verbose = args.GetArgAsBool(kStrArg_verbose);
    if (args.DoesArgExist(kStrArg_xmlLog))
        m_xmlLogOn = OpenLog(m_xmlLog, m_xmlLogPath, args.GetArgAsString(kStrArg_xmlLog), "xmlLog");
    if (args.DoesArgExist(kStrArg_profileLog))
        m_profileLogOn =
            OpenLog(m_profileLog, m_profileLogPath, args.GetArgAsString(kStrArg_profileLog), "profileLog");
    // With 0 the loop in GQuilloRepeatableCommand::Execute makes no pass, though Startup and
    // Cleanup still run.
    if (args.DoesArgExist(kStrArg_repeat))
        m_repeatCount = static_cast<TSInt32>(args.GetArgAsUInt32(kStrArg_repeat));
}

void GQuilloEnvironment::LogProfileMessage(const std::string& text, double startTime)
{
    if (!m_profileLogOn)
        return;
    // The cast drops the fraction: 12.9 is logged as 12.
    const TUInt32 elapsed = static_cast<TUInt32>(GSystem::OSTimeStamp() - startTime);
    m_profileLog << "<profile time=\"" << elapsed << "\" msg=\"" << text << "\"/>" << std::endl;
}
