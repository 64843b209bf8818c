// The triggers that keep single-row rules: one system-fonts library, one
// user per personal library, one login session.
#include <sqlite3.h>

#include "OrchidraSchemaTestSupport.h"

namespace
{
// Runs sql on a plain connection and returns SQLite's error message, "" on
// success.
std::string ExecForMessage(sqlite3* db, const std::string& sql)
{
    // Stays null unless SQLite allocates a message, which the caller then has to free.
    char* szError = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &szError);
    // The message is copied before the buffer is freed. The fallback "error" keeps a failure
    // without a message from looking like success.
    std::string message = rc == SQLITE_OK ? "" : (szError ? szError : "error");
    sqlite3_free(szError);
    return message;
}
}  // namespace

class GOrchidraSingleRowConstraintTest : public OrchidraDatabaseTest
{
};

// For each rule a first row must be accepted and a second refused, with the refused row leaving
// nothing behind.
TEST_F(GOrchidraSingleRowConstraintTest, RaiseTriggersRefuseASecondRow)
{
    // The fixture's connection is closed and the file reopened through plain SQLite, so a refusal
    // can only come from the triggers stored in the file, not from the library's own code.
    Db().Close();
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(m_strPath.c_str(), &db));
    // Two users are needed so that the second membership or session differs from the first and is
    // not merely a duplicate.
    ASSERT_EQ("", ExecForMessage(db,
        "INSERT INTO Server (id, address, port, server_uuid, type, cached) VALUES (1, 'h', 1, 'S', 1, 0);"
        "INSERT INTO User (id, server_id, userId, password, auto_login, primary_user, serverAssignedUuid) "
        "VALUES (1, 1, 'a', 'x', 0, 0, 'U1'), (2, 1, 'b', 'x', 0, 0, 'U2');"
        "INSERT INTO FontWorkgroupUserPermissions (id) VALUES (1);"));

    // setup and first must succeed and second must fail. The table and rule names make up the
    // expected message, and the count query shows what is left.
    struct Case
    {
        // May be empty: SQLite runs an empty text as no statement at all and reports success.
        const char* setup;
        const char* first;
        const char* second;
        const char* table;
        const char* rule;
        const char* countQuery;
        const char* countAfter;
    } const kCases[] = {
        {"", "INSERT INTO FontWorkgroup (name, type) VALUES ('System', '4');",
         "INSERT INTO FontWorkgroup (name, type) VALUES ('System 2', 4);", "FontWorkgroup",
         "single_systems_fonts_workgroup_constraint",
         "SELECT COUNT(*) FROM FontWorkgroup WHERE type = '4';", "1"},
        {"INSERT INTO FontWorkgroup (id, name, type) VALUES (20, 'Mine', '2');",
         "INSERT INTO FontWorkgroupUser VALUES (20, 1, 1);",
         "INSERT INTO FontWorkgroupUser VALUES (20, 2, 1);", "FontWorkgroupUser",
         "single_user_personal_workgroup_constraint",
         "SELECT COUNT(*) FROM FontWorkgroupUser WHERE FontWorkgroup_id = 20;", "1"},
        {"INSERT INTO FontWorkgroup (id, name, type) VALUES (30, 'Local', '3');",
         "INSERT INTO FontWorkgroupUser VALUES (30, 1, 1);",
         "INSERT INTO FontWorkgroupUser VALUES (30, 2, 1);", "FontWorkgroupUser",
         "single_user_local_personal_workgroup_constraint",
         "SELECT COUNT(*) FROM FontWorkgroupUser WHERE FontWorkgroup_id = 30;", "1"},
        {"", "INSERT INTO ServerSession (user_id, server_id, session_uuid, online_state, last_offline) "
             "VALUES (1, 1, 'A', 1, '');",
         "INSERT INTO ServerSession (user_id, server_id, session_uuid, online_state, last_offline) "
         "VALUES (2, 1, 'B', 2, '');",
         "ServerSession", "single_session_constraint", "SELECT COUNT(*) FROM ServerSession;", "1"},
    };
    // The cases share one connection and nothing is rolled back, so the library ids differ (20 and
    // 30) and session 'A' stays until the last batch deletes it.
    for (const Case& c : kCases)
    {
        ASSERT_EQ("", ExecForMessage(db, c.setup)) << c.rule;
        ASSERT_EQ("", ExecForMessage(db, c.first)) << c.rule;
        // The whole message is compared, down to its trailing space. The first case stores its
        // type as the text '4' and then tries the number 4, so the rule has to hold for both
        // forms.
        EXPECT_EQ(std::string("INSERT ON TABLE \"") + c.table + "\" VIOLATES " + c.rule +
                      " CONSTRAINT ",
                  ExecForMessage(db, c.second));
        sqlite3_stmt* stmt = nullptr;
        ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(db, c.countQuery, -1, &stmt, nullptr));
        ASSERT_EQ(SQLITE_ROW, sqlite3_step(stmt));
        // The count is read as text, hence the string "1". The pointer belongs to the statement,
        // so the comparison must come before the finalize.
        EXPECT_EQ(std::string(c.countAfter),
                  reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)))
            << c.rule;
        // sqlite3_close refuses to close a connection that still has open statements, so each case
        // finalizes its own.
        sqlite3_finalize(stmt);
    }

    // What the rules still allow: one user in several personal libraries,
    // any number of users in other libraries, a new session once the old one
    // is gone.
    EXPECT_EQ("", ExecForMessage(db,
        "INSERT INTO FontWorkgroup (id, name, type) VALUES (21, 'Mine too', '2');"
        "INSERT INTO FontWorkgroupUser VALUES (21, 1, 1);"
        "INSERT INTO FontWorkgroup (id, name, type) VALUES (40, 'Admin', '7');"
        "INSERT INTO FontWorkgroupUser VALUES (40, 1, 1), (40, 2, 1);"
        "DELETE FROM ServerSession;"
        "INSERT INTO ServerSession (user_id, server_id, session_uuid, online_state, last_offline) "
        "VALUES (2, 1, 'C', 1, '');"));
    sqlite3_close(db);
}
