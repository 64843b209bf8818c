/*
 * Runs the CHK_ macros inside small probe functions and checks both the code that comes back and
 * the line that gets logged. Each test first declares a GSharedLogCapture, calls a probe that
 * fails under the identifier kID, and then examines the captured lines. The expected expression
 * texts are the macro arguments as the source spells them, so rewording a check in a probe means
 * changing the matching string in a test.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GLogCapture.h"
#include "GMutex.h"
#include "GScopedLock.h"

namespace
{
const char* const kID = "CheckTest";
// Ordinal 1 in the top byte, component 1 from bit 12 and class number 20 give 0x01001014, which
// the log lines show in decimal as 16781332.
const TUInt32 kParsingError = 0x01001014; // GDateTime::kParsingError

// Counts how often the argument of a check is evaluated. It outlives each test, so a test that
// reads it sets it to zero first.
int gCalls = 0;

TUInt32 Fails()
{
    ++gCalls;
    return kParsingError;
}

TUInt32 Succeeds()
{
    ++gCalls;
    return 0;
}

// The function comes in as a pointer, so the logged expression is "call()" whichever function
// fails.
TUInt32 CallCheck(TUInt32 (*call)())
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kID, call());
    return 0;
}

// Inner, Middle and Outer pass one code upwards, each through its own CHK_ERR, so a single failure
// leaves a line per level.
TUInt32 Inner()
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kID, Fails());
    return 0;
}
TUInt32 Middle()
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kID, Inner());
    return 0;
}
TUInt32 Outer()
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kID, Middle());
    return 0;
}

// CHK_TRUE fails when its condition is false and logs the condition negated, here as
// !(!key.empty()).
TUInt32 RequireKey(const std::string& key)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kID, !key.empty(), CoreErrorCodes::kInvalidParam);
    return 0;
}

// A value of 1, 2 or 3 for which makes the condition, the null check or the error check fail; 0
// passes all three. Failing checks jump to CHK_EXIT, so the code after the label runs on either
// path.
TUInt32 ExitForm(int which, bool& cleanedUp)
{
    // The exit forms put the failing code in this variable, which is returned after the label.
    // Both locals stand before the first check because a goto may not jump forward over an
    // initialisation.
    TUInt32 CHK_ERR_VAR = CoreErrorCodes::kSuccess;
    const int* pointer = nullptr;
    CHK_COND_EXIT(GLogger::kLoggingLevel_Error, kID, which == 1, CoreErrorCodes::kNotFound);
    CHK_NULL_EXIT(GLogger::kLoggingLevel_Error, kID, which == 2 ? pointer : &which, CoreErrorCodes::kNullPointer);
    CHK_ERR_EXIT(GLogger::kLoggingLevel_Error, kID, CHK_ERR_VAR = (which == 3 ? Fails() : Succeeds()));
CHK_EXIT:
    cleanedUp = true;
    return CHK_ERR_VAR;
}

// The three outcome forms of failing here; stage counts how far each got.
TUInt32 FailForms(int form, int& stage)
{
    // Form 0 returns at once and leaves stage at 0. Form 1 jumps to the label: 0 + 10 = 10. Form 2
    // logs and carries on: 1 + 10 = 11, with success still in CHK_ERR_VAR.
    TUInt32 CHK_ERR_VAR = CoreErrorCodes::kSuccess;
    stage = 0;
    if (form == 0)
        CHK_FAIL(GLogger::kLoggingLevel_Error, kID, CoreErrorCodes::kNotSupported);
    if (form == 1)
        CHK_FAIL_EXIT(GLogger::kLoggingLevel_Error, kID, kParsingError);
    if (form == 2)
        CHK_FAIL_LOG(GLogger::kLoggingLevel_Warning, kID, CoreErrorCodes::kStopped);
    stage = 1;
CHK_EXIT:
    stage += 10;
    return CHK_ERR_VAR;
}

// A constructor cannot return a code, so the check here just logs. Execution continues past it,
// and the body has to test text again to record the failure in valid.
struct SLogOnlyInConstructor
{
    bool valid = true;
    explicit SLogOnlyInConstructor(const char* text)
    {
        CHK_NULL_LOG(GLogger::kLoggingLevel_Error, kID, text, CoreErrorCodes::kNullPointer);
        if (text == nullptr)
            valid = false;
    }
};
} // namespace

TEST(GCheckTest, CallCheckReturnsTheCodeAndWritesOneLine)
{
    GSharedLogCapture capture;
    gCalls = 0;
    EXPECT_EQ(CallCheck(&Fails), 16781332u);
    EXPECT_EQ(gCalls, 1);
    const auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), 1u);
    const std::string body = StripTimeStamp(lines[0]);
    // The check receives a bare number, so the name in the line is found from the value of the
    // code.
    const std::string expectedStart = "[CheckTest]\t[Error]\tError='GDateTime::kParsingError'  File='";
    EXPECT_EQ(body.substr(0, expectedStart.size()), expectedStart);
    // Just the end of the path is compared, and no line number, so neither the build directory nor
    // edits higher up break the test.
    EXPECT_NE(body.find("GCheckTest.cpp'  Line="), std::string::npos);
    EXPECT_NE(body.find("  Expression='call()'  Code='16781332'  \n"), std::string::npos) << body;
}

TEST(GCheckTest, SuccessWritesNothingAndEvaluatesOnce)
{
    GSharedLogCapture capture;
    gCalls = 0;
    EXPECT_EQ(CallCheck(&Succeeds), 0u);
    EXPECT_EQ(gCalls, 1);
    EXPECT_TRUE(capture.Lines().empty());
}

TEST(GCheckTest, ExpressionTextsOfEachKind)
{
    GSharedLogCapture capture;
    EXPECT_EQ(RequireKey(""), CoreErrorCodes::kInvalidParam);
    bool cleanedUp = false;
    EXPECT_EQ(ExitForm(1, cleanedUp), CoreErrorCodes::kNotFound);
    EXPECT_TRUE(cleanedUp);
    cleanedUp = false;
    EXPECT_EQ(ExitForm(2, cleanedUp), CoreErrorCodes::kNullPointer);
    EXPECT_TRUE(cleanedUp);
    cleanedUp = false;
    EXPECT_EQ(ExitForm(3, cleanedUp), kParsingError);
    cleanedUp = false;
    // No check fails in this call, so it adds no entry to the expected list.
    EXPECT_EQ(ExitForm(0, cleanedUp), 0u);
    EXPECT_TRUE(cleanedUp);

    GMutex mutex;
    std::thread holder;
    {
        GScopedLock held(mutex, true, nullptr);
        // The attempt runs on a second thread, so the mutex is contended and not retaken by its
        // owner.
        auto tryLock = [&mutex]() -> TUInt32 {
            GScopedLock lock(mutex, true, new GTryAcquireLockStrategy());
            CHK_LOCK(GLogger::kLoggingLevel_Error, kID, lock);
            return 0;
        };
        TUInt32 result = 0;
        holder = std::thread([&]() { result = tryLock(); });
        // Joining inside the block keeps the mutex held during the attempt and makes result ready
        // to read.
        holder.join();
        EXPECT_EQ(result, GScopedLock::kFailedToAcquireLock);
    }

    const auto lines = capture.Lines();
    std::vector<std::string> expressions;
    for (const std::string& line : lines)
    {
        if (line.find("[CheckTest]") == std::string::npos)
            continue;
        // The marker Expression=' is 12 characters long, so start is the first character of the
        // text. The end is found by the quote together with Code=, as an expression may itself
        // contain quotes.
        const std::string::size_type start = line.find("Expression='") + 12;
        expressions.push_back(line.substr(start, line.find("'  Code=") - start));
    }
    const std::vector<std::string> expected = {
        "!(!key.empty())",
        "which == 1",
        "(which == 2 ? pointer : &which) == NULL",
        "CHK_ERR_VAR = (which == 3 ? Fails() : Succeeds())",
        "!(lock).IsLocked()",
    };
    EXPECT_EQ(expressions, expected);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("Error='GScopedLock::kFailedToAcquireLock'"), std::string::npos);
    // 16781341 is 0x0100101D: ordinal 1, component 1, class number 29.
    EXPECT_NE(lines.back().find("Code='16781341'"), std::string::npos);
}

TEST(GCheckTest, FilteredAndSilentChecksStillHandOnTheCode)
{
    GSharedLogCapture capture;
    auto debugCheck = []() -> TUInt32 {
        CHK_COND(GLogger::kLoggingLevel_Debug, kID, true, CoreErrorCodes::kNotFound);
        return 0;
    };
    auto silentCheck = []() -> TUInt32 {
        CHK_COND(GLogger::kLoggingLevel_None, kID, true, CoreErrorCodes::kNotFound);
        return 0;
    };
    EXPECT_EQ(debugCheck(), CoreErrorCodes::kNotFound);
    // Debug lines pass for kID from here on, so the silence of silentCheck comes from its level
    // None and not from the filter that stopped debugCheck.
    GLogger::GetSharedInstance().SetLoggingLevelForIdentifier(kID, GLogger::kLoggingLevel_Debug);
    EXPECT_EQ(silentCheck(), CoreErrorCodes::kNotFound);
    EXPECT_TRUE(capture.Lines().empty());
    EXPECT_EQ(debugCheck(), CoreErrorCodes::kNotFound);
    EXPECT_EQ(capture.Lines().size(), 1u);
}

TEST(GCheckTest, UnnamedCodeIsLoggedAsUnknown)
{
    GSharedLogCapture capture;
    auto check = []() -> TUInt32 {
        // Ordinal 11 is a gap in the CoreErrorCodes numbering, so the code has no name, yet it is
        // still returned and logged.
        CHK_ERR(GLogger::kLoggingLevel_Error, kID, 0x0B000000u);
        return 0;
    };
    EXPECT_EQ(check(), 0x0B000000u);
    const auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Error='Unknown error code'"), std::string::npos);
    EXPECT_NE(lines[0].find("Expression='0x0B000000u'"), std::string::npos);
}

TEST(GCheckTest, FailureThroughThreeLevelsLeavesThreeLinesInnermostFirst)
{
    GSharedLogCapture capture;
    EXPECT_EQ(Outer(), kParsingError);
    const auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("Expression='Fails()'"), std::string::npos);
    EXPECT_NE(lines[1].find("Expression='Inner()'"), std::string::npos);
    EXPECT_NE(lines[2].find("Expression='Middle()'"), std::string::npos);
    for (const std::string& line : lines)
        EXPECT_NE(line.find("Code='16781332'"), std::string::npos);
}

TEST(GCheckTest, LogOnlyCheckInConstructorContinues)
{
    GSharedLogCapture capture;
    SLogOnlyInConstructor object(nullptr);
    EXPECT_FALSE(object.valid);
    const auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), 1u);
    // 83886080 is 0x05000000, ordinal 5 of CoreErrorCodes.
    EXPECT_NE(lines[0].find("Expression='(text) == NULL'  Code='83886080'"), std::string::npos);
}

TEST(GCheckTest, FailFormsWriteTheirLineWithExpressionTrue)
{
    GSharedLogCapture capture;
    struct SCase
    {
        int form;
        TUInt32 result;
        int stage;
        const char* line;
    } const cases[] = {
        {0, CoreErrorCodes::kNotSupported, 0, "[Error]\tError='CoreErrorCodes::kNotSupported'"},
        {1, kParsingError, 10, "[Error]\tError='GDateTime::kParsingError'"},
        {2, 0u, 11, "[Warning]\tError='CoreErrorCodes::kStopped'"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.form);
        // One capture serves all cases, so each case expects one line more than before and finds
        // its own at the back.
        const size_t before = capture.Lines().size();
        int stage = -1;
        EXPECT_EQ(FailForms(c.form, stage), c.result);
        EXPECT_EQ(stage, c.stage);
        const auto lines = capture.Lines();
        ASSERT_EQ(lines.size(), before + 1);
        EXPECT_NE(lines.back().find(c.line), std::string::npos) << lines.back();
        EXPECT_NE(lines.back().find("  Expression='true'  Code="), std::string::npos) << lines.back();
    }
}
