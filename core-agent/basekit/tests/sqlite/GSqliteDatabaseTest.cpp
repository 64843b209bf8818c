/*
 * Runs GSqliteDatabase on real files and in-memory databases and checks what its callers rely on:
 * result codes, file handling, bound values, waiting for locks, log contents, kept statements and
 * content versions. A test on a file makes a temporary folder, opens a connection there, prepares
 * its tables with ExecNonQuery and reads back through a GSqliteResultset or the query helpers.
 * What must outlast a connection is written in an inner block that ends first; what others must
 * see is looked at from a second connection, a thread or a forked process. Methods answer 0 for
 * success, and ASSERT marks the steps that later ones depend on.
 */
#include "GSqliteDatabase.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "CoreErrorCodes.h"
#include "FmTestSandbox.h"
#include "GFileSystem.h"
#include "GFileSystemSpec.h"
#include "GLogCapture.h"
#include "GLogger.h"
#include "GSqliteResultset.h"

namespace
{
GFileSystemSpec DbPath(const std::string& folder, const std::string& name)
{
    return GFileSystemSpec(folder + "/" + name);
}

// A file that cannot be opened gives an empty string, just as an empty file does. Binary mode
// keeps each byte as it is on disk.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Takes the first column of the first row. A failure is recorded against the running test but does
// not end it, so the caller goes on with the value as it stands.
std::string QueryText(GSqliteDatabase& db, const std::string& sql)
{
    GSqliteResultset rs;
    EXPECT_EQ(0u, db.ExecQuery(&rs, sql));
    std::string value;
    EXPECT_EQ(0u, rs.GetValue(0, 0, value));
    return value;
}

unsigned int QueryCount(GSqliteDatabase& db, const std::string& sql)
{
    GSqliteResultset rs;
    EXPECT_EQ(0u, db.ExecQuery(&rs, sql));
    unsigned int n = 0;
    EXPECT_EQ(0u, rs.GetValue(0, 0, n));
    return n;
}
}  // namespace

TEST(GSqliteDatabaseTest, MapsSqliteResultCodes)
{
    // SQLITE_ROW is no failure to sqlite3_step, but it is not an end result either, so it maps to
    // the general error. The -3 stands for any number without a case of its own, which gets the
    // same fallback. Busy and locked share one code, as do "not a database" and a format error.
    const struct
    {
        int sqlite;
        TUInt32 expected;
    } cases[] = {
        {SQLITE_OK, 0},
        {SQLITE_DONE, 0},
        {SQLITE_ERROR, CoreErrorCodes::kDatabaseError},
        {SQLITE_ROW, CoreErrorCodes::kDatabaseError},
        {-3, CoreErrorCodes::kDatabaseError},
        {SQLITE_NOMEM, CoreErrorCodes::kOutOfMemory},
        {SQLITE_BUSY, GSqliteDatabase::kDatabaseLocked},
        {SQLITE_LOCKED, GSqliteDatabase::kDatabaseLocked},
        {SQLITE_CONSTRAINT, GSqliteDatabase::kConstraintViolation},
        {SQLITE_CANTOPEN, GSqliteDatabase::kDatabaseOpenFailed},
        {SQLITE_NOTADB, GSqliteDatabase::kInvalidDatabaseFile},
        {SQLITE_FORMAT, GSqliteDatabase::kInvalidDatabaseFile},
        {SQLITE_CORRUPT, GSqliteDatabase::kDatabaseCorrupted},
        {SQLITE_READONLY, GSqliteDatabase::kDatabaseReadonly},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, GSqliteDatabase::SqliteErrorToGSqliteDatabaseError(c.sqlite))
            << "sqlite code " << c.sqlite;
}

TEST(GSqliteDatabaseTest, OpensFilesCreatesFoldersAndKeepsData)
{
    const std::string folder = FmTestMakeTempFolder("db");
    const GFileSystemSpec spec = DbPath(folder, "sub/dir/a.db");

    GSqliteDatabase noFolder;
    // With false as second argument the missing folders are not made, so SQLite has nowhere to put
    // the file. The same path opens below once the argument is true, which creates both levels.
    EXPECT_EQ(GSqliteDatabase::kDatabaseOpenFailed, noFolder.Open(spec, false));

    {
        GSqliteDatabase db;
        EXPECT_TRUE(db.IsClosed());
        ASSERT_EQ(0u, db.Open(spec, true));
        EXPECT_FALSE(db.IsClosed());
        EXPECT_EQ(spec.GetFullPath(), db.GetDatabasePath());
        // Starts at 99 so that the 0 read from a new file is known to have been written by the
        // call and not left over.
        TUInt32 version = 99;
        ASSERT_EQ(0u, db.GetSchemaVersion(version));
        EXPECT_EQ(0u, version);
        ASSERT_EQ(0u, db.SetSchemaVersion(1011));
        ASSERT_EQ(0u, db.ExecNonQuery("CREATE TABLE t (x INTEGER); INSERT INTO t VALUES (42);"));
        EXPECT_EQ(0u, db.CheckIntegrity());
        db.Close();
        // A second close must be harmless. The path is still known afterwards, although the
        // connection is gone.
        db.Close();
        EXPECT_TRUE(db.IsClosed());
        EXPECT_EQ(spec.GetFullPath(), db.GetDatabasePath());
    }
    // A new object on the same file, so the version and the row below come from disk and not from
    // anything the first connection kept.
    GSqliteDatabase again;
    ASSERT_EQ(0u, again.Open(spec, false));
    TUInt32 version = 0;
    ASSERT_EQ(0u, again.GetSchemaVersion(version));
    EXPECT_EQ(1011u, version);
    EXPECT_EQ(42u, QueryCount(again, "SELECT x FROM t"));

    // An empty path leaves the open connection alone.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, again.Open(GFileSystemSpec(), true));
    EXPECT_FALSE(again.IsClosed());
}

