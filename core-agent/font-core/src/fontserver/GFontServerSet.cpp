#include "GFontServerSet.h"

#include <cassert>

using restful_mapper::Mapper;
using restful_mapper::Primary;

namespace
{
const char* const kSets = "sets";
const char* const kMove = "move";
const char* const kCopy = "copy";
} // namespace

// ---- a set ----

void GFontServerSet::map_set(Mapper& mapper) const
{
    mapper.set("name", name);
    if (!uuid.empty())
        mapper.set("uuid", uuid);
    if (!children.empty())
        mapper.set("children", children);
    if (setID.get() != 0)
        mapper.set("token", setID);
    if (!appIdentifier.empty())
        mapper.set("app_identifier", appIdentifier);
}

void GFontServerSet::map_get(const Mapper& mapper)
{
    mapper.get("uuid", uuid);
    mapper.get("name", name);
    mapper.get("token", setID);
    mapper.get("children", children);
    mapper.get("app_identifier", appIdentifier);
}

std::string GFontServerSet::endpoint() const
{
    assert(!mEndpoint.empty());
    return mEndpoint;
}

const Primary& GFontServerSet::primary() const
{
    return uuid;
}

void GFontServerSet::SetBaseURL(const std::string& libraryURL, const GUuid& setUuid)
{
    mEndpoint = libraryURL + "/" + kSets;
    if (!setUuid.empty())
        mEndpoint += "/" + setUuid.GetString();
}

// ---- the tree ----

void GFontServerSetHierarchy::map_set(Mapper& mapper) const
{
    mapper.set("children", children);
}

void GFontServerSetHierarchy::map_get(const Mapper& mapper)
{
    mapper.get("children", children);
}

std::string GFontServerSetHierarchy::endpoint() const
{
    return mEndpoint;
}

const Primary& GFontServerSetHierarchy::primary() const
{
    return uuid;
}

void GFontServerSetHierarchy::SetBaseURL(const std::string& libraryURL)
{
    mEndpoint = libraryURL + "/" + kSets;
}

// ---- operations ----

bool GFontServerPatchOperation::HasSource() const
{
    return op.get() == kMove || op.get() == kCopy;
}

void GFontServerPatchOperation::map_set(Mapper& mapper) const
{
    mapper.set("op", op);
    mapper.set("path", path);
    if (HasSource())
        mapper.set("from", from);
}

void GFontServerPatchOperation::map_get(const Mapper& mapper)
{
    mapper.get("op", op);
    mapper.get("path", path);
    if (HasSource())
        mapper.get("from", from);
    else
        from.clear(true);
}

const Primary& GFontServerPatchOperation::primary() const
{
    return uuid;
}

void GFontServerPatchOperation::CreateCommonOperation(const std::string& op, const std::string& path,
                                                      GFontServerPatchOperation& operation)
{
    operation.op = op;
    operation.from.clear();
    operation.path = path;
}

void GFontServerPatchOperation::CreateDeleteOperation(const std::string& path, GFontServerPatchOperation& operation)
{
    CreateCommonOperation("remove", path, operation);
}

void GFontServerPatchOperation::CreateMoveOperation(const std::string& from, const std::string& path,
                                                    GFontServerPatchOperation& operation)
{
    CreateCommonOperation(kMove, path, operation);
    operation.from = from;
}

void GFontServerPatchOperation::CreateCopyOperation(const std::string& from, const std::string& path,
                                                    GFontServerPatchOperation& operation)
{
    CreateCommonOperation(kCopy, path, operation);
    operation.from = from;
}

void GFontServerPatchOperationCollection::map_set(Mapper& mapper) const
{
    mapper.set("operations", operations);
}

void GFontServerPatchOperationCollection::map_get(const Mapper& mapper)
{
    mapper.get("operations", operations);
}

const Primary& GFontServerPatchOperationCollection::primary() const
{
    return uuid;
}

void GFontServerPatchOperationCollection::send(THeaders& headers, std::string& response)
{
    (void)headers;
    response.clear();
}

// ---- set patches ----

std::string GFontServerSetPatch::endpoint() const
{
    return "libraries";
}

void GFontServerSetPatch::send(THeaders& headers, std::string& response)
{
    response.clear();
    response = patch(kSets, headers);
}

GFontServerMoveSetPatch::GFontServerMoveSetPatch(const GUuid& libraryUuid, const GUuid& setUuid,
                                                 const GUuid& newParentUuid)
{
    GFontServerPatchOperation operation;
    GFontServerPatchOperation::CreateMoveOperation("/" + setUuid.GetString(), "/" + newParentUuid.GetString(), operation);
    uuid = libraryUuid.GetString();
    operations.push_back(operation);
}

GFontServerCopySetPatch::GFontServerCopySetPatch(const GUuid& sourceLibraryUuid, const GUuid& setUuid,
                                                 const GUuid& targetLibraryUuid, const GUuid& newParentUuid)
{
    std::string prefix;
    if (sourceLibraryUuid != targetLibraryUuid)
        prefix = std::string("/libraries/") + sourceLibraryUuid.GetString() + "/" + kSets;
    GFontServerPatchOperation operation;
    GFontServerPatchOperation::CreateCopyOperation(prefix + "/" + setUuid.GetString(), "/" + newParentUuid.GetString(), operation);
    uuid = targetLibraryUuid.GetString();
    operations.push_back(operation);
}
