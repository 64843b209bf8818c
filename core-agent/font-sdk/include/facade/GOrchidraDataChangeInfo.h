#pragma once

// GOrchidraDataChangeInfo: one data-change record of the agent ("type",
// "name" of the table, "primary" and, for link tables, "secondary" keys,
// "keys_changed" and the new values of the recorded columns), kept as the
// shared record tree. Copies share the tree; the record is read-only, so any
// thread may read it. Getters write their output only on success (the
// changed-keys list is emptied first); failures log under "OrchidraFacade",
// a missing value key at Debug only.

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "GKVTree.h"
#include "GTypes.h"

class GOrchidraDataChangeInfo
{
public:
    enum EDataChangeType : TSInt32
    {
        kDataChangeType_Add = 0,
        kDataChangeType_Update = 1,
        kDataChangeType_Delete = 2
    };

    // Clients switch on these values: they are fixed, whatever the order
    // of the table names.
    enum EDataChangeElement : TSInt32
    {
        kDataChangeElement_FamilyGroup = 0,
        kDataChangeElement_Favorite = 1,
        kDataChangeElement_FontFace = 2,
        kDataChangeElement_FontWorkgroup = 3,
        kDataChangeElement_FontSet = 4,
        kDataChangeElement_FontSmartSet = 5,
        kDataChangeElement_FontSmartList = 6,
        kDataChangeElement_User = 7,
        kDataChangeElement_FontFaceSet = 8,
        kDataChangeElement_FontFaceWorkgroup = 9,
        kDataChangeElement_FontStyle = 10,
        kDataChangeElement_FontKeyword = 11,
        kDataChangeElement_FontFoundry = 12,
        kDataChangeElement_FontClassification = 13,
        kDataChangeElement_FontFamily = 14,
        kDataChangeElement_FontFaceStyle = 15,
        kDataChangeElement_FontFaceKeyword = 16,
        kDataChangeElement_FontWorkgroupUser = 17,
        kDataChangeElement_FontWorkgroupUserPermissions = 18,
        kDataChangeElement_Server = 19,
        kDataChangeElement_FontFaceFoundry = 20,
        kDataChangeElement_FontFaceClassification = 21,
        kDataChangeElement_DeletedFontFaceClassification = 22,
        kDataChangeElement_DeletedFontFaceFoundry = 23,
        kDataChangeElement_DeletedFontFaceStyle = 24,
        kDataChangeElement_DeletedFontFaceTag = 25
    };

    // The keys every record carries, read in one pass over the record, as
    // their getters read them. A field its getter would refuse stays unread
    // and nothing is logged: the caller asks the getter, which logs why.
    // otherKeys counts the record's keys beyond these four, so a caller
    // knows when no other key needs looking for.
    struct SCommonFields
    {
        bool elementRead = false;
        EDataChangeElement element = kDataChangeElement_FamilyGroup;
        bool typeRead = false;
        EDataChangeType type = kDataChangeType_Add;
        bool primaryRead = false;
        TUInt32 primary = 0;
        bool secondaryRead = false;
        TUInt32 secondary = 0;
        size_t otherKeys = 0;
    };

    // An empty record is accepted; every getter then fails with kNullPointer.
    explicit GOrchidraDataChangeInfo(const boost::shared_ptr<GKVTree>& record) : mRecord(record) {}

    const boost::shared_ptr<GKVTree>& GetRecord() const { return mRecord; }

    // The type word compared exactly; kNotSupported for another word.
    TUInt32 GetTypeOfChange(EDataChangeType& type) const;
    // The element of the exact table name; kNotSupported for another table.
    TUInt32 GetChangedElement(EDataChangeElement& element) const;
    TUInt32 GetDataChangePrimaryID(TUInt32& id) const;
    TUInt32 GetDataChangeSecondaryID(TUInt32& id) const;
    // A signed 32-bit value passed out in its 32 bits (-1 is 4294967295).
    TUInt32 GetDataChangeValueForKey(const std::string& key, TUInt32& value) const;
    TUInt32 GetDataChangeValueForKey(const std::string& key, std::string& value) const;
    TUInt32 GetDataChangeKeysChanged(std::vector<std::string>& keys) const;
    // Fills fields afresh; an empty record leaves every field unread.
    void ReadCommonFields(SCommonFields& fields) const;

    // The element of a table name; kNotSupported for a table outside the 26.
    static TUInt32 ConvertStringToDataChangeElement(const std::string& tableName, EDataChangeElement& element);

private:
    boost::shared_ptr<GKVTree> mRecord;
};
