#include "GFontServerLibraryPermissions.h"

using restful_mapper::model_key;
using restful_mapper::ModelKeys;
using restful_mapper::Primary;
using restful_mapper::SModelKey;

namespace
{
const char* const kLibraries = "libraries";
const char* const kFonts = "fonts";

// The operation list's PATCH of the fonts below its URL.
void SendFontsPatch(GFontServerPatchOperationCollection& operations,
                    GFontServerPatchOperationCollection::THeaders& headers, std::string& response)
{
    response.clear();
    response = operations.patch(kFonts, headers);
}
} // namespace

// ---- permissions ----

ModelKeys<GFontServerLibraryPermissions> GFontServerLibraryPermissions::keys() const
{
    static constexpr SModelKey<GFontServerLibraryPermissions> kKeys[] = {
        model_key<&GFontServerLibraryPermissions::uuid>("uuid"),
        model_key<&GFontServerLibraryPermissions::read_only, restful_mapper::kKeyNotWritten>("read_only"),
        model_key<&GFontServerLibraryPermissions::can_export_fonts, restful_mapper::kKeyNotWritten>("can_export_fonts"),
        model_key<&GFontServerLibraryPermissions::is_admin, restful_mapper::kKeyNotWritten>("is_admin"),
    };
    return kKeys;
}

std::string GFontServerLibraryPermissions::endpoint() const
{
    return mEndpoint;
}

const Primary& GFontServerLibraryPermissions::primary() const
{
    return uuid;
}

void GFontServerLibraryPermissions::SetBaseURL(const GUuid& libraryUuid)
{
    mEndpoint = std::string(kLibraries) + "/" + libraryUuid.GetString() + "/permissions";
}

SWorkgroupPermissions GFontServerLibraryPermissions::GetPermissions() const
{
    SWorkgroupPermissions permissions;
    if (is_admin)
    {
        permissions.isReadOnly = false;
        permissions.canCollect = true;
    }
    else
    {
        permissions.isReadOnly = read_only;
        permissions.canCollect = can_export_fonts;
    }
    return permissions;
}

// ---- removing fonts ----

void GFontLibraryOperation::CreateFontDeleteOperation(const std::string& fontIdentifier,
                                                      GFontServerPatchOperation& operation)
{
    CreateDeleteOperation("/" + fontIdentifier, operation);
}

std::string GFontLibraryOperationCollection::endpoint() const
{
    return kLibraries;
}

void GFontLibraryOperationCollection::send(THeaders& headers, std::string& response)
{
    SendFontsPatch(*this, headers, response);
}

std::string GFontSetOperationCollection::endpoint() const
{
    return std::string(kLibraries) + "/" + mLibraryUUID + "/sets";
}

void GFontSetOperationCollection::send(THeaders& headers, std::string& response)
{
    SendFontsPatch(*this, headers, response);
}

void GFontSetOperationCollection::SetLibraryUUID(const GUuid& libraryUuid)
{
    mLibraryUUID = libraryUuid.GetString();
}
