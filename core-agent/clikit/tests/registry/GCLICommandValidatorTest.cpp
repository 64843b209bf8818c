/*
 * Checks what the validator accepts, which fault it names first and how it words the usage. Tests
 * build a validator, fill an argument map and call Validate, whose result says pass or fail while
 * the message goes to the static text of GCLIRawCommandRequest. That text outlives a call, so it
 * is cleared before each Validate and again at the end of a test. In the tables an empty message
 * marks a row that must pass.
 */
#include <gtest/gtest.h>

#include "GCLIArgumentMap.h"
#include "GCLICommandValidator.h"
#include "GCLIRawCommandRequest.h"

namespace
{
using V = GCLICommandValidator;

TEST(GCLICommandValidatorTest, ValuesAgainstTypes)
{
    // kPositiveNumber takes 0 while kIdNumber starts at 1, though both share one message. kNumber
    // is bounded by the signed range, so 2147483648 is refused; a leading blank is accepted, a
    // trailing one is not. kYesOrNo refuses '1', even though GetArgAsBool reads it as true.
    struct
    {
        V::ECLIArgType type;
        const char* value;
        // For a kIdList the message quotes the first word that is not an id or a range, as '-1' in
        // '4,-1'. When the words have the right form but a number is too large, or when there is
        // no word at all, nothing is quoted. A quoted word is cut after 40 characters and ends in
        // '...'.
        const char* message; // "" when the value passes
    } const cases[] = {
        {V::kPositiveNumber, "0", ""},
        {V::kPositiveNumber, "-1", "The parameter 'x' must be a positive integer."},
        {V::kPositiveNumber, "abc", "The parameter 'x' must be a positive integer."},
        {V::kPositiveNumber, "99999999999", "The parameter 'x' must be a positive integer."},
        {V::kIdNumber, "0", "The parameter 'x' must be a positive integer."},
        {V::kIdNumber, "-0", "The parameter 'x' must be a positive integer."},
        {V::kIdNumber, "-7", "The parameter 'x' must be a positive integer."},
        {V::kIdNumber, "1", ""},
        {V::kIdNumber, "4294967295", "The parameter 'x' must be a positive integer."},
        {V::kNonZeroNumber, "0", "The parameter 'x' must be a non-zero integer."},
        {V::kNonZeroNumber, "-3", ""},
        {V::kYesOrNo, "TRUE", ""},
        {V::kYesOrNo, "no", ""},
        {V::kYesOrNo, "1", "The parameter 'x' must be Yes or No."},
        {V::kNumber, "12", ""},
        {V::kNumber, "+5", ""},
        {V::kNumber, "007", ""},
        {V::kNumber, "-0", ""},
        {V::kNumber, " 12", ""},
        {V::kNumber, "0x10", ""},
        {V::kNumber, "12a", "The parameter 'x' must be an integer."},
        {V::kNumber, "1 ", "The parameter 'x' must be an integer."},
        {V::kNumber, "abc", "The parameter 'x' must be an integer."},
        {V::kNumber, "2147483648", "The parameter 'x' must be an integer."},
        {V::kString, "anything", ""},
        {V::kIdList, "4,7:9", ""},
        {V::kIdList, "0", ""},
        {V::kIdList, "abc", "The parameter 'x' must be a comma-separated list of ids or ranges of ids (such as 4,7:9), "
                            "not 'abc'."},
        {V::kIdList, "4,-1", "The parameter 'x' must be a comma-separated list of ids or ranges of ids (such as "
                             "4,7:9), not '-1'."},
        {V::kIdList, "4:x", "The parameter 'x' must be a comma-separated list of ids or ranges of ids (such as "
                            "4,7:9), not '4:x'."},
        {V::kIdList, "4,99999999999", "The parameter 'x' must be a comma-separated list of ids or ranges of ids "
                                      "(such as 4,7:9)."},
        {V::kIdList, ",", "The parameter 'x' must be a comma-separated list of ids or ranges of ids (such as 4,7:9)."},
        // What the message repeats of a word is cut.
        {V::kIdList, "1,abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz",
         "The parameter 'x' must be a comma-separated list of ids or ranges of ids (such as 4,7:9), not "
         "'abcdefghijklmnopqrstuvwxyzabcdefghijklmn...'."},
    };
    for (const auto& c : cases)
    {
        V validator;
        // Added as 'X' and given as 'x': clause names are folded like argument names, and messages
        // show the folded form.
        validator.AddClause("X", c.type, V::kRequired);
        GCLIArgumentMap args;
        args.SetArg("x", c.value);
        // Without this a passing row would be compared with the message left by the row before it.
        GCLIRawCommandRequest::SetParseError("");
        EXPECT_EQ(c.message[0] == '\0', validator.Validate(args)) << c.value;
        EXPECT_EQ(c.message, GCLIRawCommandRequest::GetParseError()) << c.value;
    }
    GCLIRawCommandRequest::SetParseError("");
}

TEST(GCLICommandValidatorTest, OrderOfFaultsAndUsage)
{
    V validator;
    // The clauses are added out of order on purpose: the usage lists required ones first, then
    // optional ones in brackets, and sorts the required ones by name.
    validator.AddClause("setIds", V::kString, V::kRequired);
    validator.AddClause("name", V::kString, V::kRequired);
    validator.AddClause("Path", V::kNumber, V::kOptional);
    // 'Path' and 'path' are the same name, so this call changes nothing: the argument remains an
    // optional integer, as the usage shows.
    validator.AddClause("path", V::kString, V::kRequired); // the first clause stays
    EXPECT_EQ("name=string setids=string [path=integer] ", validator.GetUsageString());

    // Arguments that were given are judged before missing ones. With setids=1 and extra=2 the
    // message names 'extra' although 'name' is absent, and path=z is reported although 'setids' is
    // absent. Among missing arguments the first by name is told, so an empty map yields 'name'.
    struct
    {
        std::vector<std::pair<const char*, const char*>> args;
        const char* message;
    } const cases[] = {
        {{{"setids", "1"}, {"extra", "2"}}, "The parameter 'extra' was not expected for this command."},
        {{}, "The parameter 'name' is required for this command."},
        {{{"name", "a"}}, "The parameter 'setids' is required for this command."},
        {{{"xmllog", "a"}, {"name", "a"}, {"setids", "1"}}, "The parameter 'xmllog' was not expected for this command."},
        {{{"path", "z"}, {"name", "a"}}, "The parameter 'path' must be an integer."},
        {{{"name", "a"}, {"setids", "1"}}, ""},
    };
    for (const auto& c : cases)
    {
        GCLIArgumentMap args;
        for (const auto& [name, value] : c.args)
            args.SetArg(name, value);
        GCLIRawCommandRequest::SetParseError("");
        EXPECT_EQ(c.message[0] == '\0', validator.Validate(args)) << c.message;
        EXPECT_EQ(c.message, GCLIRawCommandRequest::GetParseError());
    }
    GCLIRawCommandRequest::SetParseError("");
    // Without clauses there is nothing to show, not even a blank.
    EXPECT_EQ("", V().GetUsageString());
}

TEST(GCLICommandValidatorTest, WordClausesNameTheirWords)
{
    V validator;
    // The last argument decides about case: 'Vault' matches 'vault' here, while 'System' fails for
    // 'mode' below. Usage and messages list the words in the order given.
    validator.AddWordClause("Location", {"vault", "leftinplace"}, V::kOptional, V::kWordsInAnyCase);
    validator.AddWordClause("mode", {"system", "temporary"}, V::kRequired, V::kWordsExactly);
    EXPECT_EQ("mode=system|temporary [location=vault|leftinplace] ", validator.GetUsageString());
    struct
    {
        const char* location;
        const char* mode;
        const char* message;
    } const cases[] = {
        {"Vault", "system", ""},
        {"inplace", "system", "The parameter 'location' must be one of vault, leftinplace."},
        {"vault", "System", "The parameter 'mode' must be one of system, temporary."},
        {"vault", "", "The parameter 'mode' must be one of system, temporary."},
    };
    for (const auto& c : cases)
    {
        GCLIArgumentMap args;
        args.SetArg("location", c.location);
        // An empty mode is still an argument that was given, so it is refused as a wrong word and
        // not as a missing argument.
        args.SetArg("mode", c.mode);
        GCLIRawCommandRequest::SetParseError("");
        EXPECT_EQ(c.message[0] == '\0', validator.Validate(args)) << c.location << " " << c.mode;
        EXPECT_EQ(c.message, GCLIRawCommandRequest::GetParseError());
    }
    GCLIRawCommandRequest::SetParseError("");
}

// Of two optional arguments one at least is required: the line is refused
// without either, the usage shows them as one choice.
TEST(GCLICommandValidatorTest, OneOfTwoArgumentsIsRequired)
{
    V validator;
    validator.AddClause("fontID", V::kIdNumber, V::kRequired);
    validator.AddClause("workgroupID", V::kPositiveNumber, V::kOptional);
    validator.AddWordClause("workgroupType", {"global", "system"}, V::kOptional, V::kWordsInAnyCase);
    validator.AddClause("minRelevance", V::kPositiveNumber, V::kOptional);
    // Both arguments keep their optional clauses; the group adds a rule of its own on top. The
    // usage takes them out of the bracketed list and shows them as one choice between the required
    // and the optional part.
    validator.RequireOneOf({"workgroupID", "workgroupType"});
    EXPECT_EQ("fontid=positive-integer (workgroupid=positive-integer | workgrouptype=global|system) "
              "[minrelevance=positive-integer] ",
              validator.GetUsageString());
    const std::string neither = "The parameter 'workgroupid' or 'workgrouptype' is required for this command.";
    // At least one is asked for, not exactly one, so giving both passes. What counts is that the
    // argument is there: workgroupid=0 satisfies the choice. An unrelated optional argument such
    // as minrelevance does not.
    struct
    {
        std::vector<std::pair<const char*, const char*>> args;
        std::string message;
    } const cases[] = {
        {{{"fontid", "1"}}, neither},
        {{{"fontid", "1"}, {"minrelevance", "5"}}, neither},
        {{{"fontid", "1"}, {"workgroupid", "0"}}, ""},
        {{{"fontid", "1"}, {"workgrouptype", "System"}}, ""},
        {{{"fontid", "1"}, {"workgroupid", "2"}, {"workgrouptype", "global"}}, ""},
        // A fault of a value given is told before the missing choice.
        {{{"fontid", "0"}}, "The parameter 'fontid' must be a positive integer."},
        {{{"fontid", "1"}, {"workgrouptype", "bogus"}}, "The parameter 'workgrouptype' must be one of global, system."},
    };
    for (const auto& c : cases)
    {
        GCLIArgumentMap args;
        for (const auto& [name, value] : c.args)
            args.SetArg(name, value);
        GCLIRawCommandRequest::SetParseError("");
        EXPECT_EQ(c.message.empty(), validator.Validate(args)) << c.message;
        EXPECT_EQ(c.message, GCLIRawCommandRequest::GetParseError());
    }
    GCLIRawCommandRequest::SetParseError("");
}

TEST(GCLICommandValidatorTest, Clauses)
{
    // Type and requirement are packed into one number, and the two getters must each take out
    // their own part unchanged.
    const TUInt32 clause = V::MakeParameterClause(V::kYesOrNo, V::kOptional);
    EXPECT_EQ(0x210u, clause);
    EXPECT_EQ(V::kYesOrNo, V::GetTypeFromParamClause(clause));
    EXPECT_EQ(V::kOptional, V::GetRequirementFromParamClause(clause));
    EXPECT_EQ("non-zero-integer", V::ParamTypeToString(V::kNonZeroNumber));
    // An unknown type gives an empty text here, whereas taking it out of a clause, as in the next
    // check, ends the process.
    EXPECT_EQ("", V::ParamTypeToString(3));
    // EXPECT_DEATH runs the call in a child process and matches its error output against a
    // pattern, which is why the parentheses are escaped. The patterns quote the failed conditions,
    // so rewording those conditions breaks these checks.
    EXPECT_DEATH(V::GetTypeFromParamClause(0x103), "FindType\\(nType\\) != nullptr");
    EXPECT_DEATH(V::GetRequirementFromParamClause(0x001), "kRequired == nPolicy");
}
} // namespace
