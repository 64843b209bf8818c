// Fetching a font-server asset's file into the vault.

#include "GOrchidraAssetManager.h"

#include "CoreErrorCodes.h"
#include "GAssetFileTableDef.h"
#include "GAssetStoreInternal.h"
#include "GAutoTempFolder.h"
#include "GFile.h"
#include "GFileSystem.h"
#include "GHTTP.h"
#include "GMIMEEncoding.h"
#include "GOrchidraSql.h"
#include "GSqliteDatabase.h"
#include "GSqliteResultset.h"
#include "GStringUtils.h"
#include "GSystem.h"
#include "GZipDirectory.h"

using namespace GAssetStoreInternal;

namespace
{
// Brings a font-server asset's file into the vault and then marks the asset ready. The entry point
// takes an asset ID, looks up the address and MIME type, and hands the transfer to one of two
// overloads: a plain HTTP fetch into a staging file, or a server fetch that may deliver a main
// file and its printer file together. Bytes arrive in temporary folders, are decoded there if
// needed, and reach the vault through one helper. The ready mark is written last, after the file
// has been seen on disk.
const char* const kLog = GOrchidraAssetManager::kLogId;
constexpr TUInt32 kHttpOK = 200;
constexpr TUInt32 kHttpNotFound = 404;

// Places a file decoded or fetched outside the vault at the asset's own path
// inside it; the vault refuses any path outside its root.
TUInt32 PlaceIntoVault(GOrchidraFileVault& vault, const GFileSystemSpec& file, const GFileSystemSpec& assetPath)
{
    // Checked before the move, so a path outside the vault returns kInvalidPath and the source
    // file stays where it was.
    CHK_TRUE(kError, kLog, vault.IsPathSpecInVault(assetPath), GFileSystem::kInvalidPath);
    CHK_ERR(kError, "FileSystem", vault.MoveFile(file, assetPath));
    return 0;
}

// The asset's own path, which a zip member of its role is written to.
TUInt32 AssetPathOf(GOrchidraAssetManager& manager, TUInt32 assetID, GFileSystemSpec& path)
{
    std::string text;
    CHK_ERR(kError, kLog, manager.GetAssetFileLocalPath(assetID, text));
    CHK_ERR(kError, kLog, path.SetFullPath(text));
    return 0;
}
}  // namespace

// Reads one row and clears the outputs first, so a missing column leaves an empty string and not
// the caller's old value. An empty downloadURL is therefore a normal result with return code 0,
// for example when the row carries a server file ID.
TUInt32 GOrchidraAssetManager::GetAssetDownloadURL(TUInt32 assetID, std::string& downloadURL, std::string& mimeType,
                                                   THeaderMap& httpHeaders, bool& bDirect) const
{
    httpHeaders.clear();
    downloadURL.clear();
    mimeType.clear();
    bDirect = false;
    TDatabasePtr db;
    CHK_ERR(kError, kLog, GetDatabase(db));
    GSqliteResultset rs;
    CHK_ERR(kError, kLog,
            ReadAssetFileRow(db,
                             GAssetFileTableDef::GetFUIDColumnName() + ", " + GAssetFileTableDef::GetMimeTypeColumnName() +
                                 ", " + GAssetFileTableDef::GetFontIdentifierColumnName(),
                             assetID, rs));
    char* raw = nullptr;
    // The indexes follow the column list above: 0 is the file ID, 1 the MIME type, 2 the font
    // identifier. Reordering that list means changing these numbers too.
    if (rs.GetRawValue(0, 1u, raw) == 0 && raw != nullptr)
        mimeType = raw;
    std::string fuidText;
    if (rs.GetRawValue(0, 0u, raw) == 0 && raw != nullptr)
        fuidText = raw;
    // A null or empty column leaves this at the empty UUID, which the test below takes as "no
    // server file ID".
    GUuid fuid(GUuid::kEmptyUuid);
    if (!fuidText.empty())
        fuid.Set(fuidText);
    // An asset with a server file id is fetched by other means.
    if (fuid == GUuid::kEmptyUuid && rs.GetRawValue(0, 2u, raw) == 0 && raw != nullptr)
        downloadURL = raw;
    return 0;
}

