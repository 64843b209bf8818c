// The registration of fontctl's commands: each row of the command table is
// registered under its word, and nothing else is.

#include <gtest/gtest.h>

#include <iterator>

#include "GCLICommand.h"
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
} // namespace
