/*
 * Checks the request class from parsing to the validation report, and the registry and command
 * base it relies on. Parsing is judged by three things together: the returned request, the shared
 * fault text and what is left in the token list. Because that text is static, the fixture clears
 * it after each test. The commands come from RegisterTestCommands, which has to run before
 * anything is looked up.
 */
#include <gtest/gtest.h>

#include <memory>

#include "GCLIRawCommandRequest.h"
#include "GCLITestCommands.h"

namespace
{
class GCLIRawCommandRequestTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterTestCommands(); }
    void TearDown() override { GCLIRawCommandRequest::SetParseError(""); }
};

TEST_F(GCLIRawCommandRequestTest, ParseErrors)
{
    // Closes the quote opened before the faulty token, so a row needs only the fault's name and
    // the token itself.
    const std::string tail = "') while parsing command '-renameSet'. All arguments must be in the format 'Argument=Value'";
    struct
    {
        std::vector<std::string> tokens;
        std::string message;
    } const cases[] = {
        {{"renameSet"}, "expected command; found 'renameSet'"},
        {{""}, "expected command; found ''"},
        // A token no command answers to is quoted as typed, dashes and all;
        // the double-dash form of a command points to the command.
        {{"-"}, "'-' is not a valid command"},
        {{"--"}, "'--' is not a valid command"},
        {{"--plain"}, "'--plain' is not a command word; did you mean -plain?"},
        {{"--PLAIN", "k=v"}, "'--PLAIN' is not a command word; did you mean -PLAIN?"},
        {{"---plain"}, "'---plain' is not a valid command"},
        {{"--frobnicate"}, "'--frobnicate' is not a valid command"},
        {{"-1"}, "'-1' is not a valid command"},
        {{"-frobnicate", "k=v"}, "'-frobnicate' is not a valid command"},
        {{"-standalone"}, "'-standalone' is not a valid command"},
        {{"-renameSet", "=x"}, "Missing Argument (in '=x" + tail},
        {{"-renameSet", "x="}, "Missing Value (in 'x=" + tail},
        {{"-renameSet", "x"}, "Incorrect format (in 'x" + tail},
        {{"-renameSet", ""}, "Incorrect format (in '" + tail},
    };
    for (const auto& c : cases)
    {
        // ParseCommand changes the list it is given, so it works on a copy and the row stays
        // available for comparison.
        std::vector<std::string> tokens = c.tokens;
        std::unique_ptr<GCLIRawCommandRequest> request(GCLIRawCommandRequest::ParseCommand(tokens));
        EXPECT_EQ(nullptr, request);
        EXPECT_EQ(c.message, GCLIRawCommandRequest::GetParseError());
        // A refused command must consume nothing, not even its own word.
        EXPECT_EQ(c.tokens, tokens);
    }
    // An empty list also gives null but leaves no fault text, which is how a caller can tell the
    // end of the line from an error.
    std::vector<std::string> none;
    EXPECT_EQ(nullptr, GCLIRawCommandRequest::ParseCommand(none));
    EXPECT_EQ("", GCLIRawCommandRequest::GetParseError());
}

TEST_F(GCLIRawCommandRequestTest, ArgumentsAndConsumedTokens)
{
    // 'a' and 'A' are one argument and the last value wins, so 'b=c' and then '1' are replaced by
    // '2'. The second command's tokens must survive the first call.
    std::vector<std::string> tokens = {"-RENAMESET", "a=b=c", "A=1", "a=2", "x=-1", "-plain", "k=v"};
    std::unique_ptr<GCLIRawCommandRequest> first(GCLIRawCommandRequest::ParseCommand(tokens));
    ASSERT_NE(nullptr, first);
    // The name is kept as typed; lookup, not parsing, ignores its case.
    EXPECT_EQ("RENAMESET", first->GetCommandName());
    EXPECT_EQ((std::map<std::string, std::string>{{"a", "2"}, {"x", "-1"}}), first->GetArgs().GetArgs());
    EXPECT_EQ((std::vector<std::string>{"-plain", "k=v"}), tokens);
    std::unique_ptr<GCLIRawCommandRequest> second(GCLIRawCommandRequest::ParseCommand(tokens));
    ASSERT_NE(nullptr, second);
    EXPECT_EQ("v", second->GetArgs().GetArgAsString("k"));
    EXPECT_TRUE(tokens.empty());

    std::vector<std::string> more = {"-plain", "a=b=c"};
    std::unique_ptr<GCLIRawCommandRequest> third(GCLIRawCommandRequest::ParseCommand(more));
    EXPECT_EQ("b=c", third->GetArgs().GetArgAsString("a"));
}

TEST_F(GCLIRawCommandRequestTest, ValidationReport)
{
    GCLIArgumentMap args;
    // 'name' is required and missing as well, yet the report speaks of 'setid', since a wrong
    // value is told before a missing argument.
    args.SetArg("setid", "-1");
    GCLIRawCommandRequest request("RenameSet", args);
    EXPECT_FALSE(request.ValidateCommand());
    // The usage shows 'renameSet', the command's own identifier, not the 'RenameSet' given to the
    // request.
    EXPECT_EQ("ERROR : The parameter 'setid' must be a positive integer.\n"
              "Usage : -renameSet name=string setid=positive-integer [count=non-zero-integer] "
              "[flag=true-or-false] [n=integer] \n",
              request.GetValidationErrorString());
    // The command is still built, but without a fault text the report falls back to its general
    // line.
    GCLIRawCommandRequest::SetParseError("");
    EXPECT_EQ("ERROR : Unknown validation error\n", request.GetValidationErrorString());
}

TEST(GCLICommandRegistryTest, FindRegisterAndValidator)
{
    RegisterTestCommands();
    GCLICommandRegistry& registry = GCLICommandRegistry::Get();
    EXPECT_EQ(registry.Find("RENAMESET"), registry.Find("renameset"));
    EXPECT_EQ(nullptr, registry.Find("nothing"));
    // Comparing the factory's address proves which class the word leads to without creating a
    // command.
    EXPECT_EQ(&GCommand_About::CreateInstance, registry.Find("About"));
    // Registering a word again, in whatever case, replaces its factory.
    registry.Register("ABOUT", &GCLIPlainCommand::CreateInstance);
    EXPECT_EQ(&GCLIPlainCommand::CreateInstance, registry.Find("about"));
    // Puts the real command back, because the registry is shared by the whole test program.
    GCommand_About::RegisterKitCommands();

    std::unique_ptr<GCLICommand> plain(GCLIPlainCommand::CreateInstance(GCLIArgumentMap()));
    // A command without a validator accepts its arguments as they are.
    EXPECT_EQ(nullptr, plain->GetValidator());
    EXPECT_TRUE(plain->Validate());
    GCLIArgumentMap args;
    args.SetArg("name", "x");
    args.SetArg("setid", "1");
    std::unique_ptr<GCLICommand> set(GCLISetCommand::CreateInstance(args));
    GCLICommandValidator* validator = set->GetValidator();
    EXPECT_NE(nullptr, validator);
    // The validator is made on first use and then kept, so both calls must give the same pointer.
    EXPECT_EQ(validator, set->GetValidator());
    EXPECT_TRUE(set->Validate());
    EXPECT_EQ("No description available.", set->GetDescription());
    EXPECT_FALSE(set->IsDeprecated());
}
} // namespace