// SQLite opens a database's journal, write-ahead log and index itself, and
// would wait for good on a FIFO there: something other than a regular file
// at any of them (beside the database opened through a linked folder, too)
// is refused before SQLite opens anything, new database or existing; a
// regular one is SQLite's. A link at the database's own name is refused
// whatever stands beside it, and what it leads to is left as it was.
TEST(GSqliteDatabaseTest, AnythingButARegularFileBesideADatabaseIsRefusedWithoutWaiting)
{
    enum class EOdd
    {
        kFifo,
        kFolder,
        kLink,
        kRegular,
    };
    enum class EThrough
    {
        kItsName,
        kALinkedFolder,
        kALinkAtItsName,
    };
    const std::pair<const char*, EOdd> odds[] = {
        {"a FIFO", EOdd::kFifo}, {"a folder", EOdd::kFolder}, {"a link", EOdd::kLink}, {"a regular file", EOdd::kRegular}};
    const std::pair<const char*, EThrough> throughs[] = {{"", EThrough::kItsName},
                                                         {", opened through a linked folder", EThrough::kALinkedFolder},
                                                         {", opened through a link at its name", EThrough::kALinkAtItsName}};
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        for (const auto& [what, odd] : odds)
            for (const bool existing : {true, false})
                for (const auto& [how, through] : throughs)
                {
                    // The two linked ways are tried with an existing database only. Each suffix
                    // and kind thus gives four runs, three with a database and one without: 3 * 4
                    // * 4 = 48 in all.
                    if (through != EThrough::kItsName && !existing)
                        continue;
                    SCOPED_TRACE(std::string(what) + " at " + suffix + (existing ? ", existing" : ", new") + how);
                    // Resolves links in the temporary path itself. Without this the folder could
                    // already be reached through a link, and the paths expected in the log might
                    // not match the resolved ones.
                    const std::string folder = std::filesystem::canonical(FmTestMakeTempFolder("db")).string();
                    const std::string database = folder + "/a.db";
                    if (existing)
                    {
                        GSqliteDatabase db;
                        ASSERT_EQ(0u, db.Open(GFileSystemSpec(database), false));
                        ASSERT_EQ(0u, db.ExecNonQuery("CREATE TABLE t (x INTEGER);"));
                    }
                    const std::string companion = database + suffix;
                    // Frees the name in case the set-up left a file there, as mkfifo, mkdir and
                    // symlink fail on a name that is taken. Removing a missing file is no error.
                    std::filesystem::remove(companion);
                    // The link made below leads to a name that nothing creates, so it has to be
                    // noticed as a link and not by looking at its target.
                    if (odd == EOdd::kFifo)
                        ASSERT_EQ(0, ::mkfifo(companion.c_str(), 0600));
                    else if (odd == EOdd::kFolder)
                        ASSERT_EQ(0, ::mkdir(companion.c_str(), 0700));
                    else if (odd == EOdd::kLink)
                        ASSERT_EQ(0, ::symlink((folder + "/elsewhere").c_str(), companion.c_str()));
                    else
                    {
                        std::ofstream(companion).flush();
                    }
                    std::string opened = database;
                    if (through == EThrough::kALinkAtItsName)
                    {
                        opened = folder + "/link.db";
                        ASSERT_EQ(0, ::symlink(database.c_str(), opened.c_str()));
                    }
                    else if (through == EThrough::kALinkedFolder)
                    {
                        opened = folder + "-linked/a.db";
                        ASSERT_EQ(0, ::symlink(folder.c_str(), (folder + "-linked").c_str()));
                    }
                    const std::string databaseBefore = ReadBytes(database);
                    // Capturing begins after the set-up, so the counts below concern the one open
                    // under test.
                    GSharedLogCapture log;
                    GSqliteDatabase db;
                    const auto before = std::chrono::steady_clock::now();
                    const TUInt32 err = db.Open(GFileSystemSpec(opened), false);
                    // The limit is wide on purpose: it tells a refusal from a wait for the other
                    // end of a FIFO, not a quick open from a slow one.
                    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
                    if (through == EThrough::kALinkAtItsName)
                    {
                        // Checked before the kinds are told apart, since even a regular companion
                        // does not help here. The one log line names the link that was opened, not
                        // the companion.
                        EXPECT_EQ(GSqliteDatabase::kDatabaseOpenFailed, err);
                        EXPECT_TRUE(db.IsClosed());
                        EXPECT_EQ(1u, log.CountContaining("is a symbolic link: " + opened)) << log.All();
                        EXPECT_EQ(databaseBefore, ReadBytes(database));
                        continue;
                    }
                    if (odd == EOdd::kRegular)
                    {
                        EXPECT_EQ(0u, err);
                        continue;
                    }
                    EXPECT_EQ(GSqliteDatabase::kDatabaseOpenFailed, err);
                    EXPECT_TRUE(db.IsClosed());
                    // The companion's path is built from the real folder. When the database was
                    // opened through the linked folder, the message must therefore name the
                    // resolved path and not the one given to Open.
                    EXPECT_EQ(1u, log.CountContaining("not a plain file: " + companion)) << log.All();
                }
}

