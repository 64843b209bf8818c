/*
 * Turns one helper reply into SFontMetaData records and, unless fonts are added in place, puts
 * their files into the vault. The constructor does all of it: Initialize walks the reply's files,
 * AddFont reads one file, AddSubFont one face, and TransferFontToVault places the font and printer
 * files. Flags in each record tell which vault copies belong to this object. The destructor
 * removes those of records without bAddedToDatabase, so a caller must mark the stored ones before
 * the object goes. Vault paths are made known to the shared GVaultLeftovers before a transfer and
 * withdrawn after the last removal.
 */
#include "GShapeforgeResults.h"

#include <algorithm>
#include <functional>
#include <iterator>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFileSystem.h"
#include "GFontFaceTableDef.h"
#include "GFontManagerConstants.h"
#include "GLogger.h"
#include "GMutex.h"
#include "GOtherFamilyNames.h"
#include "GScopedLock.h"
#include "GShapeforgeKeys.h"
#include "GVaultLeftovers.h"

namespace
{
const char* const kLogId = "FontAdderHandler";
const GLogger::LoggingLevel kErr = GLogger::kLoggingLevel_Error;
typedef GShapeforgeKeys K;

// Serialises the transfers into one vault folder, whichever results object
// runs them: two analyses of the same font must not both find its place
// empty and both count the copy as theirs (the one not added would then
// delete the file the other's row names). Transfers to other folders go on
// side by side.
GMutex& TransferMutex(const std::string& vaultFontPath)
{
    // Folders are hashed onto 64 mutexes, so two different folders may share one; that costs a
    // wait but no correctness. "/v/a/f.ttf" is locked as "/v/a/", which makes all files of a
    // folder use the same mutex.
    static GMutex mutexes[64];
    const std::string folder = vaultFontPath.substr(0, vaultFontPath.rfind('/') + 1);
    return mutexes[std::hash<std::string>()(folder) % std::size(mutexes)];
}

// A font that was not checked counts as good here: it neither sets mbHasErrors nor is treated as a
// failed one by IsSettled.
bool IsGoodStatus(const std::string& status)
{
    return status == K::GetFontGood() || status == K::GetFontNotChecked();
}

// The value of a required key; kNullPointer (logged) when absent.
TUInt32 RequiredValue(const GKVTree& tree, const std::string& key, const GValue*& value)
{
    value = tree.GetValuePtrForKey(key);
    CHK_NULL(kErr, kLogId, value, CoreErrorCodes::kNullPointer);
    return 0;
}

TUInt32 RequiredText(const GKVTree& tree, const std::string& key, std::string& text)
{
    const GValue* value = nullptr;
    CHK_ERR(kErr, kLogId, RequiredValue(tree, key, value));
    CHK_ERR(kErr, kLogId, value->GetUTF8StringValue(text, 0));
    return 0;
}

TUInt32 RequiredUInt32(const GKVTree& tree, const std::string& key, TUInt32& number)
{
    const GValue* value = nullptr;
    CHK_ERR(kErr, kLogId, RequiredValue(tree, key, value));
    // Read into a local first, so number changes only on success.
    unsigned int n = 0;
    CHK_ERR(kErr, kLogId, value->GetULongValue(n, 0));
    number = n;
    return 0;
}

// The vault file beside folder under the last path component of source.
std::string VaultPathFor(const GFileSystemSpec& folder, const std::string& source)
{
    // Works on a copy, since the append changes the spec itself. Folder "/v/a" and source
    // "/home/f.ttf" give "/v/a/f.ttf".
    GFileSystemSpec path(folder);
    path.AppendPathComponent(GFileSystemSpec::GetLastPathComponent(source));
    return path.GetFullPath();
}

// Places source at dest; moved only when source lies in this analysis's
// work folder (a separated copy of the helper's), so neither a user's own
// file nor a file the library already holds is ever taken away. copied is
// set only when this call made the file, or took over the leftover of a
// killed add that lay there (claimed then too): it is this add's copy.
TUInt32 PlaceInVault(GOrchidraFileVault& vault, const std::string& workFolder, const std::string& source,
                     const std::string& dest, bool& copied, bool& claimed)
{
    // All three conditions are needed for a move: a work folder was given, the source is inside
    // the vault, and it lies below that work folder. Anything else is copied and the source stays.
    const GFileSystemSpec src(source), dst(dest);
    const bool separated = !workFolder.empty() && vault.IsPathSpecInVault(src) &&
                           GFileSystemSpec(workFolder).IsSubpath(src);
    // Put on disk by the writer for its whole batch, before the batch's rows.
    const TUInt32 err = separated ? vault.MoveFile(src, dst) : vault.CopyFile(src, dst, false);
    // A file already at dest is a success, not an error. Unless it is claimed as a leftover,
    // copied keeps its value, so a file that another add put there is never removed as this
    // object's own.
    if (err == GFileSystem::kFileOrDirectoryAlreadyExists)
    {
        claimed = GVaultLeftovers::GetShared().Claim(dest);
        copied = copied || claimed;
        return 0;
    }
    CHK_ERR(kErr, kLogId, err);
    copied = true;
    return 0;
}
}  // namespace

