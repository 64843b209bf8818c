/*
 * Runs whole command lines through the interpreter and compares the printed text and the outcome
 * it reports. The registered test commands print a line when they run, so the output shows which
 * of them were reached. One table feeds ready-made tokens, and a second test goes through the
 * entry point that splits a text itself.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "GCLICommandInterpreter.h"
#include "GCLITestCommands.h"

namespace
{
class GCLICommandInterpreterTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterTestCommands(); }

    std::string Run(const std::vector<std::string>& tokens)
    {
        std::ostringstream out;
        m_interpreter.InterpretCommands(tokens, out);
        return out.str();
    }

    GCLICommandInterpreter m_interpreter;
};

TEST_F(GCLICommandInterpreterTest, Lines)
{
    using O = GCLICommandInterpreter::ELineOutcome;
    // A fault anywhere rejects the line before its first command runs: for '-plain bogus' the
    // output has no 'ran plain'. A command that fails while running is different, as '-plain'
    // still runs after '-failing'.
    struct
    {
        std::vector<std::string> tokens;
        std::string output;
        O outcome;
    } const cases[] = {
        {{}, "ERROR: Didn't find any commands to execute. \n\n", O::kLineRejected},
        {{"-about", "any=1", "-plain"}, "ALL ABOUT CLI.\nran plain\n", O::kLineSucceeded},
        {{"bogus", "-plain"},
         "ERROR: expected command; found 'bogus'\nERROR: Didn't find any commands to execute. \n\n",
         O::kLineRejected},
        {{"-plain", "bogus"},
         "ERROR: Incorrect format (in 'bogus') while parsing command '-plain'. All arguments must be in the "
         "format 'Argument=Value'\nERROR: Didn't find any commands to execute. \n\n",
         O::kLineRejected},
        {{"-plain", "-renameSet", "name=a", "setid=1", "extra=2"},
         "ERROR : The parameter 'extra' was not expected for this command.\n"
         "Usage : -renameSet name=string setid=positive-integer [count=non-zero-integer] [flag=true-or-false] "
         "[n=integer] \n",
         O::kLineRejected},
        {{"-failing", "-plain"}, "ran failing\nran plain\n", O::kLineCommandFailed},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.output, Run(c.tokens));
        EXPECT_EQ(c.outcome, m_interpreter.GetLastLineOutcome()) << c.output;
    }
    // The last row ended with '-plain', so the last command succeeded although the line as a whole
    // counts as kLineCommandFailed.
    EXPECT_TRUE(m_interpreter.DidLastCommandSucceed());
}

TEST_F(GCLICommandInterpreterTest, TextEntryPoint)
{
    std::string output;
    m_interpreter.InterpretCommands("-renameSet  setId=4 name=\"Body Fonts\"", output);
    EXPECT_EQ("ran renameSet name=Body Fonts setid=4\n", output);
    // The same string is passed again to show that its old content is replaced, not appended to.
    m_interpreter.InterpretCommands("-plain", output);
    EXPECT_EQ("ran plain\n", output);
    m_interpreter.InterpretCommands("-failing", output);
    EXPECT_FALSE(m_interpreter.DidLastCommandSucceed());
}
} // namespace