// Whether a file is one SQLite would refuse as no database is asked of files
// whose connections this process may hold: the question must leave their
// locks as they were (another process reads a lock gone as a connection
// gone, and the last one out ends the write-ahead log under the others).
TEST(GSqliteDatabaseTest, AFileIsToldForeignWithoutDroppingThisProcesssLocksOnIt)
{
    const std::string folder = FmTestMakeTempFolder("foreign");
    const std::string live = folder + "/live.db";
    GSqliteDatabase db;
    ASSERT_EQ(0u, db.Open(GFileSystemSpec(live), true));
    ASSERT_EQ(0u, db.EnableWriteAheadLogging());
    ASSERT_EQ(0u, db.ExecNonQuery("CREATE TABLE t (x INTEGER); INSERT INTO t VALUES (1);"));
    EXPECT_EQ(1u, QueryCount(db, "SELECT count(*) FROM t"));

    // Record locks are per process: only another process sees this one's.
    const auto lockedByUs = [&live]
    {
        const pid_t child = ::fork();
        if (child == 0)
        {
            // Opening and closing the file is harmless in the child. In the parent, closing any
            // descriptor of the file would drop all record locks the process has on it, the very
            // loss this test looks for.
            const int fd = ::open(live.c_str(), O_RDONLY | O_CLOEXEC);
            struct flock probe = {};
            // A write lock conflicts with read and write locks alike, so asking for one finds
            // either. The zero length left by the initializer reaches to the end of the file, and
            // F_GETLK sets the type to F_UNLCK when nothing is in the way.
            probe.l_type = F_WRLCK;
            probe.l_whence = SEEK_SET;
            const bool held = fd >= 0 && ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
            ::_exit(held ? 0 : 1);
        }
        int status = 0;
        // True only if the child was made, ended normally and returned 0, its sign for "held". A
        // failed fork counts as not held.
        return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    // Makes sure there is a lock to lose; without one the check after the question could not tell
    // anything.
    ASSERT_TRUE(lockedByUs());
    EXPECT_FALSE(GSqliteDatabase::IsForeignFile(live));
    EXPECT_TRUE(lockedByUs()) << "the question dropped the connection's lock on the file";

    // A file shorter than SQLite's header is foreign even when its bytes begin like one, as
    // "SQLite" does. An empty file is not, because SQLite takes it for a new database.
    const struct
    {
        const char* name;
        std::string bytes;
        bool foreign;
    } files[] = {
        {"text.db", "these are not the bytes of a database", true},
        {"short.db", "SQLite", true},
        {"empty.db", "", false},
    };
    for (const auto& file : files)
    {
        SCOPED_TRACE(file.name);
        const std::string path = folder + "/" + file.name;
        std::ofstream(path, std::ios::binary) << file.bytes;
        EXPECT_EQ(file.foreign, GSqliteDatabase::IsForeignFile(path));
    }
    const std::string fifo = folder + "/fifo.db";
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    // The question must not wait for a writer on the FIFO. Something that is no regular file, or
    // is not there, is answered with false and not with an error.
    EXPECT_FALSE(GSqliteDatabase::IsForeignFile(fifo));
    EXPECT_FALSE(GSqliteDatabase::IsForeignFile(folder));
    EXPECT_FALSE(GSqliteDatabase::IsForeignFile(folder + "/missing.db"));
}

TEST(GSqliteDatabaseTest, NewDatabaseFilesAreOwnerOnlyWhateverTheUmask)
{
    const std::string folder = FmTestMakeTempFolder("db");
    const GFileSystemSpec spec = DbPath(folder, "library.db");
    // A mask of 0022 lets group and others read new files, so the 0600 found below cannot come
    // from the mask. It belongs to the whole process and is put back right after the open.
    const mode_t previous = ::umask(0022);
    GSqliteDatabase db;
    // The result is kept and asserted only after the mask is restored, as a failing ASSERT would
    // leave the test at once with the mask still changed.
    const TUInt32 rc = db.Open(spec, false);
    ::umask(previous);
    ASSERT_EQ(0u, rc);
    ASSERT_EQ(0u, db.ExecNonQuery("PRAGMA journal_mode=WAL; CREATE TABLE t (x INTEGER); INSERT INTO t VALUES (1);"));
    // Looked at while the connection is open: closing the last one normally removes the log and
    // its index.
    for (const std::string suffix : {"", "-wal", "-shm"})
    {
        SCOPED_TRACE(suffix);
        struct stat st;
        ASSERT_EQ(0, ::stat((spec.GetFullPath() + suffix).c_str(), &st));
        EXPECT_EQ(0600u, st.st_mode & 0777u);
    }
    db.Close();
    // A file that already exists keeps the mode its owner gave it.
    ASSERT_EQ(0, ::chmod(spec.GetFullPath().c_str(), 0640));
    ASSERT_EQ(0u, db.Open(spec, false));
    struct stat st;
    ASSERT_EQ(0, ::stat(spec.GetFullPath().c_str(), &st));
    EXPECT_EQ(0640u, st.st_mode & 0777u);
}

// A file that must be there is opened only when it is: SQLite is not let
// make one, nor is its folder made. A missing one is an answer, not a fault
// (no line at the default level), and leaves the connection closed, to be
// opened again later. An empty file is there.
TEST(GSqliteDatabaseTest, AFileThatMustExistIsOpenedOnlyWhenThere)
{
    const std::string folder = FmTestMakeTempFolder("db");
    {
        GSqliteDatabase db;
        ASSERT_EQ(0u, db.Open(DbPath(folder, "kept.db"), false));
        ASSERT_EQ(0u, db.ExecNonQuery("CREATE TABLE t (x INTEGER); INSERT INTO t VALUES (42);"));
    }
    std::ofstream(folder + "/empty.db").close();
    const struct
    {
        const char* name;
        TUInt32 expected;
    } cases[] = {
        {"missing.db", GFileSystem::kFileNotFound},
        {"no/folder.db", GFileSystem::kFileNotFound},
        {"empty.db", 0},
        {"kept.db", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const GFileSystemSpec spec = DbPath(folder, c.name);
        GSharedLogCapture log;
        GSqliteDatabase db;
        // The second argument asks for the folder to be made, yet this mode wins: "no/folder.db"
        // is reported missing and "no" is not created.
        EXPECT_EQ(c.expected, db.Open(spec, true, GSqliteDatabase::kOpenMode_MustExist));
        EXPECT_EQ("", log.All());
        EXPECT_EQ(c.expected == 0, !db.IsClosed());
        // The answer and the disk must agree: success if and only if the file is there afterwards,
        // so a missing file was not created on the way.
        EXPECT_EQ(c.expected == 0, ::access(spec.GetFullPath().c_str(), F_OK) == 0);
    }
    EXPECT_NE(0, ::access((folder + "/no").c_str(), F_OK)) << "the folder of a missing file was made";
    GSqliteDatabase db;
    ASSERT_EQ(0u, db.Open(DbPath(folder, "kept.db"), false, GSqliteDatabase::kOpenMode_MustExist));
    EXPECT_EQ(42u, QueryCount(db, "SELECT x FROM t"));
}

TEST(GSqliteDatabaseTest, ClosedConnectionRefusesStatements)
{
    GSqliteDatabase db;
    EXPECT_EQ(GSqliteDatabase::kDatabaseNotAttached, db.ExecNonQuery("SELECT 1"));
    GSqliteResultset rs;
    EXPECT_EQ(GSqliteDatabase::kDatabaseNotAttached, db.ExecQuery("SELECT 1", &rs));
    // The missing result set is reported even though the connection is closed too: arguments are
    // checked before the connection's state. The null statement text below goes the same way.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, db.ExecQuery("SELECT 1", nullptr));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, db.ExecNonQuery(static_cast<const char*>(nullptr)));
    // Tells "no connection" apart from 0, which SQLite itself gives when nothing has been inserted
    // yet.
    EXPECT_EQ(-1, db.GetLastInsertRowID());
}

TEST(GSqliteDatabaseTest, PercentSignsAndQuotesRoundTripIntact)
{
    GSqliteDatabase db;
    ASSERT_EQ(0u, db.OpenInMemoryDatabase());
    EXPECT_TRUE(db.IsInMemoryDatabase());
    ASSERT_EQ(0u, db.ExecNonQuery("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)"));

    // Format directives, quotes, an attempt to end the literal early, and the empty string. None
    // contains a zero byte, which matters since c_str() below would cut the text there.
    const std::string tricky[] = {
        "it's 100%", "%s%s%s%n%n", "%Q %q %%", "'); DROP TABLE t; --", "50%% off \"quoted\"", "",
    };
    for (const std::string& value : tricky)
    {
        // Bound, quoted at build time with %Q, and quoted with EscapeString:
        // all three must store exactly the text given.
        ASSERT_EQ(0u, db.ExecNonQuery("DELETE FROM t"));
        ASSERT_EQ(0u, db.ExecNonQuery("INSERT INTO t (id, v) VALUES (1, ?1)",
                                      GSqliteBindValues(1, GSqliteBindValue(value))));
        // %Q puts the quotes around the value itself and doubles those inside, so the format text
        // has none around it.
        ASSERT_EQ(0u, db.ExecNonQuery(GSqliteDatabase::FormatSql(
                          "INSERT INTO t (id, v) VALUES (2, %Q)", value.c_str())));
        std::stringstream ss;
        ss << "INSERT INTO t (id, v) VALUES (3, " << GSqliteDatabase::EscapeString(value) << ")";
        ASSERT_EQ(0u, db.ExecNonQuery(&ss));

        GSqliteResultset rs;
        ASSERT_EQ(0u, db.ExecQuery(&rs, "SELECT v FROM t WHERE v = ?1 ORDER BY id",
                                   GSqliteBindValues(1, GSqliteBindValue(value))));
        // Three rows match only if all three ways stored equal text. For the empty value this also
        // shows that it was not turned into NULL, because NULL equals nothing in a WHERE clause.
        ASSERT_EQ(3u, rs.GetRowCount()) << value;
        for (unsigned int row = 0; row < 3; ++row)
        {
            std::string stored;
            ASSERT_EQ(0u, rs.GetValue(row, 0u, stored));
            EXPECT_EQ(value, stored);
        }
    }
    EXPECT_EQ("'it''s 100%'", GSqliteDatabase::EscapeString("it's 100%"));
    // A literal percent sign in a plain statement text is just a percent sign.
    EXPECT_EQ("100%", QueryText(db, "SELECT '100%'"));
    EXPECT_EQ("a%%b", QueryText(db, "SELECT 'a%%b'"));
}

TEST(GSqliteDatabaseTest, LoggedStatementShapeHidesLiterals)
{
    // A doubled quote belongs to its literal, so 'se''cret' becomes one '?' and not two.
    // Parameters and bare numbers stay as they are, and a literal that is never closed is hidden
    // up to the end of the text.
    EXPECT_EQ("INSERT INTO t VALUES ('?', ?1, '?')",
              GSqliteDatabase::GetStatementShape("INSERT INTO t VALUES ('se''cret', ?1, 'x')"));
    EXPECT_EQ("SELECT 1", GSqliteDatabase::GetStatementShape("SELECT 1"));
    EXPECT_EQ("'?'", GSqliteDatabase::GetStatementShape("'unterminated"));
}

TEST(GSqliteDatabaseTest, ReportsConstraintViolationsAndBadStatements)
{
    GSqliteDatabase db;
    ASSERT_EQ(0u, db.OpenInMemoryDatabase());
    ASSERT_EQ(0u, db.ExecNonQuery("CREATE TABLE t (v TEXT NOT NULL UNIQUE)"));
    ASSERT_EQ(0u, db.ExecNonQuery("INSERT INTO t VALUES ('a')"));
    EXPECT_EQ(GSqliteDatabase::kConstraintViolation, db.ExecNonQuery("INSERT INTO t VALUES ('a')"));
    // SQLite's own words come with each failure's code.
    EXPECT_EQ("UNIQUE constraint failed: t.v", GSqliteDatabase::GetLastErrorText());
    EXPECT_EQ(GSqliteDatabase::kConstraintViolation, db.ExecNonQuery("INSERT INTO t VALUES (NULL)"));
    EXPECT_EQ("NOT NULL constraint failed: t.v", GSqliteDatabase::GetLastErrorText());
    EXPECT_EQ(CoreErrorCodes::kDatabaseError, db.ExecNonQuery("SELEKT nothing"));
    EXPECT_EQ("near \"SELEKT\": syntax error", GSqliteDatabase::GetLastErrorText());
    // A parameter count that does not fit the statement is refused.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam,
              db.ExecNonQuery("INSERT INTO t VALUES (?1)", GSqliteBindValues()));
    // A SELECT given to ExecNonQuery runs; its rows are dropped.
    EXPECT_EQ(0u, db.ExecNonQuery("SELECT * FROM t"));
}

TEST(GSqliteDatabaseTest, QueryResultsReplaceOnSuccessAndStayOnFailure)
{
    GSqliteDatabase db;
    ASSERT_EQ(0u, db.OpenInMemoryDatabase());
    ASSERT_EQ(0u, db.ExecNonQuery("CREATE TABLE t (a INTEGER, b TEXT); "
                                  "INSERT INTO t VALUES (1, 'x'); INSERT INTO t VALUES (2, NULL);"));
    GSqliteResultset rs;
    ASSERT_EQ(0u, db.ExecQuery("SELECT a, b FROM t ORDER BY a", &rs));
    ASSERT_EQ(2u, rs.GetRowCount());
    ASSERT_EQ(2u, rs.GetColumnCount());
    EXPECT_EQ(CoreErrorCodes::kDatabaseError, db.ExecQuery("SELECT nope FROM t", &rs));
    EXPECT_EQ(2u, rs.GetRowCount());

    ASSERT_EQ(0u, db.ExecQuery("SELECT a FROM t WHERE a > 5", &rs));
    EXPECT_EQ(0u, rs.GetRowCount());
    // An empty result has no columns either, although the statement names one, so a caller cannot
    // learn the column names from it.
    EXPECT_EQ(0u, rs.GetColumnCount());

    // Several statements: rows of all of them, as sqlite3_get_table gives.
    ASSERT_EQ(0u, db.ExecQuery("SELECT a FROM t WHERE a = 1; SELECT a FROM t WHERE a = 2;", &rs));
    EXPECT_EQ(2u, rs.GetRowCount());
    // Rows gathered from several statements must have the same width: the first gives one column,
    // the second two, and the whole query fails.
    EXPECT_EQ(CoreErrorCodes::kDatabaseError,
              db.ExecQuery("SELECT a FROM t WHERE a = 1; SELECT a, b FROM t;", &rs));
}

TEST(GSqliteDatabaseTest, AttachDetachAndBackup)
{
    const std::string folder = FmTestMakeTempFolder("attach");
    GSqliteDatabase other;
    ASSERT_EQ(0u, other.Open(DbPath(folder, "other.db"), false));
    ASSERT_EQ(0u, other.ExecNonQuery("CREATE TABLE o (v TEXT); INSERT INTO o VALUES ('from other');"));
    other.Close();

    GSqliteDatabase db;
    ASSERT_EQ(0u, db.Open(DbPath(folder, "main.db"), false));
    // SQLite's own ATTACH would create the missing file, so its absence has to be found out first;
    // the next line checks that none was made.
    EXPECT_EQ(GFileSystem::kFileNotFound, db.AttachDatabase(DbPath(folder, "missing.db"), "m"));
    EXPECT_FALSE(GFileSystem::OSDoesFileExist(DbPath(folder, "missing.db")));
    // The name becomes part of the statement text and of later table names, so one that is no
    // plain identifier is refused before any SQL runs.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam,
              db.AttachDatabase(DbPath(folder, "other.db"), "x; DROP TABLE o"));
    ASSERT_EQ(0u, db.AttachDatabase(DbPath(folder, "other.db"), "aux1"));
    EXPECT_EQ("from other",
              QueryText(db, "SELECT v FROM " + GSqliteDatabase::AttachedDatabaseTableName("aux1", "o")));
    // The file may be attached, but the name is already taken, which SQLite reports as a general
    // error.
    EXPECT_EQ(CoreErrorCodes::kDatabaseError, db.AttachDatabase(DbPath(folder, "other.db"), "aux1"));

    // A stale master journal of this database goes; others' stay.
    GFileSystemSpec stale = DbPath(folder, "main.db-mjABC123");
    // Carries the name of the attached database, not of the main one, so detaching has to leave it
    // alone even though it lies in the same folder.
    GFileSystemSpec foreign = DbPath(folder, "other.db-mjXYZ");
    FILE* f1 = fopen(stale.GetFullPath().c_str(), "w");
    FILE* f2 = fopen(foreign.GetFullPath().c_str(), "w");
    ASSERT_TRUE(f1 && f2);
    fclose(f1);
    fclose(f2);
    ASSERT_EQ(0u, db.DetachDatabase("aux1"));
    EXPECT_FALSE(GFileSystem::OSDoesFileExist(stale));
    EXPECT_TRUE(GFileSystem::OSDoesFileExist(foreign));
    EXPECT_EQ(CoreErrorCodes::kDatabaseError, db.DetachDatabase("aux1"));

    ASSERT_EQ(0u, db.ExecNonQuery("CREATE TABLE m (v TEXT); INSERT INTO m VALUES ('kept');"));
    const GFileSystemSpec backup = DbPath(folder, "new/folder/backup.db");
    ASSERT_EQ(0u, db.BackupDatabase(backup));
    // An existing file is never written over: the second backup to the same path fails and the
    // first one is what the copy below reads.
    EXPECT_EQ(GFileSystem::kFileOrDirectoryAlreadyExists, db.BackupDatabase(backup));
    GSqliteDatabase copy;
    ASSERT_EQ(0u, copy.Open(backup, false));
    EXPECT_EQ("kept", QueryText(copy, "SELECT v FROM m"));
}

