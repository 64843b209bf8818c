// Which host command lines have nobody to answer a dialog, read from the
// process itself.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "HeadlessHost.h"

TEST(HeadlessHost, CommandLinesOfHostsWithNobodyToAnswer)
{
    // The program's file name decides which flags count, with or without a folder or a version
    // behind it. For soffice, --convert-to is enough alone but --invisible is not. gimp-console
    // needs no flag, while plain gimp needs one such as --no-interface or --batch. An empty
    // command line is not headless.
    const struct
    {
        std::vector<std::string> arguments;
        bool headless;
    } cases[] = {
        {{"/usr/lib/libreoffice/program/soffice.bin", "--headless", "--convert-to", "pdf", "a.odt"}, true},
        {{"/usr/bin/soffice", "--convert-to", "pdf", "a.odt"}, true},
        {{"soffice", "-headless", "--invisible"}, true},
        {{"/usr/lib/libreoffice/program/soffice.bin", "--print-to-file", "a.odt"}, true},
        {{"/usr/lib/libreoffice/program/soffice.bin", "--writer", "a.odt"}, false},
        {{"/usr/lib/libreoffice/program/soffice.bin", "--invisible"}, false},
        {{"/usr/bin/gimp-console-2.10", "-d"}, true},
        {{"gimp-2.10", "-i", "-b", "-"}, true},
        {{"gimp", "--no-interface"}, true},
        {{"/usr/bin/gimp-2.10", "--batch", "(gimp-quit 0)"}, true},
        {{"/usr/bin/gimp-2.10", "image.xcf"}, false},
        // A file named like a flag is not the flag of another program.
        {{"/usr/bin/python3", "--headless"}, false},
        {{"/usr/bin/gimp-2.10", "--headless"}, false},
        {{}, false},
    };
    for (const auto& c : cases)
    {
        // Joined only to name the failing row in the message.
        std::string line;
        for (const std::string& argument : c.arguments)
            line += argument + " ";
        EXPECT_EQ(c.headless, HeadlessHost::CommandLineIsHeadless(c.arguments)) << line;
    }
}

TEST(HeadlessHost, ReadsAProcessesArgumentsWholeAndNothingOfAnAbsentOne)
{
    const std::vector<std::string> own = HeadlessHost::ReadCommandLine(getpid());
    ASSERT_FALSE(own.empty());
    // Ties the test to the name of its own executable, which has to contain "plugincore".
    EXPECT_NE(std::string::npos, own[0].find("plugincore")) << own[0];
    // Linux has no /proc entry for process 0, so this stands for a process that does not exist.
    EXPECT_TRUE(HeadlessHost::ReadCommandLine(0).empty());
}
