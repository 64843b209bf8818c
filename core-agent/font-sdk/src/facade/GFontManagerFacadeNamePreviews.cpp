/*
 * Builds file names and URLs for design PNGs and queues fonts for the preview render thread. A
 * render request looks the fonts up in the database, turns each row into a PNGRenderRequest and
 * pushes it on mPNGRequestQueue, from which the thread takes it under the same mPNGRequestLock.
 * The render size is held in shared members, so the latest call sets it for requests still waiting
 * too. HandleTaskFinished stands apart: it stores a download's result and signals the condition.
 */
#include "GFontManagerFacade.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GDownloadFontTaskProxy.h"
#include "GFileSystem.h"
#include "GFileSystemSpec.h"
#include "GFontQuery.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraConfig.h"
#include "GScopedLock.h"
#include "GScopedManagedMemory.h"
#include "GSqliteDatabase.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GSqliteResultset.h"

namespace
{
const char* const kLogId = "FontManagerFacade";
const char* const kLocationLogId = "OrchidraFacade";
const GLogger::LoggingLevel kErr = GLogger::kLoggingLevel_Error;

const char* const kSeparator = "_";
const char* const kDoubleResolutionMark = "@2x";
const char* const kExtension = ".png";
const TUInt32 kHighPriorityBase = 200;
const TUInt32 kNormalPriority = 100;

// A PostScript name as one safe file-name component: bytes other than
// letters, digits, "-" and "_" become "_", so a name from a font file
// never climbs folders or hides a file.
std::string SafeFileStem(const std::string& postscriptName)
{
    // Works byte by byte and keeps the length, so a two-byte UTF-8 letter becomes two underscores
    // and a non-empty name cannot give an empty stem. Different names can meet in one stem: "A.B"
    // and "A B" both give "A_B".
    std::string out = postscriptName;
    for (size_t i = 0; i < out.size(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(out[i]);
        const bool safe =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!safe)
            out[i] = '_';
    }
    return out;
}

// RFC 3986 percent-encoding of everything but the unreserved characters.
std::string PercentEncoded(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The unsigned type matters: as signed values, bytes from 0x80 up would be negative and c >> 4
    // would index before kHex. Example: a space, 0x20, gives "%20", and 0xC3 gives "%C3".
    for (unsigned char c : text)
    {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~')
        {
            out += static_cast<char>(c);
        }
        else
        {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}
}  // namespace

void GDownloadFontTaskProxy::HandleTaskFinished(const GErrorInfo& errorInfo)
{
    unsigned int code = 0;
    const TUInt32 readErr = errorInfo.GetErrorDataValue("TModuleErrorCode", code);
    CHK_ERR_LOG(kErr, kLogId, readErr);
    // An unreadable code is replaced by the read error itself, so it cannot pass for success. The
    // result is stored before the signal, because a waiter may read it as soon as it wakes.
    mResult = readErr != 0 ? readErr : code;
    const TUInt32 signalErr = mCondition.Signal();
    CHK_ERR_LOG(kErr, kLogId, signalErr);
}

TUInt32 GFontManagerFacade::GetDesignPNGFileSpec(const std::string& postscriptName, TUInt32 checksum, bool is2x,
                                                 GFileSystemSpec& fileSpec)
{
    CHK_COND(kErr, kLocationLogId, postscriptName.empty(), CoreErrorCodes::kInvalidParam);
    GFileSystemSpec folder;
    CHK_ERR(kErr, kLocationLogId, GetDesignPNGRootFolder(folder));
    const std::string fileName = SafeFileStem(postscriptName) + kSeparator + std::to_string(checksum) +
                                 (is2x ? kDoubleResolutionMark : "") + kExtension;
    // The name was checked above and its stem keeps its length, so this character comes from the
    // stem and can never be a dot or a slash.
    folder.AppendPathComponent(fileName.substr(0, 1));
    CHK_ERR(kErr, kLocationLogId, OSEnsurePrivateCacheFolder(folder));
    fileSpec = folder.AppendPathComponent(fileName);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontManagerFacade::GetDesignPNGURL(const std::string& postscriptName, TUInt32 checksum, bool is2x,
                                            std::string& url)
{
    CHK_COND(kErr, kLocationLogId, postscriptName.empty(), CoreErrorCodes::kInvalidParam);
    // The URL keeps the real name, percent-encoded, where the local file has the cleaned stem: "A
    // B" with checksum 5 at 1x ends in "A%20B_5.png".
    url = GOrchidraConfig::GetPNGDownloadsURLBase() + "/" + PercentEncoded(postscriptName) + kSeparator +
          (is2x ? kDoubleResolutionMark : "") + std::to_string(checksum) + kExtension;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontManagerFacade::RenderFontNamePreviewPNGs(const std::set<TUInt32>& highPriorityFonts,
                                                      const std::set<TUInt32>& allFonts, TUInt32 smartListID,
                                                      bool render2x, TUInt32 fontSize, TUInt32 width, TUInt32 height,
                                                      TPNGRenderedCallback callback)
{
    // Held for the whole call, database query included, so the render thread cannot take a batch
    // while rows are still being added.
    GScopedLock lock(mPNGRequestLock, true, nullptr);
    CHK_LOCK(kErr, kLogId, lock);
    // The latest caller's callback: an earlier one may belong to a caller
    // that is gone.
    if (callback != nullptr)
        mPNGPreviewRenderedCallback = callback;
    CHK_COND(kErr, kLogId, allFonts.empty(), CoreErrorCodes::kInvalidParam);
    // Has to come before the smart list test, because the setup puts mPNGSmartListID and the
    // request counter back to 0.
    if (!mPNGRenderThread)
        CHK_ERR(kErr, kLogId, SetupPNGRenderThread());
    // A different list drops what is still queued for the old one. Calls for the same list add to
    // the queue, and repeated fonts are weeded out within a batch when the thread takes it.
    if (smartListID != mPNGSmartListID)
    {
        mPNGRequestQueue = std::priority_queue<PNGRenderRequest>();
        mPNGSmartListID = smartListID;
    }
    mRenderPreviewPNGFontSize = fontSize;
    mRenderPreviewPNGWidth = width;
    mRenderPreviewPNGHeight = height;
    mRenderPreviewPNGAlso2x = render2x && OSHasRetinaMonitors();
    ++mPNGRequestCounter;

    boost::shared_ptr<GSqliteDatabase> db;
    CHK_ERR(kErr, kLogId, GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db, true, false));
    GFontQuery query;
    CHK_ERR(kErr, kLogId, query.FontsByIds(std::vector<TUInt32>(allFonts.begin(), allFonts.end())));
    const std::string columns[] = {GOrchidraColumnID::GetFontFaceIdColumnName(),
                                   GOrchidraColumnID::GetDisplayNameColumnName(),
                                   GOrchidraColumnID::GetFontLocationColumnName(),
                                   GOrchidraColumnID::GetLocalPathColumnName(),
                                   GOrchidraColumnID::GetAssetFileIdColumnName(),
                                   GOrchidraColumnID::GetFontTypeColumnName(),
                                   GOrchidraColumnID::GetPostscriptNameColumnName(),
                                   GOrchidraColumnID::GetGlyphsealChecksumColumnName()};
    // The order of the columns fixes the indexes 0 to 7 read from each row below, so the two must
    // change together. Only the display name, columns[1], sorts the rows.
    for (const std::string& column : columns)
        CHK_ERR(kErr, kLogId,
                query.AddColumn(column, column == columns[1] ? GSqliteQuery::eAscending : GSqliteQuery::eNoSorting));
    GSqliteResultset rs;
    CHK_ERR(kErr, kLogId, db->ExecQuery(query, rs));
    std::string vaultDir;
    for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
    {
        GScopedManagedMemory managedMemory;
        PNGRenderRequest request;
        int location = 0;
        std::string fontType;
        CHK_ERR(kErr, kLogId, rs.GetValue(row, 0u, request.fontID));
        CHK_ERR(kErr, kLogId, rs.GetValue(row, 1u, request.displayName));
        CHK_ERR(kErr, kLogId, rs.GetValue(row, 2u, location));
        CHK_ERR(kErr, kLogId, rs.GetValue(row, 3u, request.fontFilename));
        CHK_ERR(kErr, kLogId, rs.GetValue(row, 4u, request.assetID));
        CHK_ERR(kErr, kLogId, rs.GetValue(row, 5u, fontType));
        CHK_ERR(kErr, kLogId, rs.GetValue(row, 6u, request.postscriptName));
        CHK_ERR(kErr, kLogId, rs.GetValue(row, 7u, request.glyphsealChecksum));
        // A partial path is relative to the vault folder, which is looked up at the first row that
        // needs it and then reused.
        if (GFileSystem::OSIsPartialPath(request.fontFilename))
        {
            if (vaultDir.empty())
                CHK_ERR(kErr, kLogId, GOrchidraConfig::GetVaultDirectory(vaultDir));
            request.fontFilename = GFileSystemSpec(vaultDir).AppendPathComponent(request.fontFilename).GetFullPath();
        }
        request.isWebFont = location == kLocationType_Cloud;
        request.fontType = GFontManagerConstants::GetFontTypeForString(fontType);
        // The counter ranks a later call's high-priority fonts above an earlier call's: after
        // setup the first call gives 201 and the second 202, both above the fixed 100.
        request.priority = highPriorityFonts.count(request.fontID) != 0 ? kHighPriorityBase + mPNGRequestCounter
                                                                          : kNormalPriority;
        request.activationToken = 0;
        mPNGRequestQueue.push(request);
    }
    return CoreErrorCodes::kSuccess;
}