// Only the address of vault is kept, and the destructor still removes files through it, so the
// vault must outlive this object.
GShapeforgeResults::GShapeforgeResults(const GKVTree& reply, GOrchidraFileVault& vault,
                                       const std::string& analysedFile, const std::string& webFontIdentifier,
                                       const std::string& tempFolder, bool addCorruptOnly,
                                       EAddFontLocation addLocation, bool flag)
    : mbHasErrors(false),
      mbUnsupportedFontsRemoved(false),
      mOriginalFile(analysedFile),
      mTempFolder(tempFolder),
      mbAddCorruptOnly(addCorruptOnly),
      mAddLocation(addLocation),
      mbFlag(flag),
      mWebFontIdentifier(webFontIdentifier),
      mVault(&vault)
{
    Initialize(reply, vault);
}

GShapeforgeResults::~GShapeforgeResults()
{
    for (SFontMetaData& font : mFontMetaData)
    {
        if (!font.bAddedToDatabase)
            RemoveVaultCopies(font, true);
    }
    // Withdrawn only after the removals, so that other adds still see these paths as named while
    // files are being deleted.
    for (const std::string& path : mNamedPaths)
        GVaultLeftovers::GetShared().ForgetNamed(path);
}

// True when nothing is left open: the reply was read without a failure of this side, and each
// record with a good status was added to the database. A corrupt record that was not added does
// not count against it, and an empty result is settled too.
bool GShapeforgeResults::IsSettled() const
{
    if (mbOwnFailure)
        return false;
    for (const SFontMetaData& font : mFontMetaData)
        if (!font.bAddedToDatabase && IsGoodStatus(font.strError))
            return false;
    return true;
}

bool GShapeforgeResults::MayRemoveCopy(const std::string& path)
{
    GVaultLeftovers& leftovers = GVaultLeftovers::GetShared();
    // Another add in progress may be about to list it; a leftover taken
    // over may have been listed by an add that met it first.
    return !leftovers.IsNamedByAnotherAdd(path) &&
           (mClaimed.count(path) == 0 || !GVaultLeftovers::IsListed(*mVault, path));
}

void GShapeforgeResults::RemoveVaultCopies(SFontMetaData& font, bool logEach)
{
    const auto remove = [&](bool& copied, const std::string& path, const char* line) {
        if (!copied)
            return;
        // Cleared before anything else, even when the file has to stay, so that a later call, such
        // as the destructor's after a failed transfer, does not try the same copy again.
        copied = false;
        if (!MayRemoveCopy(path))
            return;
        if (logEach)
            GLogger::GetSharedInstance().LogInfo(kLogId, line, path.c_str());
        // A failed removal is only logged, so the printer file still gets its turn after the font
        // file.
        CHK_ERR_LOG(GLogger::kLoggingLevel_Warning, kLogId, mVault->RemoveFile(path));
    };
    remove(font.bDizovariFontInVault, font.vaultDizovariFontPath, "Dizovari copied to vault but not added to the DB: %s");
    remove(font.bPrinterFileInVault, font.vaultPrinterFile, "PrinterFile copied to vault but not added to the DB: %s");
}