// The size a backup writes is the database's pages as a reader sees them:
// with pages still in the write-ahead log, more than the database file
// alone and less than the file with its log and index.
TEST(GSqliteDatabaseTest, BackupSizeIsTheSizeOfTheFileTheBackupWrites)
{
    const std::string folder = FmTestMakeTempFolder("backup-size");
    const GFileSystemSpec live = DbPath(folder, "live.db");
    GSqliteDatabase db;
    ASSERT_EQ(0u, db.Open(live, false));
    ASSERT_EQ(0u, db.EnableWriteAheadLogging());
    // Every page stays in the log, written over by each update.
    ASSERT_EQ(0u, db.ExecNonQuery("PRAGMA wal_autocheckpoint = 0;"));
    // The blob is far larger than a page, so the database's content outweighs what little the main
    // file holds before the log is copied into it.
    ASSERT_EQ(0u, db.ExecNonQuery("CREATE TABLE m (v BLOB); INSERT INTO m VALUES (zeroblob(200000));"));
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(0u, db.ExecNonQuery("UPDATE m SET v = randomblob(200000);"));
    TUInt64 nBytes = 0;
    ASSERT_EQ(0u, db.GetBackupSize(nBytes));
    const GFileSystemSpec backup = DbPath(folder, "backup.db");
    ASSERT_EQ(0u, db.BackupDatabase(backup));
    const auto size = [](const std::string& path)
    {
        std::error_code error;
        const auto n = std::filesystem::file_size(path, error);
        // A file that cannot be measured counts as 0 bytes, which keeps the sums below defined if
        // a companion is absent.
        return error ? 0 : static_cast<TUInt64>(n);
    };
    EXPECT_EQ(size(backup.GetFullPath()), nBytes);
    EXPECT_GT(nBytes, size(live.GetFullPath()));
    // The log holds the insert and five rewrites of the same pages, whereas the backup needs just
    // the latest copy of each. Adding up the files would therefore give several times the right
    // size.
    EXPECT_LT(nBytes, size(live.GetFullPath()) + size(live.GetFullPath() + "-wal") + size(live.GetFullPath() + "-shm"));
}

