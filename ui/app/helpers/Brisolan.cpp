// Brisolan: prints, one a line, the programs that edit a file like the one
// named (only its extension counts): the desktop entries' programs for its
// MIME type. The installer runs it as the invoking user when the GUI runs
// as root, so the user's own entries and folders count.

#include <cstdio>
#include <string>

#include "GCrashReportWriter.h"
#include "PluginInstaller.h"

int main(int argc, char** argv)
{
    (void)GCrashReportWriter::Install();
    if (argc != 2)
    {
        fprintf(stderr, "usage: Brisolan <probe file name>\n");
        return 2;
    }
    for (const std::string& program : PluginInstaller::editorsOfProbeFile(argv[1]))
        printf("%s\n", program.c_str());
    return fflush(stdout) == 0 ? 0 : 1;
}
