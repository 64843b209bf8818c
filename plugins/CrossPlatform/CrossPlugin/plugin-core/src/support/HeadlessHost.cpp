#include "HeadlessHost.h"

#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>

#include "PluginTraceLog.h"

namespace
{
std::atomic<bool> sHeadless{false};

// A host program (its file name begins with program) run with the argument
// has no user to answer; a null argument: the program never has one.
const struct
{
    const char* program;
    const char* argument;
} kHeadlessRules[] = {
    {"soffice", "--headless"},      {"soffice", "-headless"},    {"soffice", "--convert-to"},
    {"soffice", "-convert-to"},     {"soffice", "--print-to-file"}, {"soffice", "-print-to-file"},
    {"gimp-console", nullptr},      {"gimp", "-i"},              {"gimp", "--no-interface"},
    {"gimp", "-b"},                 {"gimp", "--batch"},
};

std::string FileName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

std::vector<std::string> HeadlessHost::ReadCommandLine(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> arguments;
    for (size_t at = 0; at < all.size();)
    {
        const size_t end = all.find('\0', at);
        arguments.push_back(all.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? all.size() : end + 1;
    }
    return arguments;
}

bool HeadlessHost::CommandLineIsHeadless(const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        return false;
    const std::string program = FileName(arguments[0]);
    for (const auto& rule : kHeadlessRules)
    {
        if (program.compare(0, std::strlen(rule.program), rule.program) != 0)
            continue;
        if (rule.argument == nullptr)
            return true;
        for (size_t i = 1; i < arguments.size(); ++i)
            if (arguments[i] == rule.argument)
                return true;
    }
    return false;
}

void HeadlessHost::NoteHostProcess(pid_t hostProcess)
{
    const std::vector<std::string> arguments = ReadCommandLine(hostProcess);
    SetHostIsHeadless(CommandLineIsHeadless(arguments));
    OutputIndentedAndFormattedString(0, "Host process %d ('%s') %s", static_cast<int>(hostProcess),
                                     arguments.empty() ? "" : arguments[0].c_str(),
                                     IsHostHeadless() ? "runs headless: no dialog waits for an answer"
                                                      : "has a user to answer dialogs");
}

void HeadlessHost::SetHostIsHeadless(bool headless)
{
    sHeadless.store(headless);
}

bool HeadlessHost::IsHostHeadless()
{
    return sHeadless.load();
}
