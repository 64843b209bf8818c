#pragma once

// The setting of the font-adding tests: the fake server as the configured
// service, a vault whose faces each have one small file of their own bytes
// in a local library, the library (and a set) shared on the fake, and a
// replication manager that counts pauses. Rows are written by plain SQL.

#include <string>
#include <vector>

#include "FcFontServerTestSupport.h"
#include "GExponentialBackoff.h"
#include "GFile.h"
#include "GFileSystem.h"
#include "GFontServerReplicationManager.h"
#include "GOrchidraPreferences.h"
#include "RestfulMapperJson.h"

// Counts pauses, restarts and stop checks; the base keeps the count.
class FcCountingReplication : public GFontServerReplicationManager
{
public:
    TUInt32 Pause() override
    {
        ++pauses;
        return GFontServerReplicationManager::Pause();
    }
    TUInt32 Restart() override
    {
        ++restarts;
        return GFontServerReplicationManager::Restart();
    }
    TUInt32 CheckTaskThreadStoppingOrPaused() override
    {
        ++checks;
        return stopAfterChecks > 0 && checks >= stopAfterChecks ? CoreErrorCodes::kStopped : 0;
    }
    TUInt32 RunReplicationInNewThread() override { return 0; }

    int pauses = 0;
    int restarts = 0;
    int checks = 0;
    // From this stop check on the task counts as stopped; 0: never.
    int stopAfterChecks = 0;
};

// The client with the pauses of its upload back-off recorded, not slept.
class FcUploadingProxy : public FcRecordingFontServerProxy
{
public:
    std::vector<TUInt32> backoffPauses;

protected:
    void ArmUploadBackoff(GExponentialBackoff& backoff) override
    {
        GRestFontServerProxy::ArmUploadBackoff(backoff);
        backoff.SetSleeper([this](TUInt32 ms) { backoffPauses.push_back(ms); });
    }
};

class FcFontUploadTest : public FcFakeFontServerTest
{
protected:
    static constexpr size_t kFileBytes = 4096;

    void SetUp() override
    {
        FcFakeFontServerTest::SetUp();
        mVault = FmTestMakeTempFolder("vault");
        ASSERT_EQ(0u, GOrchidraPreferences::GetSharedInstance().SetVaultPath(mVault));
        GFontServerReplicationManager::SetSharedInstance(mReplication);
        mUploader = new FcUploadingProxy();
        mProxy.reset(mUploader);
        AddFaceParents();
        AddLibrary(1, kWorkgroupType_FontServer, "Shared");
    }
    void TearDown() override
    {
        GFontServerReplicationManager::SetSharedInstance(nullptr);
        FcFakeFontServerTest::TearDown();
    }

    // "Face00042": identifiers sort as the ids do.
    static std::string PostScriptName(int face)
    {
        char name[16];
        snprintf(name, sizeof name, "Face%05d", face);
        return name;
    }
    // The file's bytes: its face's id, repeated.
    static std::string FileBytes(int face)
    {
        std::string bytes;
        const std::string id = std::to_string(face) + ";";
        while (bytes.size() < kFileBytes)
            bytes += id;
        bytes.resize(kFileBytes);
        return bytes;
    }

    // Faces first..last in the vault and in the library, one file each.
    void AddUploadableFaces(int first, int last, int library = 1)
    {
        Exec("BEGIN;");
        for (int face = first; face <= last; ++face)
        {
            const std::string id = std::to_string(face);
            const std::string folder = "OT/Sample/F" + id;
            const std::string relative = folder + "/" + PostScriptName(face) + ".otf";
            ASSERT_EQ(0u, GFileSystem::OSCreateDirectory(GFileSystemSpec(mVault + "/" + folder), true));
            const std::string bytes = FileBytes(face);
            GFile out;
            ASSERT_EQ(0u, out.Open(GFileSystemSpec(mVault + "/" + relative), GFile::eWrite | GFile::eBinary));
            ASSERT_EQ(0u, out.Write(bytes.data(), bytes.size()));
            ASSERT_EQ(0u, out.Close());
            AddFaceRow(face, PostScriptName(face), kLocationType_Vault);
            AddToLibrary(face, library);
            Exec("INSERT INTO AssetFile (id, local_path, local_dir, file_size, isDizovariFile, isReady) VALUES (" +
                 id + ", '" + relative + "', '" + folder + "', " + std::to_string(kFileBytes) + ", 1, 1);"
                 "INSERT INTO FontFaceFile (FontFace_id, AssetFile_id) VALUES (" + id + ", " + id + ");");
        }
        Exec("COMMIT;");
    }
    std::string FontIdentifier(int face)
    {
        std::string identifier;
        EXPECT_EQ(0u, GOrchidraSql::GetFontIdentifierFromFontID(m_db, face, identifier)) << face;
        return identifier;
    }
    GFontServerProxy::TIdSet Faces(int first, int last)
    {
        GFontServerProxy::TIdSet ids;
        for (int face = first; face <= last; ++face)
            ids.insert(static_cast<TUInt32>(face));
        return ids;
    }

    // The local library made a library of the fake; its UUID.
    GUuid ShareLibrary(int library = 1)
    {
        GUuid uuid;
        EXPECT_EQ(0u, uuid.Set(mServer->AddLibrary("Shared")));
        Exec("UPDATE FontWorkgroup SET serverAssignedUuid = '" + uuid.GetString() +
             "' WHERE id = " + std::to_string(library) + ";");
        return uuid;
    }
    // A top-level set of the fake's library, as local set `set` of it.
    GUuid ShareSet(const GUuid& library, int set, int localLibrary = 1)
    {
        AddSet(set, localLibrary);
        std::string answer;
        EXPECT_EQ(201, mServer->Apply("POST", "libraries/" + library.GetString() + "/sets",
                                      "{\"name\":\"Set " + std::to_string(set) + "\"}", &answer));
        restful_mapper::Json::Parser parser;
        parser.load(answer);
        restful_mapper::Json::Node uuidNode;
        GUuid uuid;
        if (parser.root().find("uuid", uuidNode))
        {
            EXPECT_EQ(0u, uuid.Set(uuidNode.to_string()));
        }
        Exec("UPDATE FontSet SET serverAssignedUuid = '" + uuid.GetString() + "' WHERE id = " +
             std::to_string(set) + ";");
        return uuid;
    }

    // The faces whose library (or set) link is marked uploaded, ascending.
    std::vector<int> UploadedInLibrary(int library = 1)
    {
        return Ids("SELECT FontFace_id FROM FontFaceWorkgroup WHERE uploaded = 1 AND FontWorkgroup_id = " +
                   std::to_string(library) + " ORDER BY FontFace_id");
    }
    std::vector<int> UploadedInSet(int set)
    {
        return Ids("SELECT FontFace_id FROM FontFaceSet WHERE uploaded = 1 AND FontSet_id = " + std::to_string(set) +
                   " ORDER BY FontFace_id");
    }
    std::vector<int> Ids(const std::string& sql)
    {
        std::vector<int> ids;
        for (const std::vector<std::string>& row : Rows(sql))
            ids.push_back(std::stoi(row[0]));
        return ids;
    }
    static std::vector<int> Range(int first, int last)
    {
        std::vector<int> ids;
        for (int id = first; id <= last; ++id)
            ids.push_back(id);
        return ids;
    }

    std::string mVault;
    std::shared_ptr<FcCountingReplication> mReplication = std::make_shared<FcCountingReplication>();
    FcUploadingProxy* mUploader = nullptr;
};
