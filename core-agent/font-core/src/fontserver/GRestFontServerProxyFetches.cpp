// The reads of replication: each fetch builds the headers, makes its model
// call inside the guard and takes the answer's ETag.

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFontMetadata.h"
#include "GFontServerAttributesCollection.h"
#include "GFontServerLibrary.h"
#include "GFontServerSet.h"
#include "GLogger.h"
#include "GRestFontServerProxy.h"

namespace
{
const char* const kLogId = "FontServerProxy";
constexpr GLogger::LoggingLevel kError = GLogger::kLoggingLevel_Error;

// An unchanged resource is nothing to do, not a fault.
GLogger::LoggingLevel FetchLevel(TUInt32 err)
{
    return err == GFontServerProxy::kServerDataNotChanged ? GLogger::kLoggingLevel_Debug : kError;
}

}  // namespace

TUInt32 GRestFontServerProxy::Fetch(const std::function<TUInt32(THTTPHeaders&, THTTPHeaders&)>& modelCall,
                                    std::string& etag)
{
    THTTPHeaders headers;
    CHK_ERR(kError, kLogId, GetAuthHeaders(headers, false));
    THTTPHeaders responseHeaders;
    const TUInt32 err = modelCall(headers, responseHeaders);
    CHK_ERR(FetchLevel(err), kLogId, err);
    etag = FindETagHeader(responseHeaders);
    return CoreErrorCodes::kSuccess;
}

// ---- Model calls ----

TUInt32 GRestFontServerProxy::GFontServerLibraryCollection_FindAll(THTTPHeaders& headers,
                                                                   GFontServerLibraryCollection& libraryCollection,
                                                                   THTTPHeaders& responseHeaders)
{
    return FindAll(headers, responseHeaders, "", libraryCollection);
}

TUInt32 GRestFontServerProxy::GFontMetadataCollection_FindAll(THTTPHeaders& headers, const GUuid& libraryUUID,
                                                              GFontMetadataCollection& fonts,
                                                              THTTPHeaders& responseHeaders)
{
    CHK_COND(kError, kLogId, libraryUUID.empty(), CoreErrorCodes::kInvalidParam);
    GFontMetadataCollection model;
    model.SetBaseURL(GetLibraryURL(libraryUUID));
    return FindAll(headers, responseHeaders, model.url(), fonts);
}

TUInt32 GRestFontServerProxy::GFontMetadataCollection_FindAll(THTTPHeaders& headers, const GUuid& libraryUUID,
                                                              const GUuid& setUUID, GFontMetadataCollection& fonts,
                                                              THTTPHeaders& responseHeaders)
{
    CHK_COND(kError, kLogId, libraryUUID.empty() || setUUID.empty(), CoreErrorCodes::kInvalidParam);
    GFontMetadataCollection model;
    model.SetBaseURL(GetSetURL(setUUID, libraryUUID));
    return FindAll(headers, responseHeaders, model.url(), fonts);
}

TUInt32 GRestFontServerProxy::GFontServerSetHierarchy_Get(THTTPHeaders& headers, const GUuid& libraryUUID,
                                                          GFontServerSetHierarchy& sets,
                                                          THTTPHeaders& responseHeaders)
{
    CHK_COND(kError, kLogId, libraryUUID.empty(), CoreErrorCodes::kInvalidParam);
    GFontServerSetHierarchy model;
    model.SetBaseURL(GetLibraryURL(libraryUUID));
    return FindAll(headers, responseHeaders, model.url(), sets);
}

// ---- The fetches ----

TUInt32 GRestFontServerProxy::GetFontsForLibrary(const GUuid& libraryUUID, GFontMetadataCollection& fonts,
                                                 std::string& etag)
{
    return Fetch(
        [&](THTTPHeaders& headers, THTTPHeaders& responseHeaders) {
            return GFontMetadataCollection_FindAll(headers, libraryUUID, fonts, responseHeaders);
        },
        etag);
}

TUInt32 GRestFontServerProxy::GetSetsForLibrary(const GUuid& libraryUUID, GFontServerSetHierarchy& sets,
                                                std::string& etag)
{
    return Fetch(
        [&](THTTPHeaders& headers, THTTPHeaders& responseHeaders) {
            return GFontServerSetHierarchy_Get(headers, libraryUUID, sets, responseHeaders);
        },
        etag);
}

TUInt32 GRestFontServerProxy::GetLibraries(GFontServerLibraryCollection& libraries, std::string& etag)
{
    return Fetch(
        [&](THTTPHeaders& headers, THTTPHeaders& responseHeaders) {
            return GFontServerLibraryCollection_FindAll(headers, libraries, responseHeaders);
        },
        etag);
}

TUInt32 GRestFontServerProxy::GetFontFavorites(GFontServerFavoritesCollection& favorites, std::string& etag)
{
    return Fetch(
        [&](THTTPHeaders& headers, THTTPHeaders& responseHeaders) {
            return GFontServerFavoritesCollection_FindAll(headers, favorites, responseHeaders);
        },
        etag);
}

TUInt32 GRestFontServerProxy::GetAttributes(const std::string& category, GFontServerAttributesCollection& attributes,
                                            std::string& etag)
{
    return Fetch(
        [&](THTTPHeaders& headers, THTTPHeaders& responseHeaders) {
            return GFontServerAttributesCollection_FindAll(headers, category, attributes, responseHeaders);
        },
        etag);
}

TUInt32 GRestFontServerProxy::GetAttributeRelations(const std::string& category,
                                                    GFontServerAttributeRelationsCollection& relations,
                                                    std::string& etag)
{
    return Fetch(
        [&](THTTPHeaders& headers, THTTPHeaders& responseHeaders) {
            return GFontServerAttributeRelationsCollection_FindAll(headers, category, relations, responseHeaders);
        },
        etag);
}

TUInt32 GRestFontServerProxy::GetFontsForSet(const GUuid& libraryUUID, const GUuid& setUUID,
                                             GFontMetadataCollection& fonts, std::string& etag)
{
    return Fetch(
        [&](THTTPHeaders& headers, THTTPHeaders& responseHeaders) {
            return GFontMetadataCollection_FindAll(headers, libraryUUID, setUUID, fonts, responseHeaders);
        },
        etag);
}

TUInt32 GRestFontServerProxy::GetSmartSearches(GFontServerSmartSearchCollection& smartSearches, std::string& etag)
{
    return Fetch(
        [&](THTTPHeaders& headers, THTTPHeaders& responseHeaders) {
            return GFontServerSmartSearchCollection_FindAll(headers, smartSearches, responseHeaders);
        },
        etag);
}
