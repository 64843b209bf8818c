/*
 * Runs fontctl's session and cached-server listings first with nothing to list, then against rows
 * written straight into the database with -sql. One fontctl run can carry several commands, whose
 * output follows in command-line order, and the checks rely on that order.
 */
#include <gtest/gtest.h>

#include "FontctlTestSupport.h"

namespace
{
TEST(FontctlServerCommandsTest, SessionAndCachedServers)
{
    FontctlTestHome home;
    SRun run = RunFontctl({"-getSession", "-getCachedServers", "-about"});
    EXPECT_EQ(0, run.status) << run.out;
    // Finding the text at position 0 pins the order too: two empty result sets, then the text of
    // -about.
    EXPECT_EQ(0u, run.out.find("<results-set row-count=\"0\"> \n</results-set> \n\n<results-set row-count=\"0\"> \n"
                               "</results-set> \nTool to interact"))
        << run.out;

    // Later rows name earlier ones by id. Of the two servers just the first has cached set to 1,
    // so -getCachedServers must list one row, not two.
    run = RunFontctl({"-sql", "query=no",
                      "sql=INSERT INTO Server (id, address, port, server_uuid, type, cached) VALUES "
                      "(1, 'fonts.example', 8080, 'SRV-1', 1, 1), (2, 'other.example', 80, 'SRV-2', 1, 0);"
                      "INSERT INTO User (id, server_id, userId, password, auto_login, primary_user, isServerAdmin, "
                      "serverAssignedUuid) VALUES (1, 1, 'ann', 'secret-hash', 0, 0, 0, 'USER-1');"
                      "INSERT INTO ServerSession (user_id, server_id, session_uuid, online_state, last_offline) "
                      "VALUES (1, 1, 'SESSION-1', 1, '');"});
    ASSERT_EQ(0, run.status) << run.out;
    run = RunFontctl({"-getSession"});
    EXPECT_EQ(0, run.status) << run.out;
    EXPECT_EQ(0u, run.out.find("<results-set row-count=\"1\">")) << run.out;
    EXPECT_NE(std::string::npos, run.out.find("SESSION-1")) << run.out;
    EXPECT_NE(std::string::npos, run.out.find("fonts.example")) << run.out;
    EXPECT_EQ(std::string::npos, run.out.find("secret-hash")) << run.out;

    // Listing before and after the clearing in one run shows the count fall from 1 to 0.
    run = RunFontctl({"-getCachedServers", "-clearCachedServers", "-getCachedServers"});
    EXPECT_EQ(0, run.status) << run.out;
    EXPECT_EQ(0u, run.out.find("<results-set row-count=\"1\">")) << run.out;
    EXPECT_NE(std::string::npos, run.out.find("</results-set> \nSuccess\n<results-set row-count=\"0\">")) << run.out;
    run = RunFontctl({"-getSession", "extra=1"});
    EXPECT_EQ(2, run.status);
}
} // namespace