TUInt32 GShapeforgeResults::FontCount(const GKVTree& reply)
{
    const GValue* value = reply.GetValuePtrForKey(K::GetResultsKVTreeVector());
    // A reply without a result vector counts as zero files, and Initialize then leaves the records
    // empty.
    return value ? value->GetCount() : 0;
}

TUInt32 GShapeforgeResults::GetKVTreeForFont(const GKVTree& reply, TUInt32 index, GKVTree& fontTree)
{
    const GValue* value = reply.GetValuePtrForKey(K::GetResultsKVTreeVector());
    if (!value)
        return CoreErrorCodes::kNullPointer;
    GValue::TreePtr tree;
    CHK_ERR(kErr, kLogId, value->GetKVTreeValuePtr(tree, index));
    CHK_NULL(kErr, kLogId, tree.get(), CoreErrorCodes::kNullPointer);
    fontTree = *tree;
    return 0;
}

// Tells Initialize whether to read a file any further. Only two statuses stop it; the rest, such
// as GetCorrupt(), give 0 here, so that AddFont still records the file together with its status. A
// file without a status is valid.
TUInt32 GShapeforgeResults::IsValidFont(const GKVTree& fontTree)
{
    const GValue* value = fontTree.GetValuePtrForKey(K::GetError());
    if (!value)
        return 0;
    std::string status;
    CHK_ERR(kErr, kLogId, value->GetValueAsUTF8String(status));
    const TUInt32 code = GetErrorCodeFromShapeforgeError(status);
    return code == kNotAFontFile || code == kInvalidGlyphSealVersion ? code : 0;
}

// Maps the helper's status words to codes, with several words sharing one: GetFontInvalid() and
// GetNotAFontFile() both give kNotAFontFile. An empty status means no error, and a word not listed
// is logged and becomes kError.
TUInt32 GShapeforgeResults::GetErrorCodeFromShapeforgeError(const std::string& status)
{
    if (status.empty() || status == K::GetFontGood())
        return 0;
    if (status == K::GetCorruptCantRepair())
        return kCorruptCantRepair;
    if (status == K::GetRepairFailed() || status == K::GetError())
        return kRepairFailed;
    if (status == K::GetFontInvalid() || status == K::GetNotAFontFile())
        return kNotAFontFile;
    if (status == K::GetPrinterFileMissing())
        return kPrinterFileMissing;
    if (status == K::GetCorrupt())
        return kCorrupt;
    if (status == K::GetInvalidGlyphSealVersion())
        CHK_FAIL(kErr, kLogId, kInvalidGlyphSealVersion);
    GLogger::GetSharedInstance().LogError(kLogId, "Uknown Shapeforge Error = %s", status.c_str());
    return CoreErrorCodes::kError;
}

void GShapeforgeResults::Initialize(const GKVTree& reply, GOrchidraFileVault& vault)
{
    const TUInt32 count = FontCount(reply);
    for (TUInt32 i = 0; i < count; ++i)
    {
        GKVTree fontTree;
        const TUInt32 err = GetKVTreeForFont(reply, i, fontTree);
        if (err == kNotAFontFile)
            continue;
        if (err != 0)
        {
            // Marks the whole result as unsettled, but the remaining files are still read.
            mbOwnFailure = true;
            GCHK_FAIL_(kErr, kLogId, err, "loopError");
            continue;
        }
        const TUInt32 valid = IsValidFont(fontTree);
        if (valid == kInvalidGlyphSealVersion)
        {
            mbOwnFailure = true;
            GLogger::GetSharedInstance().LogError(kLogId, "Critical Error: Wrong GlyphSeal Framework.");
            GCHK_FAIL_(kErr, kLogId, valid, "loopError");
            // A wrong GlyphSeal version ends the reading altogether, unlike the other failures in
            // this loop; the records made so far stay.
            return;
        }
        // A file that is no font leaves neither a record nor a failure mark, so it does not keep
        // IsSettled from being true.
        if (valid != 0)
            continue;
        // AddFont logs its own failures; the next file is read regardless.
        if (AddFont(fontTree, vault) != 0)
            mbOwnFailure = true;
    }
}