TEST(GSqliteDatabaseTest, WriteAheadLoggingOnFilesOnly)
{
    const std::string folder = FmTestMakeTempFolder("wal");
    GSqliteDatabase db;
    ASSERT_EQ(0u, db.Open(DbPath(folder, "w.db"), false));
    // Starts as true, so the false expected from a new file must have been written by the call.
    bool enabled = true;
    ASSERT_EQ(0u, db.IsWriteAheadLoggingEnabled(enabled));
    EXPECT_FALSE(enabled);
    ASSERT_EQ(0u, db.EnableWriteAheadLogging());
    ASSERT_EQ(0u, db.IsWriteAheadLoggingEnabled(enabled));
    EXPECT_TRUE(enabled);

    GSqliteDatabase mem;
    ASSERT_EQ(0u, mem.OpenInMemoryDatabase());
    // An in-memory database has no file for a log. The request succeeds all the same and changes
    // nothing, so callers need not tell the two kinds apart beforehand.
    ASSERT_EQ(0u, mem.EnableWriteAheadLogging());
    ASSERT_EQ(0u, mem.IsWriteAheadLoggingEnabled(enabled));
    EXPECT_FALSE(enabled);
}

TEST(GSqliteDatabaseTest, DetectsCorruptedFile)
{
    const std::string folder = FmTestMakeTempFolder("corrupt");
    const GFileSystemSpec spec = DbPath(folder, "c.db");
    {
        GSqliteDatabase db;
        ASSERT_EQ(0u, db.Open(spec, false));
        ASSERT_EQ(0u, db.ExecNonQuery("PRAGMA page_size=1024; CREATE TABLE t (v TEXT);"
                                      "CREATE INDEX ti ON t(v);"));
        for (int i = 0; i < 200; ++i)
            ASSERT_EQ(0u, db.ExecNonQuery("INSERT INTO t VALUES (?1)",
                                          GSqliteBindValues(1, GSqliteBindValue(std::string(50, 'a' + i % 26)))));
    }
    // Scribble over the index pages (third page onwards, keep the schema).
    FILE* f = fopen(spec.GetFullPath().c_str(), "r+b");
    ASSERT_TRUE(f);
    // The junk covers the bytes from 3 * 1024 + 100 = 3172 up to 5219. The first page, with the
    // file header and the schema, stays intact, so the file still opens.
    fseek(f, 3 * 1024 + 100, SEEK_SET);
    const std::string junk(2048, '\x5a');
    fwrite(junk.data(), 1, junk.size(), f);
    fclose(f);
    GSqliteDatabase db;
    // Opening succeeds on the damaged file; the damage shows only when CheckIntegrity walks
    // through the pages.
    ASSERT_EQ(0u, db.Open(spec, false));
    EXPECT_NE(0u, db.CheckIntegrity());
}

TEST(GSqliteDatabaseTest, DefensiveOpenRefusesSchemaTampering)
{
    const std::string folder = FmTestMakeTempFolder("defensive");
    const GFileSystemSpec spec = DbPath(folder, "restored.db");
    {
        GSqliteDatabase db;
        ASSERT_EQ(0u, db.Open(spec, false));
        ASSERT_EQ(0u, db.ExecNonQuery("CREATE TABLE t (v TEXT)"));
    }
    GSqliteDatabase db;
    ASSERT_EQ(0u, db.Open(spec, false, GSqliteDatabase::kOpenMode_Defensive));
    EXPECT_NE(0u, db.ExecNonQuery("PRAGMA writable_schema=ON; "
                                  "UPDATE sqlite_master SET sql='CREATE TABLE t (w TEXT)';"));
    // With trusted_schema off, triggers and views may call only functions registered as innocuous.
    // The trigger below is stored in the schema and calls one that is not.
    EXPECT_EQ("0", QueryText(db, "PRAGMA trusted_schema"));
    // Schema text of a foreign file cannot call the recording functions.
    EXPECT_NE(0u, db.ExecNonQuery("CREATE TRIGGER tr AFTER INSERT ON t BEGIN "
                                  "SELECT SqliteDatabaseFunc_Insert('t', new.v); END; "
                                  "INSERT INTO t VALUES ('x');"));
}

TEST(GSqliteDatabaseTest, RecordingTriggerTextMatchesLayout)
{
    // A std::set hands its names out sorted, so the trigger lists new.id, new.name, old.name
    // whatever the order given here.
    std::set<std::string> refs = {"new.name", "old.name", "new.id"};
    EXPECT_EQ("CREATE TEMPORARY TRIGGER T_update_row_trigger AFTER UPDATE ON T\n"
              " BEGIN \n"
              "  SELECT SqliteDatabaseFunc_Update(\"T\", new.id, new.name, old.name);\n"
              " END ; \n",
              GSqliteDatabase::GetRecordingTriggerSql(kDatabaseChangeType_Update, "T", refs));
    EXPECT_EQ("CREATE TEMPORARY TRIGGER Item_insert_row_trigger AFTER INSERT ON Item\n"
              " BEGIN \n"
              "  SELECT SqliteDatabaseFunc_Insert(\"Item\", new.id);\n"
              " END ; \n",
              GSqliteDatabase::GetRecordingTriggerSql(kDatabaseChangeType_Insert, "Item",
                                                      std::set<std::string>{"new.id"}));
    // Without columns there is nothing to record, and the answer is an empty text instead of a
    // trigger. A change type outside the enumeration, such as the 7 below, is answered in the same
    // way.
    EXPECT_EQ("", GSqliteDatabase::GetRecordingTriggerSql(kDatabaseChangeType_Delete, "T",
                                                          std::set<std::string>()));
    EXPECT_EQ("", GSqliteDatabase::GetRecordingTriggerSql(
                      static_cast<ESqliteDatabaseChangeType>(7), "T", refs));
    EXPECT_EQ("old.x", GSqliteDatabase::GetRecordingTriggerColumnName("x", kSqliteColumnTriggerRef_Old));
    EXPECT_EQ("new.x", GSqliteDatabase::GetRecordingTriggerColumnName("x", kSqliteColumnTriggerRef_New));
    EXPECT_EQ("", GSqliteDatabase::GetRecordingTriggerColumnName(
                      "x", static_cast<ESqliteColumnTriggerRef>(5)));
    EXPECT_EQ("d.t.c", GSqliteDatabase::GenerateFullColumnName("d", "t", "c"));
    // An empty database name drops the prefix together with its dot. AttachedDatabaseTableName,
    // below, keeps the dot and gives ".t", so the two are not interchangeable for an empty name.
    EXPECT_EQ("t.c", GSqliteDatabase::GenerateFullColumnName("", "t", "c"));
    EXPECT_EQ(".t", GSqliteDatabase::AttachedDatabaseTableName("", "t"));
}

