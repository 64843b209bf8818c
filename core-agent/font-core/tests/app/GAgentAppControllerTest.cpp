/*
 * Checks two static mappings without starting an agent: a result code to the exit status of the
 * process, and a shutdown reason number to its text.
 */
#include <gtest/gtest.h>

#include "GAgentAppController.h"
#include "GOrchidraAgentAppController.h"

TEST(GAgentAppControllerTest, ResultsMapToExitStatusesAndReasonsToTheirTexts)
{
    struct SCase
    {
        TUInt32 result;
        int status;
    } statuses[] = {
        {0, 0},
        {GAgentAppController::kUnitTestsFailedErr, 4},
        {GAgentAppController::kInstanceAlreadyRunning, GOrchidraAgentAppController::kExitStatus_AlreadyRunning},
        // Codes whose low byte is 0 would otherwise exit as success.
        {0x01000000, 1},
        {0x10000000, 1},
        {0x0300100A, 1},
    };
    // An exit status keeps only the low 8 bits of a code: 0x01000000 would end as 0 and 0x0300100A
    // as 10, yet both must come out as 1.
    for (const SCase& c : statuses)
        EXPECT_EQ(c.status, GOrchidraAgentAppController::ExitStatusForResult(c.result)) << c.result;

    EXPECT_STREQ("not shutting down", GAgentAppController::GetShutdownReasonText(0));
    EXPECT_STREQ("changing vault", GAgentAppController::GetShutdownReasonText(4));
    EXPECT_STREQ("other", GAgentAppController::GetShutdownReasonText(5));
    EXPECT_STREQ("UNKNOWN", GAgentAppController::GetShutdownReasonText(6));
}