TUInt32 GShapeforgeResults::AddFont(const GKVTree& fontTree, GOrchidraFileVault& vault)
{
    std::string sourcePath;
    CHK_ERR(kErr, kLogId, RequiredText(fontTree, K::GetFontFileName(), sourcePath));

    std::string fileStatus;
    if (const GValue* value = fontTree.GetValuePtrForKey(K::GetError()))
    {
        CHK_ERR(kErr, kLogId, value->GetValueAsUTF8String(fileStatus));
        if (!IsGoodStatus(fileStatus))
            mbHasErrors = true;
    }

    const GValue* faces = fontTree.GetValuePtrForKey(K::GetMetaDataName());
    // Without face data the file still gets one record, so that its status reaches the caller. The
    // file name stands in for the display, full and PostScript names.
    if (!faces)
    {
        SFontMetaData placeholder;
        // An empty status would read as no error in GetErrorCodeFromShapeforgeError, so a missing
        // one becomes GetCorruptCantRepair().
        placeholder.strError = fileStatus.empty() ? K::GetCorruptCantRepair() : fileStatus;
        placeholder.sourceDizovariFontPath = sourcePath;
        const std::string name = GFileSystemSpec::GetLastPathComponent(sourcePath);
        placeholder.strDisplayName = name;
        placeholder.strFullName = name;
        placeholder.strPostScriptName = name;
        placeholder.strVersion = "-1";
        placeholder.eFontType = kFontType_Unknown;
        placeholder.ePlatformType = kPlatform_CrossPlatform;
        mFontMetaData.push_back(placeholder);
        mbReadNoFace = true;
        GLogger::GetSharedInstance().LogDebug(kLogId, "No Metadata for File( \"%s\" )\n", sourcePath.c_str());
        return 0;
    }

    // Lets the check below count the faces of this file alone: with 3 records before and 5 after,
    // this file gave 2.
    const size_t recordsBefore = mFontMetaData.size();
    for (TUInt32 i = 0; i < faces->GetCount(); ++i)
    {
        GValue::TreePtr face;
        CHK_ERR(kErr, kLogId, faces->GetKVTreeValuePtr(face, i));
        CHK_NULL(kErr, kLogId, face.get(), CoreErrorCodes::kNullPointer);
        // The first face that fails ends the file; faces recorded before it are kept.
        CHK_ERR(kErr, kLogId, AddSubFont(sourcePath, *face, vault));
    }

    // In place nothing is copied into the vault, so a collection may keep all its faces.
    if (AddingInPlace())
        return 0;
    // A file copied into the vault must be one face: the helper splits
    // collections, so several faces here mean the split failed.
    if (mFontMetaData.size() - recordsBefore >= 2)
    {
        // The replaced faces must not leave their vault copies behind.
        for (SFontMetaData& font : mFontMetaData)
            RemoveVaultCopies(font, false);
        // The copy flags vanish with the records, and the destructor sees only what is left in
        // this vector, so the copies had to be removed before this.
        mFontMetaData.clear();
        SFontMetaData failed;
        failed.strError = K::GetCorruptCantRepair();
        failed.sourceDizovariFontPath = sourcePath;
        mFontMetaData.push_back(failed);
        GLogger::GetSharedInstance().LogDebug(kLogId, "count != 1 : With File( \"%s\" )\n", sourcePath.c_str());
    }
    return 0;
}