// AcquireAssetFile calls this while it holds the asset's file mutex; no lock on the file is taken
// here.
TUInt32 GOrchidraAssetManager::DownloadAssetFile(TUInt32 assetID)
{
    const TFileVaultPtr vault = GetFileVault();
    CHK_NULL(kError, kLog, vault, CoreErrorCodes::kNullPointer);
    TDatabasePtr db;
    CHK_ERR(kError, kLog, GetDatabase(db));
    CHK_NULL(kError, kLog, db, CoreErrorCodes::kNullPointer);

    EPlatformType platformType = kPlatform_None;
    CHK_ERR(kError, kLog, GetPlatformTypeFromAssetID(assetID, platformType));
    bool bCompatible = false;
    CHK_ERR(kError, kLog, IsPlatformTypeCompatible(platformType, bCompatible));
    // Returns success with nothing fetched and no ready mark. AcquireAssetFile has already turned
    // such assets away, so this matters to callers that come here directly.
    if (!bCompatible)
        return 0;

    // A private staging folder per call, gone with this scope on every path.
    GScopedAutoTempFolder staging;
    GFileSystemSpec stagingFolder;
    CHK_ERR(kError, kLog, staging.GetFolderPath(stagingFolder));

    std::string downloadURL, mimeType;
    THeaderMap headers;
    bool bDirect = false;
    CHK_ERR(kError, kLog, GetAssetDownloadURL(assetID, downloadURL, mimeType, headers, bDirect));
    const bool bAppleSingle = mimeType == GAssetFileTableDef::GetMimeTypeAppleSingle();
    // Refused before the network is used, because the file would have to be decoded after the
    // transfer.
    CHK_COND(kError, kLog, bAppleSingle && GSystem::IsWindows(), CoreErrorCodes::kNotSupported);

    GFileSystemSpec assetPath;
    CHK_ERR(kError, kLog, AssetPathOf(*this, assetID, assetPath));
    // A file already at its path skips the transfer, and the call goes straight on to the ready
    // mark.
    if (!GFileSystem::OSDoesFileExist(assetPath))
    {
        GLogger::GetSharedInstance().Log(kLog, kInfo, "Downloading asset id = %u, path = %s", assetID,
                                         assetPath.GetFullPath().c_str());
        // The staging file carries the asset's own file name. The two-file overload relies on
        // this: it takes the name from here and joins it to assetFolder to get the destination.
        GFileSystemSpec stagingFile = stagingFolder;
        stagingFile.AppendPathComponent(assetPath.GetLastPathComponent());
        GFileSystemSpec assetFolder = assetPath;
        assetFolder.RemoveLastPathComponent();
        if (bDirect)
        {
            CHK_ERR(kInfo, kLog, DownloadAssetFile(downloadURL, stagingFile, headers));
        }
        else
        {
            // The flag's row must be the one row of the asset.
            GSqliteResultset rs;
            const TUInt32 rowErr =
                ReadAssetFileRow(db, GAssetFileTableDef::GetIsDizovariFileColumnName(), assetID, rs);
            // No usable row, reported as kNotFound or kError, becomes kIndexOutOfRange for the
            // caller; other errors pass unchanged through the next check.
            CHK_COND(kError, kLog, rowErr == CoreErrorCodes::kNotFound || rowErr == CoreErrorCodes::kError,
                     CoreErrorCodes::kIndexOutOfRange);
            CHK_ERR(kError, kLog, rowErr);
            bool bIsDizovari = false;
            // When the flag is false nothing is fetched in this branch, and the existence check
            // further down ends the call with kFileNotFound unless the file has turned up
            // meanwhile.
            CHK_ERR(kError, kLog, rs.GetValue(0, 0u, bIsDizovari));
            // A printer file comes with its face's main file.
            if (bIsDizovari)
            {
                std::vector<TUInt32> fontIDs;
                CHK_ERR(kError, kLog, GOrchidraSql::GetFontFaceIDsFromAssetID(db, assetID, fontIDs));
                // The printer file is found through the face, so the asset must belong to exactly
                // one; with none or several the pairing would be ambiguous.
                CHK_COND(kError, kLog, fontIDs.size() != 1, CoreErrorCodes::kError);
                TUInt32 dizovariID = 0, printerID = 0;
                CHK_ERR(kError, kLog, GOrchidraSql::GetAssetFileIDsFromFontID(db, fontIDs[0], dizovariID, printerID));
                // The face must name this very asset as its main file, otherwise the download
                // would be stored under the wrong row.
                CHK_COND(kError, kLog, dizovariID != assetID, CoreErrorCodes::kError);
                // This overload moves its results into the vault itself and leaves nothing at
                // stagingFile, which is why the staging step below is conditional.
                const TUInt32 err = DownloadAssetFile(downloadURL, stagingFile, dizovariID, printerID, assetFolder);
                CHK_ERR(err == GOrchidraServerFacade::kNotLoggedIn ? kInfo : kError, kLog, err);
            }
        }
        // Only a direct fetch leaves its file at the staging path.
        if (GFileSystem::OSDoesFileExist(stagingFile))
        {
            if (bAppleSingle)
                CHK_ERR(kError, kLog, GMIMEEncoding::AppleSingleDecode(stagingFile, stagingFile));
            CHK_ERR(kError, kLog, PlaceIntoVault(*vault, stagingFile, assetPath));
        }
        // Ready means a file is there.
        CHK_TRUE(kError, kLog, GFileSystem::OSDoesFileExist(assetPath), GFileSystem::kFileNotFound);
    }

    // Also reached when the file was there from the start, which repairs a row whose mark was
    // missing.
    CHK_ERR(kError, kLog, RunStoreWrite(db, [&] { return GOrchidraSql::SetAssetFileAvailability(db, assetID, true); }));
    return 0;
}