// Another connection holds the write lock for a while: the busy statement
// waits and succeeds, and the statements before it in the same text are not
// run a second time.
TEST(GSqliteDatabaseTest, BusyRetryRerunsOnlyTheStatementThatWasBusy)
{
    const std::string folder = FmTestMakeTempFolder("busy");
    const GFileSystemSpec spec = DbPath(folder, "busy.db");
    {
        GSqliteDatabase setup;
        ASSERT_EQ(0u, setup.Open(spec, false));
        ASSERT_EQ(0u, setup.ExecNonQuery("CREATE TABLE t (v INTEGER)"));
    }

    // The two flags make the threads meet: `locked` tells that the holder has the write lock,
    // `release` that the writer is ready to run into it.
    std::atomic<bool> locked(false);
    std::atomic<bool> release(false);
    std::thread holder([&]() {
        GSqliteDatabase db;
        ASSERT_EQ(0u, db.Open(spec, false));
        ASSERT_EQ(0u, db.BeginOuterTransaction(kTransactionType_Immediate));
        ASSERT_EQ(0u, db.ExecNonQuery("INSERT INTO t VALUES (1)"));
        locked = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // The lock is kept for another 200 ms after the signal, so the writer's statement is under
        // way and finds it taken.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(0u, db.EndOuterTransaction(true));
    });
    while (!locked)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));

    std::thread writer([&]() {
        GSqliteDatabase db;
        ASSERT_EQ(0u, db.Open(spec, false));
        // A temporary table lives in a database private to this connection, so it can be written
        // while the holder locks the shared file.
        ASSERT_EQ(0u, db.ExecNonQuery("CREATE TEMP TABLE runs (n INTEGER)"));
        release = true;
        const auto start = std::chrono::steady_clock::now();
        // The first statement touches only this connection's temp table; the
        // second needs the write lock the holder has.
        EXPECT_EQ(0u, db.ExecNonQuery("INSERT INTO temp.runs VALUES (1); INSERT INTO t VALUES (2);"));
        // Half of the 200 ms for which the holder keeps the lock. The clock starts a little after
        // the signal, so the full time could not be demanded.
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
        // One row means one run: had the whole text been repeated after the wait, the first INSERT
        // would have left two. The count of t is 2, the holder's row and the writer's.
        EXPECT_EQ(1u, QueryCount(db, "SELECT count(*) FROM temp.runs"));
        EXPECT_EQ(2u, QueryCount(db, "SELECT count(*) FROM t"));
    });
    writer.join();
    holder.join();
}

// One thread writes in transactions back to back, as the agent's start-up
// pass does; a single write of another thread that meets the lock gets its
// turn after the transaction in progress, not after the whole run.
TEST(GSqliteDatabaseTest, AWaitingWriteGetsInBetweenAnotherThreadsBackToBackTransactions)
{
    const std::string folder = FmTestMakeTempFolder("turns");
    const GFileSystemSpec spec = DbPath(folder, "turns.db");
    {
        GSqliteDatabase setup;
        ASSERT_EQ(0u, setup.Open(spec, false));
        // Writes to the file go one at a time, so seq records their order and later shows how many
        // of the loop's came before the other one.
        ASSERT_EQ(0u, setup.ExecNonQuery("CREATE TABLE t (seq INTEGER PRIMARY KEY AUTOINCREMENT, who TEXT)"));
    }
    // Sixty transactions of at least 10 ms each hold the lock for 600 ms or more in all, with
    // hardly a gap between them.
    const int kRuns = 60;
    std::atomic<bool> running(false);
    std::thread loop([&]() {
        GSqliteDatabase db;
        ASSERT_EQ(0u, db.Open(spec, false));
        for (int i = 0; i < kRuns; ++i)
        {
            ASSERT_EQ(0u, db.BeginOuterTransaction(kTransactionType_Immediate));
            ASSERT_EQ(0u, db.ExecNonQuery("INSERT INTO t (who) VALUES ('loop')"));
            // Set inside the first transaction, so the other thread starts only when the lock is
            // in use and the loop still has almost all of its turns ahead.
            running = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ASSERT_EQ(0u, db.EndOuterTransaction(true));
        }
    });
    while (!running)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    GSqliteDatabase other;
    ASSERT_EQ(0u, other.Open(spec, false));
    EXPECT_EQ(0u, other.ExecNonQuery("INSERT INTO t (who) VALUES ('other')"));
    loop.join();

    // All 60 rows of the loop and the one other row: nobody's write was lost or given up while the
    // two competed.
    EXPECT_EQ(static_cast<unsigned int>(kRuns) + 1, QueryCount(other, "SELECT count(*) FROM t"));
    // Room for a loaded machine: the other write waits for a few of the
    // loop's transactions at most, never for most of them.
    EXPECT_LT(QueryCount(other, "SELECT count(*) FROM t WHERE seq < (SELECT seq FROM t WHERE who = 'other')"),
              static_cast<unsigned int>(kRuns) / 2);
}

TEST(GSqliteDatabaseTest, LogsNeverCarryBoundOrQuotedValues)
{
    // Created before the connection, so whatever opening it logs is captured as well.
    GSharedLogCapture capture;
    GSqliteDatabase db;
    ASSERT_EQ(0u, db.OpenInMemoryDatabase());
    ASSERT_EQ(0u, db.ExecNonQuery("CREATE TABLE s (k TEXT UNIQUE, secret TEXT)"));

    // At the default level a constraint violation writes nothing.
    ASSERT_EQ(0u, db.ExecNonQuery("INSERT INTO s VALUES ('a', 'x')"));
    capture.Clear();
    EXPECT_EQ(GSqliteDatabase::kConstraintViolation, db.ExecNonQuery("INSERT INTO s VALUES ('a', 'y')"));
    EXPECT_TRUE(capture.Lines().empty());

    // At debug level each statement is traced and a failure is logged with its text, which are the
    // two places where a value could slip out.
    capture.SetLevel("Database", GLogger::kLoggingLevel_Debug);
    // Carries its secret as a bound value, which must not be written next to the statement. The
    // failing statement below has its secret inside the text, where only the replacement of
    // literals hides it.
    ASSERT_EQ(0u, db.ExecNonQuery("INSERT INTO s VALUES (?1, ?2)",
                                  GSqliteBindValues{GSqliteBindValue("b"),
                                                    GSqliteBindValue("hunter2-bound")}));
    EXPECT_NE(0u, db.ExecNonQuery(GSqliteDatabase::FormatSql(
                      "INSERT INTO nosuchtable VALUES (%Q)", "hunter2-quoted")));

    // Without these flags an empty log would pass the search for the secret. They prove that both
    // kinds of line were written, with "?1, ?2" in one and '?' in the other.
    bool sawTrace = false;
    bool sawStatementLine = false;
    for (const std::string& line : capture.Lines())
    {
        EXPECT_EQ(std::string::npos, line.find("hunter2")) << line;
        sawTrace = sawTrace || line.find("[SQL Trace] 'INSERT INTO s VALUES (?1, ?2)'") != std::string::npos;
        sawStatementLine =
            sawStatementLine || line.find("INSERT INTO nosuchtable VALUES ('?')") != std::string::npos;
    }
    EXPECT_TRUE(sawTrace);
    EXPECT_TRUE(sawStatementLine);
}

