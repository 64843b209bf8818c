#include "GFontServerLibraryPermissions.h"

using restful_mapper::Mapper;
using restful_mapper::Primary;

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

void GFontServerLibraryPermissions::map_set(Mapper& mapper) const
{
    mapper.set("uuid", uuid);
}

void GFontServerLibraryPermissions::map_get(const Mapper& mapper)
{
    mapper.get("uuid", uuid);
    mapper.get("read_only", read_only);
    mapper.get("can_export_fonts", can_export_fonts);
    mapper.get("is_admin", is_admin);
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