// The HTTP status decides the outcome before the transfer error does. A 404 gives
// kAssetFileCouldNotBeDownloadedToVault, while a 500, for instance, gives kError.
TUInt32 GOrchidraAssetManager::DownloadAssetFile(const std::string& downloadURL, const GFileSystemSpec& targetFile,
                                                 const THeaderMap& httpHeaders) const
{
    GLogger::GetSharedInstance().Log(kLog, kInfo, "Downloading asset from = '%s' to '%s'", downloadURL.c_str(),
                                     targetFile.GetFullPath().c_str());
    TUInt32 status = 0;
    THTTPHeaders responseHeaders;
    const TUInt32 err = GHTTP::Get(downloadURL, targetFile, status, responseHeaders, httpHeaders);
    if (status == kHttpOK)
    {
        // A 200 can still come with an error, such as a body that broke off, so it counts as
        // success only when err is 0 as well.
        CHK_ERR(kDebug, kLog, err);
        return 0;
    }
    // A transport failure before any answer is the transport's.
    if (status == 0)
        CHK_ERR(kDebug, kLog, err);
    // A failed body may have left a file; nothing of it is used.
    GFileSystem::OSDeleteFile(targetFile);
    CHK_COND(kDebug, kLog, status == kHttpNotFound, kAssetFileCouldNotBeDownloadedToVault);
    CHK_FAIL(kDebug, kLog, CoreErrorCodes::kError);
}