// Statements kept prepared by their text must behave as freshly prepared
// ones: no values left from the run before, no lock held between runs, the
// schema of now, and the same results when the text runs inside itself.
TEST(GSqliteDatabaseTest, KeptStatementsBehaveAsFreshOnes)
{
    const std::string folder = FmTestMakeTempFolder("kept");
    const GFileSystemSpec spec = DbPath(folder, "kept.db");
    GSqliteDatabase db;
    ASSERT_EQ(0u, db.Open(spec, false));
    ASSERT_EQ(0u, db.ExecNonQuery("CREATE TABLE t (k INTEGER, v TEXT)"));

    // The same text is used for each run, as a statement is found again by its text and any
    // difference would prepare a new one.
    const std::string insert = "INSERT INTO t VALUES (?1, ?2)";
    for (int i = 0; i < 3; ++i)
    {
        // The bound text dies with the call; the kept statement must not keep it.
        std::string value = "value " + std::to_string(i);
        ASSERT_EQ(0u, db.ExecNonQuery(insert, GSqliteBindValues{GSqliteBindValue(i), GSqliteBindValue(value)}));
    }
    // Run without values: parameters are unbound (NULL), as in a new statement.
    ASSERT_EQ(0u, db.ExecNonQuery(insert));
    // The last values bound were 2 and "value 2". Had they stayed with the kept statement, this
    // row would repeat them instead of holding two NULLs.
    EXPECT_EQ(1u, QueryCount(db, "SELECT count(*) FROM t WHERE k IS NULL AND v IS NULL"));
    EXPECT_EQ("value 2", QueryText(db, "SELECT v FROM t WHERE k = 2"));
    // A wrong number of values is still refused.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, db.ExecNonQuery(insert, GSqliteBindValues(1, GSqliteBindValue(9))));

    // A query that ran holds no read lock: another connection can take the
    // exclusive lock right after it.
    const std::string select = "SELECT k, v FROM t ORDER BY k";
    GSqliteResultset rs;
    ASSERT_EQ(0u, db.ExecQuery(&rs, select));
    // The second run is the one that uses the kept statement, so both a first and a repeated run
    // have to end without a lock.
    ASSERT_EQ(0u, db.ExecQuery(&rs, select));
    {
        GSqliteDatabase other;
        ASSERT_EQ(0u, other.Open(spec, false));
        // The file uses a rollback journal, where an exclusive transaction cannot begin while
        // another connection still reads. A kept statement that was not reset would make this
        // fail.
        ASSERT_EQ(0u, other.ExecNonQuery("BEGIN EXCLUSIVE TRANSACTION; COMMIT TRANSACTION;"));
    }

    // After the schema changes the same text sees the new columns.
    ASSERT_EQ(0u, db.ExecNonQuery("DROP TABLE t; CREATE TABLE t (k INTEGER, v TEXT, extra TEXT DEFAULT 'x');"
                                  "INSERT INTO t (k, v) VALUES (7, 'seven');"));
    ASSERT_EQ(0u, db.ExecQuery(&rs, "SELECT * FROM t"));
    ASSERT_EQ(3u, rs.GetColumnCount());
    // This text was prepared against the table that has since been dropped; it must find the new
    // one, with its single row.
    ASSERT_EQ(0u, db.ExecQuery(&rs, select));
    ASSERT_EQ(1u, rs.GetRowCount());
    std::string v;
    EXPECT_EQ(0u, rs.GetValue(0, std::string("v"), v));
    EXPECT_EQ("seven", v);

    // Closing with statements kept really closes: the file can go at once.
    db.Close();
    // sqlite3_close refuses to close while prepared statements exist, so the kept ones have to be
    // finalized first.
    EXPECT_TRUE(db.IsClosed());
    ASSERT_EQ(0u, GFileSystem::OSDeleteFile(spec));
}

// What answers kept from a database rely on: every commit, by this
// connection or another, and every open gives another version; reads alone
// keep it.
TEST(GSqliteDatabaseTest, TheContentVersionChangesWithEveryCommitAndOpenAndNotWithReads)
{
    const std::string folder = FmTestMakeTempFolder("version");
    const GFileSystemSpec spec = DbPath(folder, "v.db");
    for (const bool wal : {false, true})
    {
        SCOPED_TRACE(wal ? "write-ahead log" : "rollback journal");
        // The second round starts from a new file; the connections of the first went out of scope
        // with its loop body.
        std::filesystem::remove(spec.GetFullPath());
        GSqliteDatabase db, other;
        ASSERT_EQ(0u, db.Open(spec, false));
        ASSERT_EQ(0u, other.Open(spec, false));
        // The mode is stored in the file, so setting it through db makes the other connection use
        // the log as well.
        if (wal)
        {
            ASSERT_EQ(0u, db.EnableWriteAheadLogging());
        }
        ASSERT_EQ(0u, other.ExecNonQuery("CREATE TABLE t (x INTEGER); INSERT INTO t VALUES (1);"));

        GSqliteDatabase::SContentVersion before, after;
        ASSERT_EQ(0u, db.GetContentVersion(before));
        EXPECT_EQ(1u, QueryCount(db, "SELECT x FROM t"));
        ASSERT_EQ(0u, db.GetContentVersion(after));
        EXPECT_EQ(before, after) << "a read";

        // The changes run in this order on the same two connections, and each starts from the
        // state the one before has left.
        const struct
        {
            const char* change;
            std::function<void()> apply;
        } changes[] = {
            {"another connection's commit", [&] { ASSERT_EQ(0u, other.ExecNonQuery("UPDATE t SET x = 2")); }},
            {"this connection's commit", [&] { ASSERT_EQ(0u, db.ExecNonQuery("UPDATE t SET x = 3")); }},
            {"an update that sets the same value", [&] { ASSERT_EQ(0u, db.ExecNonQuery("UPDATE t SET x = 3")); }},
            {"a reopen after another connection's commit",
             [&]
             {
                 // The commit falls in the time when db is closed, so it cannot be noticed as it
                 // happens; the version after the reopen has to differ all the same.
                 db.Close();
                 ASSERT_EQ(0u, other.ExecNonQuery("UPDATE t SET x = 4"));
                 ASSERT_EQ(0u, db.Open(spec, false));
             }},
            {"a reopen alone",
             [&]
             {
                 // Nothing in the file changes here. The version differs anyway, so an answer kept
                 // from before a close is never taken as valid after it.
                 db.Close();
                 ASSERT_EQ(0u, db.Open(spec, false));
             }},
            {"another process's commit",
             [&]
             {
                 const pid_t child = fork();
                 ASSERT_NE(-1, child);
                 if (child == 0)
                 {
                     // The child works on a connection of its own, as SQLite connections must not
                     // be used across a fork. _exit skips the destructors and exit handlers that
                     // the child inherited from the test.
                     GSqliteDatabase writer;
                     _exit(writer.Open(spec, false) == 0 && writer.ExecNonQuery("UPDATE t SET x = 5") == 0 ? 0 : 1);
                 }
                 int status = 0;
                 ASSERT_EQ(child, waitpid(child, &status, 0));
                 ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
             }},
        };
        for (const auto& c : changes)
        {
            // Asked twice before: the second answer may be the kept one.
            ASSERT_EQ(0u, db.GetContentVersion(before));
            ASSERT_EQ(0u, db.GetContentVersion(before));
            c.apply();
            ASSERT_EQ(0u, db.GetContentVersion(after));
            EXPECT_NE(before, after) << c.change;
            // After the change the answer has to settle: asked again with nothing done in between,
            // it is the same. A version that differed each time would pass the check above and
            // make kept answers useless.
            ASSERT_EQ(0u, db.GetContentVersion(before));
            EXPECT_EQ(before, after) << c.change << ", then nothing";
        }
        // The check never makes the log's files for a database without one.
        EXPECT_EQ(wal, std::filesystem::exists(spec.GetFullPath() + "-shm"));
    }
    GSqliteDatabase closed;
    GSqliteDatabase::SContentVersion version;
    EXPECT_NE(0u, closed.GetContentVersion(version));
}

