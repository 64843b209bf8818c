// Which files of the disk are database files of this process, or their
// companions, whatever name or link leads to them.

#include "GSqliteDatabaseFiles.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "FmTestSandbox.h"
#include "GFileSystemSpec.h"
#include "GSqliteDatabase.h"

TEST(GSqliteDatabaseFilesTest, AnOpenedDatabaseAndItsCompanionsAreKnownByAnyNameThatLeadsToThem)
{
    const std::string folder = FmTestMakeTempFolder("dbfiles");
    const std::string path = folder + "/Library.db";
    GSqliteDatabase db;
    ASSERT_EQ(0u, db.Open(GFileSystemSpec(path), false, GSqliteDatabase::kOpenMode_Normal));
    ASSERT_EQ(0u, db.EnableWriteAheadLogging());
    ASSERT_EQ(0u, db.ExecNonQuery("CREATE TABLE t (x) ;"));
    // A journal as a rollback would leave it, made after the open.
    std::ofstream(path + "-journal").flush();
    std::ofstream(folder + "/Library.db-walrus") << "x";
    std::ofstream(folder + "/Other.db") << "x";
    std::ofstream(folder + "/Other.db-wal") << "x";
    ASSERT_EQ(0, ::symlink(path.c_str(), (folder + "/link").c_str()));
    ASSERT_EQ(0, ::symlink((path + "-wal").c_str(), (folder + "/wal-link").c_str()));
    ASSERT_EQ(0, ::link(path.c_str(), (folder + "/second-name").c_str()));
    ASSERT_EQ(0, ::symlink(folder.c_str(), (folder + "-folder-link").c_str()));
    // Second names of the companions, in a folder of fonts: no suffix tells.
    const std::string fonts = FmTestMakeTempFolder("dbfiles-fonts");
    ASSERT_EQ(0, ::link((path + "-shm").c_str(), (fonts + "/shm.ttf").c_str()));
    ASSERT_EQ(0, ::link((path + "-wal").c_str(), (fonts + "/wal.otf").c_str()));
    ASSERT_EQ(0, ::link((path + "-journal").c_str(), (fonts + "/journal.pfb").c_str()));
    std::ofstream(fonts + "/plain.ttf") << "x";

    const struct
    {
        std::string path;
        bool known;
    } cases[] = {
        {path, true},
        {path + "-wal", true},
        {path + "-shm", true},
        {path + "-journal", true},
        {folder + "/link", true},
        {folder + "/wal-link", true},
        {folder + "/second-name", true},
        {folder + "-folder-link/Library.db-shm", true},
        {fonts + "/shm.ttf", true},
        {fonts + "/wal.otf", true},
        {fonts + "/journal.pfb", true},
        {fonts + "/plain.ttf", false},
        {folder + "/Library.db-walrus", false},
        {folder + "/Other.db", false},
        {folder + "/Other.db-wal", false},
        {folder + "/nothing.db", false},
        {folder + "/Other.db-journal", false},
        {folder, false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.known, GSqliteDatabaseFiles::IsDatabaseOrCompanion(c.path)) << c.path;
}

TEST(GSqliteDatabaseFilesTest, ACompanionMadeAgainAfterTheOpenIsKnownByItsNewFileAndItsOldOneIsNot)
{
    const std::string folder = FmTestMakeTempFolder("dbfiles-again");
    const std::string path = folder + "/Library.db";
    GSqliteDatabase db;
    ASSERT_EQ(0u, db.Open(GFileSystemSpec(path), false, GSqliteDatabase::kOpenMode_Normal));
    // A rollback journal, linked under another name, then made anew, as the
    // next transaction would: the new file is the companion, the old one a
    // plain file.
    std::ofstream(path + "-journal") << "old";
    ASSERT_EQ(0, ::link((path + "-journal").c_str(), (folder + "/old.ttf").c_str()));
    EXPECT_TRUE(GSqliteDatabaseFiles::IsDatabaseOrCompanion(folder + "/old.ttf"));
    ASSERT_EQ(0, ::unlink((path + "-journal").c_str()));
    // Between two writes: a walk that listed the journal and meets no file
    // at its name opens nothing there.
    EXPECT_TRUE(GSqliteDatabaseFiles::IsDatabaseOrCompanion(path + "-journal"));
    std::ofstream(path + "-journal") << "new";
    ASSERT_EQ(0, ::link((path + "-journal").c_str(), (folder + "/new.ttf").c_str()));
    EXPECT_TRUE(GSqliteDatabaseFiles::IsDatabaseOrCompanion(folder + "/new.ttf"));
    EXPECT_FALSE(GSqliteDatabaseFiles::IsDatabaseOrCompanion(folder + "/old.ttf"));
}
