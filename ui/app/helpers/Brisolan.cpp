// Brisolan: prints, one a line, the programs that edit a file like the one
// named (only its extension counts): the desktop entries' programs for its
// MIME type. The installer runs it as the invoking user when the GUI runs
// as root, so the user's own entries and folders count.

#include <cstdio>
#include <string>

#include "GCrashReportWriter.h"
#include "GProgramUsage.h"
#include "PluginInstaller.h"

namespace
{
const char* const kUsage = "Usage: Brisolan PROBE-FILE-NAME\n"
                           "Prints the programs that edit a file with the name's extension, one a line; the "
                           "installer runs it.\n";
} // namespace

int main(int argc, char** argv)
{
    if (int status = 0; GProgramUsage::AnswerHelpWords("Brisolan", argc, argv, kUsage, status))
        return status;
    if (argc != 2)
        return GProgramUsage::Refuse("Brisolan takes one probe file name.", kUsage);
    // A probe name is a file name such as "x.indd": a word that starts
    // with a dash is an option it does not have.
    if (argv[1][0] == '-')
        return GProgramUsage::Refuse(std::string("Brisolan does not take '") + argv[1] + "'.", kUsage);
    (void)GCrashReportWriter::Install();
    for (const std::string& program : PluginInstaller::editorsOfProbeFile(argv[1]))
        printf("%s\n", program.c_str());
    return fflush(stdout) == 0 ? 0 : 1;
}
