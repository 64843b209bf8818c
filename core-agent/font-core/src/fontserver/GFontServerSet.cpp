#include "GFontServerSet.h"

#include <cassert>

using restful_mapper::kKeyWrittenWhenSet;
using restful_mapper::model_key;
using restful_mapper::ModelKeys;
using restful_mapper::Primary;
using restful_mapper::SModelKey;

namespace
{
const char* const kSets = "sets";
const char* const kMove = "move";
const char* const kCopy = "copy";
} // namespace

// ---- a set ----

ModelKeys<GFontServerSet> GFontServerSet::keys() const
{
    // "uuid", "children", "token" and "app_identifier" only when set: a new
    // set goes out without a key.
    static constexpr SModelKey<GFontServerSet> kKeys[] = {
        model_key<&GFontServerSet::name>("name"),
        model_key<&GFontServerSet::uuid, kKeyWrittenWhenSet>("uuid"),
        model_key<&GFontServerSet::children, kKeyWrittenWhenSet>("children"),
        model_key<&GFontServerSet::setID, kKeyWrittenWhenSet>("token"),
        model_key<&GFontServerSet::appIdentifier, kKeyWrittenWhenSet>("app_identifier"),
    };
    return kKeys;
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

ModelKeys<GFontServerSetHierarchy> GFontServerSetHierarchy::keys() const
{
    static constexpr SModelKey<GFontServerSetHierarchy> kKeys[] = {
        model_key<&GFontServerSetHierarchy::children>("children"),
    };
    return kKeys;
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

ModelKeys<GFontServerPatchOperation> GFontServerPatchOperation::keys() const
{
    static constexpr SModelKey<GFontServerPatchOperation> kKeys[] = {
        model_key<&GFontServerPatchOperation::op>("op"),
        model_key<&GFontServerPatchOperation::path>("path"),
        restful_mapper::model_key_when<&GFontServerPatchOperation::from>(
            "from", [](const GFontServerPatchOperation& operation) { return operation.HasSource(); }),
    };
    return kKeys;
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

ModelKeys<GFontServerPatchOperationCollection> GFontServerPatchOperationCollection::keys() const
{
    static constexpr SModelKey<GFontServerPatchOperationCollection> kKeys[] = {
        model_key<&GFontServerPatchOperationCollection::operations>("operations"),
    };
    return kKeys;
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
