#pragma once

// "FontActivation": each face's activation state per user, with an
// activation identifier. Its triggers keep "permActiveFontCount" and
// "tempActiveFontCount" of every set holding the face in step; the set-link
// triggers (GFontFaceSetTableDef) do the same from the membership side.
//
// A row counts as permanently active when its status is user permanent,
// server permanent or design user permanent with a non-zero activation id,
// or system whatever the id; as temporarily active when its status is one
// of the five temporary modes with a non-zero id. A set's counters are the
// numbers of such rows over the faces it holds (every user's row counts).
// The table records no changes.
//
// Threads: like every table definition (GSqliteTableDef.h), the ones here
// are filled by their constructors and read-only afterwards, so the
// connections of every thread share them; the name getters make their texts
// once (thread-safe) and any thread may call them.

#include <string>

#include "GSqliteTableDef.h"

enum EActivationMode
{
    kActivationMode_invalid = -1,
    kActivationMode_inactive = 0,
    kActivationMode_pluginAuto = 1,
    kActivationMode_globalAuto = 2,
    kActivationMode_userTemporary = 3,
    kActivationMode_userPermanent = 4,
    kActivationMode_serverPermanent = 5,
    kActivationMode_system = 6,
    kActivationMode_missing = 7,
    kActivationMode_inactiveUserPermanent = 8,
    kActivationMode_designPluginAuto = 9,
    kActivationMode_designUserTemporary = 10,
    kActivationMode_designUserPermanent = 11
};

class GFontActivationTableDef : public GSqlitePrimaryKeyTableDef
{
public:
    GFontActivationTableDef();
    ~GFontActivationTableDef() override;

    // The base text, then the insert, update and delete counter triggers.
    std::string GetCreateTriggerSql() const override;
    // The connection set-up the counters rely on
    // (GFontCountTableDef::GetConnectionSetupSql).
    std::string GetConnectionSetupSql() const override;

    std::string GetInsertTriggerSql() const;
    std::string GetUpdateTriggerSql() const;
    std::string GetDeleteTriggerSql() const;

    // SQL conditions over a row image ("NEW" or "OLD") telling whether the
    // row counts as permanently or temporarily active; shared with the
    // set-link triggers so both sides count the same rows.
    static std::string GetPermActiveConditionSql(const std::string& strRow);
    static std::string GetTempActiveConditionSql(const std::string& strRow);

    static const std::string& GetTableName();               // "FontActivation"
    static const std::string& GetFaceIdFKColumnName();      // "face_id"
    static const std::string& GetUserIdFKColumnName();      // "user_id"
    static const std::string& GetStatusColumnName();        // "status"
    static const std::string& GetActivationIdColumnName();  // "activationID"
};
