// The ETag store: the stored ETag of every fetched list, read before each GET
// and emptied when a change makes it stale; and the name sanitiser of every
// name the client saves.

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GLogger.h"
#include "GOrchidraSql.h"
#include "GRestFontServerProxy.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GStringUtils.h"

namespace
{
const char* const kLogId = "FontServerProxy";
constexpr GLogger::LoggingLevel kError = GLogger::kLoggingLevel_Error;

// The attribute categories, in the order their ETags are cleared.
const char* const kAttributeCategories[] = {"classifications", "foundries", "styles", "tags"};

TUInt32 GetConnection(GOrchidraSql::TDatabasePtr& db)
{
    GSqliteDatabaseConnMgr& connMgr = GSqliteDatabaseConnMgr::GetSharedInstance();
    CHK_ERR(kError, kLogId, connMgr.GetDatabaseConnection(db, true, false));
    return CoreErrorCodes::kSuccess;
}
}  // namespace

TUInt32 GRestFontServerProxy::GetETagFromDatabase(const std::string& url, std::string& etag)
{
    etag.clear();
    GOrchidraSql::TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetConnection(db));
    CHK_ERR(kError, kLogId, GOrchidraSql::GetETagForURL(db, url, etag));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::SetETag(const std::string& url, const std::string& etag)
{
    GLogger::GetSharedInstance().Log(kLogId, GLogger::kLoggingLevel_Info, "Setting etag: %s = \"%s\"", url.c_str(),
                                     etag.c_str());
    GOrchidraSql::TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetConnection(db));
    CHK_ERR(kError, kLogId, GOrchidraSql::SetETagForURL(db, url, etag));
    return CoreErrorCodes::kSuccess;
}

// ---- URLs of the fetched lists ----

std::string GRestFontServerProxy::GetLibraryURL(const GUuid& libraryUUID)
{
    return "libraries/" + libraryUUID.GetString();
}

std::string GRestFontServerProxy::GetSetURL(const GUuid& setUUID, const GUuid& libraryUUID)
{
    return GetSetHierarchyURL(libraryUUID) + "/" + setUUID.GetString();
}

std::string GRestFontServerProxy::GetSetHierarchyURL(const GUuid& libraryUUID)
{
    return GetLibraryURL(libraryUUID) + "/sets";
}

std::string GRestFontServerProxy::GetLibraryFontsURL(const GUuid& libraryUUID)
{
    return GetLibraryURL(libraryUUID) + "/fonts";
}

std::string GRestFontServerProxy::GetSetFontsURL(const GUuid& libraryUUID, const GUuid& setUUID)
{
    return GetSetURL(setUUID, libraryUUID) + "/fonts";
}

std::string GRestFontServerProxy::GetAttributesURL(const std::string& category)
{
    return "metadata/" + category;
}

std::string GRestFontServerProxy::GetAttributeRelationsURL(const std::string& category)
{
    return GetAttributesURL(category) + "/fonts";
}

// ---- Clearing ----

TUInt32 GRestFontServerProxy::ClearLibraryETag(const GUuid& libraryUUID)
{
    return SetETag(libraryUUID.empty() ? std::string("libraries") : GetLibraryURL(libraryUUID), "");
}

TUInt32 GRestFontServerProxy::ClearDeletedLibraryETags(const GUuid& libraryUUID)
{
    CHK_TRUE(kError, kLogId, !libraryUUID.empty(), CoreErrorCodes::kInvalidParam);
    GOrchidraSql::TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetConnection(db));
    const std::string libraryURL = GetLibraryURL(libraryUUID);
    GLogger::GetSharedInstance().Log(kLogId, GLogger::kLoggingLevel_Info,
                                     "Clearing etags for a deleted library URL: %s", libraryURL.c_str());
    CHK_ERR(kError, kLogId, GOrchidraSql::DeleteAllETagsWithPrefix(db, libraryURL));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::ClearSetETag(const GUuid& libraryUUID, const GUuid& setUUID)
{
    return SetETag(setUUID.empty() ? GetSetHierarchyURL(libraryUUID) : GetSetURL(setUUID, libraryUUID), "");
}

TUInt32 GRestFontServerProxy::ClearSetFontsETag(const GUuid& libraryUUID, const GUuid& setUUID)
{
    return SetETag(GetSetFontsURL(libraryUUID, setUUID), "");
}

TUInt32 GRestFontServerProxy::ClearLibraryFontsETag(const GUuid& libraryUUID)
{
    return SetETag(GetLibraryFontsURL(libraryUUID), "");
}

