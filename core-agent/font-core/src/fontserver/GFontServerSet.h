#pragma once

// The font server's sets and the PATCH requests that rearrange them, as REST
// models (RestfulMapperModel.h):
//
//   GFontServerSet           one set with its child sets, to any depth;
//                            under {library URL}/sets[/{parent uuid}]
//   GFontServerSetHierarchy  the whole set tree of a library
//   GFontServerPatchOperation, GFontServerPatchOperationCollection
//                            a list of "remove", "move" or "copy" operations
//   GFontServerSetPatch      such a list sent to libraries/{uuid}/sets, with
//                            GFontServerMoveSetPatch and GFontServerCopySetPatch
//                            holding one move or copy each
//
// A set writes "uuid", "children", "token" and "app_identifier" only when
// they hold something, so a new set goes out without a key and the server
// answers the "token" (the local set id) back with the uuid it assigned.
// Plain values without locks, one thread at a time.

#include <map>
#include <string>

#include "GUuid.h"
#include "RestfulMapperModel.h"

class GFontServerSet : public restful_mapper::Model<GFontServerSet>
{
public:
    restful_mapper::Primary uuid;
    restful_mapper::Field<std::string> name;
    // The local set id, as "token".
    restful_mapper::Field<std::int32_t> setID;
    // Only application sets have one.
    restful_mapper::Field<std::string> appIdentifier;
    restful_mapper::HasMany<GFontServerSet> children;
    // The set collection this set belongs to (SetBaseURL).
    std::string mEndpoint;

    restful_mapper::ModelKeys<GFontServerSet> keys() const override;
    // Must not be called before SetBaseURL (asserted).
    std::string endpoint() const override;
    const restful_mapper::Primary& primary() const override;

    // {libraryURL}/sets, with "/" and setUuid when that is not empty (the
    // parent of a set to create).
    void SetBaseURL(const std::string& libraryURL, const GUuid& setUuid);
};

class GFontServerSetHierarchy : public restful_mapper::Model<GFontServerSetHierarchy>
{
public:
    restful_mapper::Primary uuid; // never set
    restful_mapper::HasMany<GFontServerSet> children;

    restful_mapper::ModelKeys<GFontServerSetHierarchy> keys() const override;
    std::string endpoint() const override;
    const restful_mapper::Primary& primary() const override;

    // {libraryURL}/sets.
    void SetBaseURL(const std::string& libraryURL);

private:
    std::string mEndpoint;
};

// One operation; "from" is written and read only for "move" and "copy". It
// has no endpoint of its own: it travels inside a collection.
class GFontServerPatchOperation : public restful_mapper::Model<GFontServerPatchOperation>
{
public:
    restful_mapper::Primary uuid; // never set
    restful_mapper::Field<std::string> op;
    restful_mapper::Field<std::string> from;
    restful_mapper::Field<std::string> path;

    restful_mapper::ModelKeys<GFontServerPatchOperation> keys() const override;
    const restful_mapper::Primary& primary() const override;

    // op and path set, from back to null.
    static void CreateCommonOperation(const std::string& op, const std::string& path,
                                      GFontServerPatchOperation& operation);
    static void CreateDeleteOperation(const std::string& path, GFontServerPatchOperation& operation);
    static void CreateMoveOperation(const std::string& from, const std::string& path,
                                    GFontServerPatchOperation& operation);
    static void CreateCopyOperation(const std::string& from, const std::string& path,
                                    GFontServerPatchOperation& operation);

private:
    bool HasSource() const;
};

class GFontServerPatchOperationCollection : public restful_mapper::Model<GFontServerPatchOperationCollection>
{
public:
    typedef std::map<std::string, std::string> THeaders;

    // In the set, library and font operation lists: the UUID text of what
    // the request changes.
    restful_mapper::Primary uuid;
    restful_mapper::HasMany<GFontServerPatchOperation> operations;

    restful_mapper::ModelKeys<GFontServerPatchOperationCollection> keys() const override;
    const restful_mapper::Primary& primary() const override;

    // Sends the operations and gives back the server's answer; here, where
    // no URL is known, it only empties the answer. Errors of the request
    // pass to the caller, the answer then empty.
    virtual void send(THeaders& headers, std::string& response);
};

// PATCH libraries/{uuid}/sets, the library's UUID text in the primary key.
class GFontServerSetPatch : public GFontServerPatchOperationCollection
{
public:
    std::string endpoint() const override;
    void send(THeaders& headers, std::string& response) override;
};

// Moves a set under another (the empty UUID: to the top level, path "/").
class GFontServerMoveSetPatch : public GFontServerSetPatch
{
public:
    GFontServerMoveSetPatch(const GUuid& libraryUuid, const GUuid& setUuid, const GUuid& newParentUuid);
};

// Copies a set under a parent of the target library; from another library
// the source is /libraries/{source}/sets/{set}.
class GFontServerCopySetPatch : public GFontServerSetPatch
{
public:
    GFontServerCopySetPatch(const GUuid& sourceLibraryUuid, const GUuid& setUuid, const GUuid& targetLibraryUuid,
                            const GUuid& newParentUuid);
};