// Fetches through the server link and sorts the result by what the file turns out to be: a bare
// font, one AppleSingle file or a zip of them. stagingFile supplies just a file name here, and
// printerAssetID may be 0 when the face has no printer file.
TUInt32 GOrchidraAssetManager::DownloadAssetFile(const std::string& downloadURL, const GFileSystemSpec& stagingFile,
                                                 TUInt32 dizovariAssetID, TUInt32 printerAssetID,
                                                 const GFileSystemSpec& assetFolder) const
{
    // AssetPathOf takes a non-const manager, while this method is const.
    GOrchidraAssetManager& self = const_cast<GOrchidraAssetManager&>(*this);
    const TFileVaultPtr vault = self.GetFileVault();
    CHK_NULL(kError, kLog, vault, CoreErrorCodes::kNullPointer);

    // A private download folder per call.
    GScopedAutoTempFolder download;
    GFileSystemSpec downloadFolder;
    CHK_ERR(kError, "FontServerReplicationManager", download.GetFolderPath(downloadFolder));
    GFileSystemSpec downloadFile = downloadFolder;
    // Named by number, so asset 42 is saved as "42" and nothing from the server shapes the local
    // name.
    downloadFile.AppendPathComponent(GStringUtils::AsciiStringFromUnsignedNumber(dizovariAssetID));
    GLogger::GetSharedInstance().Log(kLog, kInfo, "Downloading asset from font server = '%s' to '%s'",
                                     downloadURL.c_str(), downloadFolder.GetFullPath().c_str());
    const TUInt32 fetchErr = GetServerLink()->DownloadAssetFile(downloadURL, downloadFile);
    CHK_ERR(fetchErr == GOrchidraServerFacade::kNotLoggedIn ? kInfo : kError, kLog, fetchErr);

    // The downloaded file itself is examined, not the MIME type in the row. The AppleSingle test
    // runs only after the zip test has failed, so at most one flag is set.
    bool bIsZip = false, bIsAppleSingle = false;
    CHK_ERR(kError, kLog, GFile::IsZipFile(downloadFile, bIsZip));
    if (!bIsZip)
        CHK_ERR(kError, kLog, GFile::IsAppleSingleFile(downloadFile, bIsAppleSingle));

    // Gives the asset's own path again: for "v/a.otf" the caller passes the folder "v" and a
    // staging file ending in "a.otf".
    GFileSystemSpec dizovariPath = assetFolder;
    dizovariPath.AppendPathComponent(stagingFile.GetLastPathComponent());
    if (!bIsZip && !bIsAppleSingle)
    {
        CHK_ERR(kError, kLog, PlaceIntoVault(*vault, downloadFile, dizovariPath));
        return 0;
    }
    if (bIsAppleSingle)
    {
        // Decoded next to the download and moved afterwards, so a failed decode leaves the vault
        // untouched.
        GFileSystemSpec decoded = downloadFolder;
        decoded.AppendPathComponent(stagingFile.GetLastPathComponent());
        CHK_ERR(kError, kLog, GMIMEEncoding::AppleSingleDecode(downloadFile, decoded));
        CHK_ERR(kError, kLog, PlaceIntoVault(*vault, decoded, dizovariPath));
        return 0;
    }

    // A zip of AppleSingle members "<name>.s.as" (the main file) and
    // "<name>.p.as" (the printer file). The archive is confined to the
    // download folder, and a member's server-chosen name never becomes a
    // path of ours: it is written to its asset row's own path.
    GFileSystemSpec membersFolder = downloadFolder;
    membersFolder.AppendPathComponent("members");
    CHK_ERR(kError, kLog, GFileSystem::OSCreateDirectory(membersFolder, false));
    {
        GZipDirectory zip;
        CHK_ERR(kError, kLog, zip.Extract(downloadFile, membersFolder));
    }
    CHK_ERR(kError, kLog, GFileSystem::OSDeleteFile(downloadFile));
    std::vector<GFileSystemSpec> members;
    CHK_ERR(kError, kLog, GFileSystem::GetFolderContents(membersFolder, false, members));
    // For "Foo.s.as" the extension is "as"; stripping it leaves "Foo.s", whose extension "s" is
    // the role.
    for (const GFileSystemSpec& member : members)
    {
        // Folders and files with other extensions are passed over without an error.
        if (!GFileSystem::OSDoesFileExist(member) || member.GetPathExtension() != "as")
            continue;
        GFileSystemSpec inner = member;
        inner.RemovePathExtension();
        const std::string role = inner.GetPathExtension();
        TUInt32 targetAssetID = 0;
        if (role == "s")
            targetAssetID = dizovariAssetID;
        else if (role == "p" && printerAssetID != 0)
            targetAssetID = printerAssetID;
        // An unknown role, or a printer member when the face has no printer asset, stops the loop
        // with kNotFound. Members placed earlier in the loop stay in the vault.
        CHK_COND(kError, kLog, targetAssetID == 0, CoreErrorCodes::kNotFound);
        GFileSystemSpec targetPath;
        CHK_ERR(kError, kLog, AssetPathOf(self, targetAssetID, targetPath));
        // A file already in place is kept and not overwritten, so a repeated download fills in
        // just what is missing.
        if (GFileSystem::OSDoesFileExist(targetPath))
            continue;
        GFileSystemSpec decoded = downloadFolder;
        decoded.AppendPathComponent(targetPath.GetLastPathComponent());
        CHK_ERR(kError, kLog, GMIMEEncoding::AppleSingleDecode(member, decoded));
        // The caller marks ready only the asset it was asked for. A printer file placed here gets
        // its mark when AcquireAssetFile next finds it on disk.
        CHK_ERR(kError, kLog, PlaceIntoVault(*vault, decoded, targetPath));
    }
    return 0;
}