TUInt32 GRestFontServerProxy::ClearAllSetsFontsETags(const GUuid& libraryUUID)
{
    GOrchidraSql::TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetConnection(db));
    unsigned int libraryID = 0;
    CHK_ERR(kError, kLogId, GOrchidraSql::GetWorkgroupFromUuid(db, libraryUUID, libraryID));
    TUInt32Vector setIDs;
    CHK_ERR(kError, kLogId, GOrchidraSql::GetSetIdsByWorkgroupIds(db, TUInt32Vector{libraryID}, setIDs));
    for (TUInt32 setID : setIDs)
    {
        GUuid setUUID;
        TUInt32 version = 0;
        CHK_ERR(kError, kLogId, GOrchidraSql::GetSetServerColumnValues(db, setID, setUUID, version));
        CHK_ERR(kError, kLogId, ClearSetFontsETag(libraryUUID, setUUID));
    }
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::ClearSmartSearchesETag()
{
    return SetETag("smartsearches", "");
}

TUInt32 GRestFontServerProxy::ClearFavoritesETag()
{
    return SetETag("favorites", "");
}

TUInt32 GRestFontServerProxy::ClearAttributeETag(const std::string& category)
{
    return SetETag(GetAttributesURL(category), "");
}

TUInt32 GRestFontServerProxy::ClearAttributeFontRelationsETag(const std::string& category)
{
    return SetETag(GetAttributeRelationsURL(category), "");
}

TUInt32 GRestFontServerProxy::ClearAllAttributeFontRelationsETags()
{
    for (const char* category : kAttributeCategories)
        CHK_ERR(kError, kLogId, ClearAttributeFontRelationsETag(category));
    return CoreErrorCodes::kSuccess;
}

std::string GRestFontServerProxy::FindETagHeader(const THTTPHeaders& responseHeaders)
{
    // Header names arrive as the server wrote them ("etag" over HTTP/2).
    for (const auto& header : responseHeaders)
        if (GStringUtils::CompareStringsNoCase(header.first, "ETag") == 0)
            return header.second;
    return std::string();
}

// ---- Names ----

namespace
{
bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// Whether the kept sequence of length length at bytes is well-formed UTF-8:
// no overlong form, no surrogate, nothing above U+10FFFF, and no lead byte
// that cannot start a sequence of that length.
bool IsWellFormedSequence(const unsigned char* bytes, size_t length)
{
    const unsigned char lead = bytes[0];
    const unsigned char second = bytes[1];
    switch (length)
    {
    case 2:
        return lead >= 0xC2;
    case 3:
        if (lead == 0xE0)
            return second >= 0xA0;
        if (lead == 0xED)
            return second <= 0x9F;
        return true;
    case 4:
        if (lead == 0xF0)
            return second >= 0x90;
        if (lead == 0xF4)
            return second <= 0x8F;
        return lead <= 0xF4;
    default:
        return false;
    }
}
}  // namespace

std::string GRestFontServerProxy::SanitizeName(const std::string& name)
{
    if (name.empty())
        return "?";
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(name.data());
    const size_t size = name.size();
    std::string result;
    result.reserve(size);
    bool anyVisible = false;
    size_t pos = 0;
    while (pos < size)
    {
        const unsigned char lead = bytes[pos];
        size_t length = 1;
        bool keep = false;
        bool visible = false;
        if (lead < 0x80)
        {
            keep = lead >= 0x20 && lead != 0x7F;
            visible = keep && lead != 0x20;
        }
        else if (lead <= 0xDF)
        {
            length = 2;
            if (pos + 1 >= size)
            {
                length = 1;  // a lone lead byte at the end
            }
            else if (lead == 0xC2)
            {
                const unsigned char second = bytes[pos + 1];
                // No-break space and soft hyphen are kept but not visible;
                // the C1 controls (and a missing continuation) are dropped.
                keep = second == 0xA0 || second == 0xAD || second >= 0xA1;
                visible = keep && second != 0xA0 && second != 0xAD;
            }
            else
            {
                keep = true;
                visible = true;
            }
        }
        else if (lead <= 0xEF)
        {
            length = 3;
            keep = visible = true;
        }
        else if (lead <= 0xF7)
        {
            length = 4;
            keep = visible = true;
        }
        if (keep && length > 1)
        {
            bool complete = pos + length <= size;
            for (size_t i = 1; complete && i < length; ++i)
                complete = IsContinuation(bytes[pos + i]);
            keep = complete && IsWellFormedSequence(bytes + pos, length);
        }
        if (keep)
        {
            result.append(name, pos, length);
            anyVisible = anyVisible || visible;
        }
        pos += length;
    }
    return anyVisible ? result : std::string("?");
}