// Reads one face and records it. All keys are read before a vault path is named or a file is
// placed, so a malformed face returns its error without touching the vault. Printer file, status,
// styles and other family names may be absent; the remaining keys are required.
TUInt32 GShapeforgeResults::AddSubFont(const std::string& sourcePath, const GKVTree& faceTree,
                                       GOrchidraFileVault& vault)
{
    std::string postScriptName, typeName, platformName;
    CHK_ERR(kErr, kLogId, RequiredText(faceTree, K::GetPostscriptName(), postScriptName));
    CHK_ERR(kErr, kLogId, RequiredText(faceTree, K::GetFontType(), typeName));
    const EFontType fontType = GFontManagerConstants::GetFontTypeForString(typeName);
    CHK_COND(kErr, kLogId, fontType == kFontType_Invalid, CoreErrorCodes::kInvalidParam);
    CHK_ERR(kErr, kLogId, RequiredText(faceTree, K::GetPlatformName(), platformName));
    const EPlatformType platform = GFontFaceTableDef::StringToPlatformTypeEnum(platformName);
    // A platform word we do not know drops the face like a malformed key.
    CHK_COND(kErr, kLogId, platform == kPlatform_None, CoreErrorCodes::kInvalidParam);

    std::string printerFile;
    if (const GValue* value = faceTree.GetValuePtrForKey(K::GetPrinterName()))
        CHK_ERR(kErr, kLogId, value->GetUTF8StringValue(printerFile, 0));

    std::string classification, displayName, family, foundry, version, fullName, windowsFullName;
    TUInt32 legacyGlyphSeal = 0, glyphSeal = 0, kerning = 0;
    CHK_ERR(kErr, kLogId, RequiredText(faceTree, K::GetClassificationName(), classification));
    CHK_ERR(kErr, kLogId, RequiredText(faceTree, K::GetDisplayName(), displayName));
    CHK_ERR(kErr, kLogId, RequiredText(faceTree, K::GetFamilyName(), family));
    CHK_ERR(kErr, kLogId, RequiredText(faceTree, K::GetFoundry(), foundry));
    CHK_ERR(kErr, kLogId, RequiredText(faceTree, K::GetFontVersion(), version));
    CHK_ERR(kErr, kLogId, RequiredUInt32(faceTree, K::GetLegacyGlyphSealChecksum(), legacyGlyphSeal));
    CHK_ERR(kErr, kLogId, RequiredUInt32(faceTree, K::GetGlyphSealChecksum(), glyphSeal));
    CHK_ERR(kErr, kLogId, RequiredText(faceTree, K::GetFullName(), fullName));
    CHK_ERR(kErr, kLogId, RequiredText(faceTree, K::GetWindowsFullName(), windowsFullName));
    CHK_ERR(kErr, kLogId, RequiredUInt32(faceTree, K::GetKerningChecksum(), kerning));

    // A face without a status of its own is taken as good, which also decides in
    // TransferFontToVault whether it is copied.
    std::string status = K::GetFontGood();
    if (const GValue* value = faceTree.GetValuePtrForKey(K::GetError()))
    {
        CHK_ERR(kErr, kLogId, value->GetValueAsUTF8String(status));
        if (!IsGoodStatus(status))
            mbHasErrors = true;
    }

    std::vector<SServerMetaDataField> styles;
    if (const GValue* value = faceTree.GetValuePtrForKey(K::GetStyles()))
    {
        std::vector<std::string> vStyleValues;
        CHK_ERR(kErr, kLogId, value->GetUTF8StringVectorValue(vStyleValues));
        for (const std::string& style : vStyleValues)
            if (!style.empty())
                styles.emplace_back(style);
    }

    std::vector<std::string> otherFamilies;
    if (const GValue* value = faceTree.GetValuePtrForKey(K::GetOtherFamilyNames()))
        CHK_ERR(kErr, kLogId, value->GetUTF8StringVectorValue(otherFamilies));

    // Only the rule that holds on every host: the others keep fonts of the
    // other desktop system off Windows and macOS, and activation decides
    // what this host can use.
    if (fontType == kFontType_PostscriptMultipleMaster && platform == kPlatform_Win)
    {
        mbUnsupportedFontsRemoved = true;
        GLogger::GetSharedInstance().LogInfo(kLogId, "Windows Postscript Multiple Master fonts not supported.");
        return 0;
    }

    // Both stay empty when adding in place, and the record then names no vault file.
    std::string vaultFontPath, vaultPrinterPath;
    if (!AddingInPlace())
    {
        GFileSystemSpec folder;
        // The folder is derived from type, foundry, PostScript name, version and GlyphSeal
        // checksum, so faces that agree in all five are given the same folder.
        CHK_ERR(kErr, kLogId, vault.GetFolderSpec(fontType, foundry, postScriptName, version, glyphSeal, folder));
        vaultFontPath = VaultPathFor(folder, sourcePath);
        if (!printerFile.empty())
            vaultPrinterPath = VaultPathFor(folder, printerFile);
        // Once per path, so that the count of adds naming it stays true.
        for (const std::string& path : {vaultFontPath, vaultPrinterPath})
            if (!path.empty() && std::find(mNamedPaths.begin(), mNamedPaths.end(), path) == mNamedPaths.end())
            {
                // Noted before the transfer: another add that is about to remove a file at this
                // path then sees in MayRemoveCopy that it is still wanted.
                GVaultLeftovers::GetShared().NoteNamed(path);
                mNamedPaths.push_back(path);
            }
    }

    SFontMetaData fontData(sourcePath, vaultFontPath, printerFile, vaultPrinterPath, classification, displayName,
                           family, foundry, version, legacyGlyphSeal, glyphSeal, fullName, windowsFullName, kerning,
                           postScriptName, fontType, platform, status, styles);
    fontData.vOtherFamilyNames = GOtherFamilyNames::Kept(family, otherFamilies);
    if (!AddingInPlace())
    {
        const TUInt32 transferErr = TransferFontToVault(fontData, vault);
        // Keeps the first failure: if one face fails with 5 and a later one with 7, mWriteFailure
        // stays 5.
        if (transferErr != 0 && mWriteFailure == 0)
            mWriteFailure = transferErr;
        CHK_ERR(kErr, kLogId, transferErr);
    }
    // Reached only after a successful or skipped transfer. A failed one has already removed its
    // copies, so the destructor has nothing to do for it.
    mFontMetaData.push_back(fontData);
    return 0;
}