// A connection that leaves the write-ahead log, or is asked its mode, still
// sees every commit of another connection.
TEST(GSqliteDatabaseTest, TheContentVersionFollowsAConnectionThatLeavesTheLog)
{
    const std::string folder = FmTestMakeTempFolder("version-mode");
    const GFileSystemSpec spec = DbPath(folder, "m.db");
    GSqliteDatabase db, other;
    ASSERT_EQ(0u, db.Open(spec, false));
    ASSERT_EQ(0u, db.EnableWriteAheadLogging());
    ASSERT_EQ(0u, db.ExecNonQuery("CREATE TABLE t (x INTEGER); INSERT INTO t VALUES (1);"));
    GSqliteDatabase::SContentVersion before, after;
    // The file starts with the log on, so the rounds leave it, enter it again and leave it once
    // more.
    for (const char* mode : {"DELETE", "WAL", "DELETE"})
    {
        SCOPED_TRACE(mode);
        ASSERT_EQ(0u, db.GetContentVersion(before));
        ASSERT_EQ(0u, db.GetContentVersion(before));
        // Leaving the log needs the file to itself.
        other.Close();
        ASSERT_EQ(0u, db.ExecNonQuery(std::string("PRAGMA journal_mode = ") + mode));
        ASSERT_EQ(0u, other.Open(spec, false));
        // Asked twice again after the switch, so that any answer the connection keeps belongs to
        // the new mode before the other one commits.
        ASSERT_EQ(0u, db.GetContentVersion(before));
        ASSERT_EQ(0u, db.GetContentVersion(before));
        ASSERT_EQ(0u, other.ExecNonQuery("UPDATE t SET x = x + 1"));
        ASSERT_EQ(0u, db.GetContentVersion(after));
        EXPECT_NE(before, after);
        bool wal = false;
        ASSERT_EQ(0u, db.IsWriteAheadLoggingEnabled(wal));
        ASSERT_EQ(0u, other.ExecNonQuery("UPDATE t SET x = x + 1"));
        // The two variables change roles here: `after` still has the version from before this last
        // commit, and `before` receives the newer one.
        ASSERT_EQ(0u, db.GetContentVersion(before));
        EXPECT_NE(before, after) << "after the mode was asked";
        // Nor does the check make the log's index for a file without a log.
        EXPECT_EQ(std::string(mode) == "WAL", std::filesystem::exists(spec.GetFullPath() + "-shm"));
    }
}

TEST(GSqliteDatabaseTest, BoundRowsGiveEachCellAsBoundAndNothingForAnythingElse)
{
    GSqliteDatabase db;
    ASSERT_EQ(0u, db.OpenInMemoryDatabase());
    // Rows of 5, 1, 0 and 9 cells, to try short, empty and overlong ones. The blob is given its
    // length because a plain literal would end at the zero byte, and the smallest 64-bit integer
    // is written as a difference since its digits alone do not fit the type.
    const auto rows = std::make_shared<GSqliteRows>(GSqliteRows{
        {7, std::string("it's"), 2.5, GSqliteBindValue::Null(), GSqliteBindValue::Blob(std::string("\x01\x00", 2))},
        {-9223372036854775807LL - 1},
        {},
        {0, 1, 2, 3, 4, 5, 6, 7, 8},
    });
    // quote() shows the type of a cell with its value: text in quotes, a blob as X'0100', a
    // missing cell as the word NULL. It is needed for NULL above all, since joining a bare NULL
    // with || would make the whole line NULL.
    const std::string sql =
        "SELECT seq || ':' || quote(c0) || ',' || quote(c1) || ',' || quote(c2) || ',' || "
        "quote(c3) || ',' || quote(c4) || ',' || quote(c7) FROM bound_rows( ?1 )";
    // The text stays the same for each call and only the bound value changes, so calls after the
    // first can run the kept statement.
    const auto listed = [&](const GSqliteBindValue& bound)
    {
        GSqliteResultset rs;
        EXPECT_EQ(0u, db.ExecQuery(&rs, sql, GSqliteBindValues{bound}));
        std::vector<std::string> lines;
        for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
        {
            std::string line;
            EXPECT_EQ(0u, rs.GetValue(row, 0u, line));
            lines.push_back(line);
        }
        return lines;
    };
    // Past a row's end a cell is NULL; a ninth cell is not read.
    EXPECT_EQ((std::vector<std::string>{"0:7,'it''s',2.5,NULL,X'0100',NULL",
                                        "1:-9223372036854775808,NULL,NULL,NULL,NULL,NULL",
                                        "2:NULL,NULL,NULL,NULL,NULL,NULL", "3:0,1,2,3,4,7"}),
              listed(GSqliteBindValue::Rows(rows)));
    // The statement kept from that run reads the rows bound next.
    const auto other = std::make_shared<GSqliteRows>(GSqliteRows{{std::string("next")}});
    // A single line numbered 0: both the row count and seq start afresh, and nothing of the four
    // rows bound before is left.
    EXPECT_EQ((std::vector<std::string>{"0:'next',NULL,NULL,NULL,NULL,NULL"}), listed(GSqliteBindValue::Rows(other)));
    // Anything but rows gives no row, as does an empty set of rows.
    for (const GSqliteBindValue& bound :
         {GSqliteBindValue(std::string("[[1,2]]")), GSqliteBindValue(5), GSqliteBindValue::Null(),
          GSqliteBindValue::Rows(std::make_shared<GSqliteRows>())})
        EXPECT_TRUE(listed(bound).empty());

    // A batch that one statement reads twice: in a join and in a sub-query.
    ASSERT_EQ(0u, db.ExecNonQuery("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT); INSERT INTO t VALUES (1, 'a'); "
                                  "INSERT INTO t VALUES (2, 'b'); INSERT INTO t VALUES (3, 'c');"));
    const auto batch = std::make_shared<GSqliteRows>(GSqliteRows{{3, std::string("z")}, {1, std::string("y")}});
    // One bound value serves both uses of `batch`. Its rows name the ids 3 and 1, so these become
    // "z" and "y", while row 2 is not in the batch and keeps "b".
    ASSERT_EQ(0u, db.ExecNonQuery("WITH batch AS ( SELECT c0 AS id, c1 AS v FROM bound_rows( ?1 ) ) UPDATE t SET v = "
                                  "batch.v FROM batch WHERE t.id = batch.id AND t.id IN ( SELECT id FROM batch )",
                                  GSqliteBindValues{GSqliteBindValue::Rows(batch)}));
    // The inner query sorts by id before the values are joined, which gives "y,b,z" although the
    // batch listed id 3 first.
    EXPECT_EQ("y,b,z", QueryText(db, "SELECT group_concat(v, ',') FROM ( SELECT v FROM t ORDER BY id )"));

    // Schema text cannot read a caller's rows.
    ASSERT_EQ(0u, db.ExecNonQuery("CREATE VIEW w AS SELECT c0 FROM bound_rows( NULL )"));
    GSqliteResultset rs;
    // A NULL argument gives no rows in a direct query, as shown above, so only an error proves
    // that the view was refused. Creating the view succeeds; reading it is what fails.
    EXPECT_NE(0u, db.ExecQuery(&rs, "SELECT * FROM w"));
}
