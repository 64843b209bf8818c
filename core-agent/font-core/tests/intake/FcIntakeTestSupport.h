#pragma once

// Test helpers of the font intake: services whose vault lies in the test's
// folder and whose connectors run the built Shapeforge (failing on one file
// like a helper that crashes on it), a fresh standalone font database with
// one library, and DejaVu fixtures copied where a test may change them.

#include <gtest/gtest.h>

#include <atomic>
#include <boost/make_shared.hpp>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "FmTestSandbox.h"
#include "GDateTime.h"
#include "GFileSystem.h"
#include "GFontIntakeServices.h"
#include "GOrchidraConfig.h"
#include "GOrchidraSchemaDef.h"
#include "GOrchidraSql.h"
#include "GShapeforgeConnector.h"
#include "GShapeforgeKeys.h"
#include "GSqliteDatabase.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GSqliteResultset.h"

inline const char* FcDejaVuFolder()
{
    return "/usr/share/fonts/truetype/dejavu";
}

// A connector to the built helper that answers like a crashed helper for one file.
class FcTestConnector : public GShapeforgeConnector
{
public:
    explicit FcTestConnector(const std::string& crashOn)
        : GShapeforgeConnector(GFileSystemSpec(FM_SHAPEFORGE_FOLDER)), mCrashOn(crashOn)
    {
    }
    TUInt32 ProcessFile(const GKVTree& request, GKVTree& reply) override
    {
        std::string file;
        if (const GValue* value = request.GetValuePtrForKey(GShapeforgeKeys::GetFontFileToAdd()))
            (void)value->GetUTF8StringValue(file, 0);
        if (!mCrashOn.empty() && file == mCrashOn)
            return kShapeforgeCrashed;
        return GShapeforgeConnector::ProcessFile(request, reply);
    }

private:
    std::string mCrashOn;
};

class FcIntakeServices : public GFontIntakeServices
{
public:
    // The vault is the configured one (inside the test's own home), where
    // stored vault paths resolve.
    FcIntakeServices()
    {
        GFileSystemSpec root;
        EXPECT_EQ(0u, GOrchidraConfig::GetVaultDirectory(root));
        if (!GFileSystem::OSDoesDirectoryExist(root))
        {
            EXPECT_EQ(0u, GFileSystem::OSCreateDirectory(root, true));
        }
        mVaultRoot = root.GetFullPath();
    }

    TUInt32 GetIsLoggedIn(bool& isLoggedIn) override
    {
        isLoggedIn = mLoggedIn.load();
        return 0;
    }
    std::unique_ptr<GShapeforgeConnector> NewShapeforgeConnector() override
    {
        ++mConnectors;
        return std::make_unique<FcTestConnector>(mCrashOn);
    }

    std::string mVaultRoot;
    std::string mCrashOn;
    std::atomic<bool> mLoggedIn{true};
    std::atomic<int> mConnectors{0};
};

// A fresh standalone database as the shared connection manager's file, the
// services installed, one local library.
class FcIntakeDatabase
{
public:
    void SetUp()
    {
        mRoot = FmTestMakeTempFolder("intake");
        ASSERT_EQ(0u, GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true));
        ASSERT_EQ(0u, GSqliteDatabaseConnMgr::GetSharedInstance().SetDatabase(
                          GFileSystemSpec(mRoot + "/fonts.db"), boost::make_shared<GOrchidraSchemaDef>()));
        ASSERT_EQ(0u, GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(mDb, true, false));
        mServices = std::make_shared<FcIntakeServices>();
        GFontIntakeServices::Install(mServices);
        mLibrary = AddLibrary("Mine");
        mFiles = mRoot + "/files";
        ASSERT_EQ(0u, GFileSystem::OSCreateDirectory(GFileSystemSpec(mFiles), true));
    }
    void TearDown()
    {
        GFontIntakeServices::Install(nullptr);
        mDb.reset();
        (void)GSqliteDatabaseConnMgr::GetSharedInstance().RemoveConnection();
    }

    unsigned int AddLibrary(const std::string& name, EWorkgroupType type = kWorkgroupType_LocalPersonal)
    {
        unsigned int id = 0;
        EXPECT_EQ(0u, GOrchidraSql::InsertWorkgroupRow(mDb, name, type, "--", GDateTime(), "--", GDateTime(),
                                                       GUuid::kEmptyUuid, 0, id));
        return id;
    }
    // The first column of every row.
    std::vector<std::string> Column(const std::string& sql)
    {
        GSqliteResultset rs;
        EXPECT_EQ(0u, mDb->ExecQuery(&rs, sql)) << sql;
        std::vector<std::string> values;
        for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
        {
            char* raw = nullptr;
            rs.GetRawValue(row, 0, raw);
            values.push_back(raw ? raw : "");
        }
        return values;
    }
    long long Count(const std::string& fromWhere)
    {
        const std::vector<std::string> values = Column("SELECT count(*) FROM " + fromWhere);
        return values.empty() ? -1 : std::stoll(values[0]);
    }

    // The DejaVu file copied into folder (made when missing); its path.
    std::string Copy(const std::string& name, const std::string& folder)
    {
        if (!GFileSystem::OSDoesDirectoryExist(GFileSystemSpec(folder)))
        {
            EXPECT_EQ(0u, GFileSystem::OSCreateDirectory(GFileSystemSpec(folder), true));
        }
        const std::string to = folder + "/" + name;
        std::ifstream in(std::string(FcDejaVuFolder()) + "/" + name, std::ios::binary);
        std::ofstream out(to, std::ios::binary | std::ios::trunc);
        out << in.rdbuf();
        return to;
    }
    static std::vector<unsigned char> Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    static void Write(const std::string& path, const std::vector<unsigned char>& bytes)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // What fontconfig's own reader calls the face.
    static std::string FcQuery(const std::string& path, const std::string& element)
    {
        const std::string command = "fc-query -f '%{" + element + "}' '" + path + "' 2>/dev/null";
        std::string text;
        if (FILE* pipe = ::popen(command.c_str(), "r"))
        {
            char buffer[512];
            size_t n = 0;
            while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
                text.append(buffer, n);
            ::pclose(pipe);
        }
        return text;
    }

    std::string mRoot, mFiles;
    GOrchidraSql::TDatabasePtr mDb;
    std::shared_ptr<FcIntakeServices> mServices;
    unsigned int mLibrary = 0;
};