TUInt32 GShapeforgeResults::TransferFontToVault(SFontMetaData& inFont, GOrchidraFileVault& vault)
{
    // Held until the return, so finding a file, copying it and claiming it are one step for other
    // transfers to this folder. The printer file's path is built from the same folder, so one lock
    // covers both files.
    GScopedLock lock(TransferMutex(inFont.vaultDizovariFontPath), true, nullptr);
    CHK_LOCK(kErr, kLogId, lock);
    CHK_COND(kErr, kLogId, !(!inFont.vaultDizovariFontPath.empty()), CoreErrorCodes::kInvalidParam);
    // With equal paths the printer file would find the font file in its place and pass as already
    // present. An empty printer path differs from the font's and is accepted.
    CHK_COND(kErr, kLogId, !(inFont.vaultDizovariFontPath != inFont.vaultPrinterFile), CoreErrorCodes::kInvalidParam);

    const bool good = inFont.strError == K::GetFontGood();
    // Skips the faces this run is not meant to store. With mbAddCorruptOnly false, a good face is
    // transferred and a bad one skipped; with it true, the reverse. A skipped face returns 0 and
    // is still recorded, without a vault copy.
    if (good == mbAddCorruptOnly)
        return 0;

    bool claimed = false;
    TUInt32 err = PlaceInVault(vault, mTempFolder, inFont.sourceDizovariFontPath, inFont.vaultDizovariFontPath,
                               inFont.bDizovariFontInVault, claimed);
    if (claimed)
        mClaimed.insert(inFont.vaultDizovariFontPath);
    if (err == 0 && !inFont.sourcePrinterFile.empty())
    {
        // PlaceInVault sets claimed only when it meets an existing file, so without this reset a
        // claim on the font file would be booked for the printer file as well.
        claimed = false;
        err = PlaceInVault(vault, mTempFolder, inFont.sourcePrinterFile, inFont.vaultPrinterFile,
                           inFont.bPrinterFileInVault, claimed);
        if (claimed)
            mClaimed.insert(inFont.vaultPrinterFile);
    }
    // If the printer file fails, the font file placed just before is taken back too. The claims
    // must be in mClaimed by now, because MayRemoveCopy consults them; a file that was there
    // already and not claimed has no flag and stays.
    if (err != 0)
        RemoveVaultCopies(inFont, false);
    return err;
}
