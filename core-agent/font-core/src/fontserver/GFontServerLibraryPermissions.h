#pragma once

// The user's permissions on one server library, read from
// libraries/{uuid}/permissions, and the PATCH lists that remove fonts from a
// library or a set (REST models, RestfulMapperModel.h):
//
//   GFontServerLibraryPermissions    "is_admin", "read_only",
//                                    "can_export_fonts"; only read
//   GFontLibraryOperation            a patch operation on fonts
//   GFontLibraryOperationCollection  PATCH libraries/{library}/fonts
//   GFontSetOperationCollection      PATCH libraries/{library}/sets/{set}/fonts
//
// The primary key of an operation list holds the UUID text of the library
// (or of the set) it changes. Plain values without locks, one thread at a
// time.

#include <string>

#include "GFontServerProxy.h"
#include "GFontServerSet.h"
#include "GUuid.h"
#include "RestfulMapperModel.h"

class GFontServerLibraryPermissions : public restful_mapper::Model<GFontServerLibraryPermissions>
{
public:
    restful_mapper::Primary uuid; // empty on the request side
    restful_mapper::Field<bool> is_admin;
    restful_mapper::Field<bool> read_only;
    restful_mapper::Field<bool> can_export_fonts;

    restful_mapper::ModelKeys<GFontServerLibraryPermissions> keys() const override;
    std::string endpoint() const override;
    const restful_mapper::Primary& primary() const override;

    // libraries/{uuid}/permissions.
    void SetBaseURL(const GUuid& libraryUuid);
    // An administrator may change and collect everything; otherwise the two
    // flags as answered (absent ones false).
    SWorkgroupPermissions GetPermissions() const;

private:
    std::string mEndpoint;
};

class GFontLibraryOperation : public GFontServerPatchOperation
{
public:
    // A "remove" of the path "/" and the font identifier.
    static void CreateFontDeleteOperation(const std::string& fontIdentifier, GFontServerPatchOperation& operation);
};

class GFontLibraryOperationCollection : public GFontServerPatchOperationCollection
{
public:
    std::string endpoint() const override;
    // PATCH {url}/fonts; the answer's body into response.
    void send(THeaders& headers, std::string& response) override;
};

class GFontSetOperationCollection : public GFontServerPatchOperationCollection
{
public:
    // libraries/{library}/sets.
    std::string endpoint() const override;
    void send(THeaders& headers, std::string& response) override;
    virtual void SetLibraryUUID(const GUuid& libraryUuid);

private:
    std::string mLibraryUUID;
};
