// The registration of fontctl's commands: each row of the command table is
// registered under its word, and nothing else is.

#include <gtest/gtest.h>

#include <iterator>

#include "GCLICommand.h"
#include "FontctlTestSupport.h"
#include "GQuilloCommandRegistration.h"

namespace
{
TEST(FontctlRegistryTest, EveryCommandIsRegistered)
{
    RegisterQuilloCommands();
    // The words of the command table, as users type them.
    const char* const words[] = {
#define FM_QUILLO_COMMAND(word, cls, file) #word,
#include "GQuilloCommandTable.def"
#undef FM_QUILLO_COMMAND
    };
    const GCLICommandRegistry& registry = GCLICommandRegistry::Get();
    for (const char* word : words)
        EXPECT_NE(nullptr, registry.Find(word)) << word;
    EXPECT_NE(&GCommand_About::CreateInstance, registry.Find("about"));
    // The tool's own help lists this table; the kit's word "commands" is none of its.
    EXPECT_NE(nullptr, registry.Find("HELP"));
    EXPECT_EQ(nullptr, registry.Find("commands"));
    EXPECT_EQ(std::size(words), registry.GetCommands().size());
}

// -help lists every command of the table with its arguments, as the README.
TEST(FontctlRegistryTest, HelpListsEveryCommandWithItsArguments)
{
    const SRun run = RunFontctl({"-help"});
    EXPECT_EQ(0, run.status);
    RegisterQuilloCommands();
    std::vector<std::string> missing;
    const std::vector<SQuilloCommandRow> rows = GetQuilloCommandRows(missing);
    EXPECT_TRUE(missing.empty());
    EXPECT_LT(50u, rows.size());
    size_t at = 0;
    for (const SQuilloCommandRow& row : rows)
    {
        at = run.out.find("\n" + row.usage + "\n    " + row.description.substr(0, row.description.find('\n')) + "\n",
                          at);
        EXPECT_NE(std::string::npos, at) << row.usage << "\nin\n" << run.out;
    }
    EXPECT_NE(std::string::npos, run.out.find("\n-addFonts paths=string targetworkgroupid=positive-integer"));
}
} // namespace
