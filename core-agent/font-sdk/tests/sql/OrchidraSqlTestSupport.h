#pragma once

// Fixture of the SQL operation tests: a fresh font database on the current
// schema, cached as this thread's connection (the query builder reads column
// collations through it), in standalone mode, with helpers that write rows by
// plain SQL so a test never builds its setting with the code it checks.

#include <string>

#include "GOrchidraConfig.h"
#include "GOrchidraSql.h"
#include "GSqliteDatabaseConnMgr.h"
#include "OrchidraSchemaTestSupport.h"

class OrchidraSqlTest : public OrchidraDatabaseTest
{
protected:
    void SetUp() override
    {
        OrchidraDatabaseTest::SetUp();
        ASSERT_EQ(0u, GSqliteDatabaseConnMgr::GetSharedInstance().CacheDatabaseConnection(m_spDb));
        SetMode(GOrchidraConfig::eStandalone);
    }

    void TearDown() override
    {
        GSqliteDatabaseConnMgr::GetSharedInstance().RemoveConnection();
        OrchidraDatabaseTest::TearDown();
    }

    void SetMode(GOrchidraConfig::EProductMode mode)
    {
        ASSERT_EQ(0u, GOrchidraConfig::SetProductMode(mode, true));
    }

    std::string Text(const std::string& sql) { return QueryText(Db(), sql); }
    long long Number(const std::string& sql) { return QueryNumber(Db(), sql); }
    long long Count(const std::string& tableAndCondition)
    {
        return Number("SELECT COUNT(*) FROM " + tableAndCondition);
    }

    // A server row; its id is `id`.
    void AddServer(int id, int type = 1)
    {
        Exec("INSERT INTO Server (id, address, port, server_uuid, type, cached) VALUES (" +
             std::to_string(id) + ", 'host" + std::to_string(id) + "', 8080, 'SRV-" +
             std::to_string(id) + "', " + std::to_string(type) + ", 0);");
    }

    // A user row of a server; users of one server need distinct UUIDs.
    void AddUser(int id, int serverId, bool isServerAdmin = false, std::string uuid = "")
    {
        if (uuid.empty())
            uuid = "USER-" + std::to_string(id);
        Exec("INSERT INTO User (id, server_id, userId, password, auto_login, primary_user, "
             "isServerAdmin, serverAssignedUuid) VALUES (" +
             std::to_string(id) + ", " + std::to_string(serverId) + ", 'user" + std::to_string(id) +
             "', 'hash" + std::to_string(id) + "', 0, 0, " + (isServerAdmin ? "1" : "0") + ", '" +
             uuid + "');");
    }

    void Login(int userId, int serverId, int onlineState = 1)
    {
        Exec("INSERT INTO ServerSession (user_id, server_id, session_uuid, online_state, "
             "last_offline) VALUES (" +
             std::to_string(userId) + ", " + std::to_string(serverId) + ", 'SESSION-" +
             std::to_string(userId) + "', " + std::to_string(onlineState) + ", '');");
    }

    void Logout() { Exec("DELETE FROM ServerSession;"); }

    // A library row of a type, with `name`.
    void AddLibrary(int id, int type, const std::string& name = "Library")
    {
        Exec("INSERT INTO FontWorkgroup (id, name, type, createdBy, creation_date, modifiedBy, "
             "modification_date, serverAssignedUuid, serverAssignedVersion) VALUES (" +
             std::to_string(id) + ", '" + name + "', '" + std::to_string(type) +
             "', '--', '', '--', '', 'LIB-" + std::to_string(id) + "', 0);");
    }

    void AddMember(int libraryId, int userId)
    {
        Exec("INSERT INTO FontWorkgroupUserPermissions (canAddFonts) VALUES (0);");
        Exec("INSERT INTO FontWorkgroupUser (FontWorkgroup_id, User_id, "
             "workgroup_user_permissions_fk) VALUES (" +
             std::to_string(libraryId) + ", " + std::to_string(userId) + ", last_insert_rowid());");
    }

    void AddFaceToLibrary(int faceId, int libraryId)
    {
        Exec("INSERT INTO FontFaceWorkgroup (FontFace_id, FontWorkgroup_id) VALUES (" +
             std::to_string(faceId) + ", " + std::to_string(libraryId) + ");");
    }

    // Faces first..last, with the parents they need.
    void AddFaces(int first, int last)
    {
        if (Count("FontFoundry") == 0)
            AddFaceParents();
        for (int id = first; id <= last; ++id)
            AddFace(id);
    }
};
