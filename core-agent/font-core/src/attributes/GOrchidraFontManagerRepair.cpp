// The font manager's repair of missing fonts from files the user points at.

#include "GOrchidraFontManager.h"

#include <filesystem>
#include <fstream>
#include <map>

#include "CoreErrorCodes.h"
#include "GBroadcastHelpers.h"
#include "GCheck.h"
#include "GFontManagerInternal.h"
#include "GFileSystem.h"
#include "GFontManagerConstants.h"
#include "GScopedOrchidraSqliteTransaction.h"
#include "GSfntFont.h"
#include "GSqliteDatabase.h"
#include "GShapeforgeKeys.h"

using namespace GFontManagerInternal;

namespace
{
// Finds files for fonts whose own files are missing and brings the fonts back as inactive.
// RepairAllMissingFontsInWorkgroup collects the missing IDs and a folder's files and passes them
// to the RepairMissingFonts overload that opens the database, which calls the one that does the
// matching. That one holds the missing faces in a multimap by nGlyphSeal, since several faces can
// share a seal, and takes a face out once it is repaired or cannot be. Files are screened by their
// first bytes before the analyzer reads them. Each repair is committed separately, so a later stop
// or failure keeps the earlier ones.
typedef std::multimap<TUInt32, SFontMetaData> TCandidates;

// Collects the regular files of a walk; links are neither files nor entered.
class GRepairFileCollector : public GEnumFolderContentsCallback
{
public:
    bool OnFileFound(const GFileSystemSpec& file) override
    {
        // With an error code passed in, a failing status call does not throw; it yields a type
        // other than regular, and the file is left out.
        std::error_code error;
        if (std::filesystem::symlink_status(file.GetFullPath(), error).type() == std::filesystem::file_type::regular)
            mFiles.push_back(file);
        // The assignment is intended: it keeps the stop in mStopped for CollectFilesInFolder and
        // ends the walk by returning false.
        return !(mStopped = GBroadcastHelpers::CheckTaskThreadStopping() == CoreErrorCodes::kStopped);
    }
    bool OnFolderFound(const GFileSystemSpec& folder, bool& skip) override
    {
        // symlink_status looks at the link itself, not its target, so a link to a folder is
        // skipped and cannot lead the walk in a circle. A folder whose status cannot be read is
        // skipped too.
        std::error_code error;
        skip = std::filesystem::symlink_status(folder.GetFullPath(), error).type() !=
               std::filesystem::file_type::directory;
        return true;
    }

    std::vector<GFileSystemSpec> mFiles;
    bool mStopped = false;
};

// Decides between faces that already share a glyph seal. Name, version, type and foundry must all
// be equal; a newer version of the same font does not count as a match.
bool SameFace(const SFontMetaData& missing, const SFontMetaData& found)
{
    return missing.strPostScriptName == found.strPostScriptName && missing.strVersion == found.strVersion &&
           missing.eFontType == found.eFontType && missing.scannedFoundry.strValue == found.scannedFoundry.strValue;
}

// Ties the error to one face by sending its ID under the font face key, so listeners can tell
// which font failed.
void ReportFaceError(TUInt32 code, TUInt32 fontID)
{
    GBroadcastHelpers::NotifyTaskThreadError(code, C::GetErrorMsg_GenericErrorString(), fontID,
                                             C::GetNotificationDataKey_FontFaceID());
}
}  // namespace

// Both callers check for a null analyzer and treat it as kNotSupported.
std::unique_ptr<GFontFileAnalyzer> GOrchidraFontManager::NewFontFileAnalyzer()
{
    return GFontFileAnalyzer::TFactory::Create();
}

// With this body in place, a vault or cloud face that finds its file is reported with
// kNotSupported, and the repair goes on with the next candidate.
TUInt32 GOrchidraFontManager::AddFileToVault(const GFileSystemSpec&, TUInt32, EWorkgroupType)
{
    // The font adder, in the layer above, installs the vault intake.
    CHK_FAIL(kError, kLogId, CoreErrorCodes::kNotSupported);
}

TUInt32 GOrchidraFontManager::CollectFilesInFolder(const GFileSystemSpec& folder, std::vector<GFileSystemSpec>& files)
{
    GRepairFileCollector collector;
    const TUInt32 walked = GFileSystem::OSEnumFolderContents(folder, collector, true);
    // The stop is tested before the walk's own result, so that a walk cut short by the collector
    // is reported as kStopped whatever code it returned. On either failure the caller's files stay
    // untouched.
    CHK_COND(kInfo, kLogId, collector.mStopped, CoreErrorCodes::kStopped);
    CHK_ERR(kError, kLogId, walked);
    files.swap(collector.mFiles);
    return CoreErrorCodes::kSuccess;
}

bool GOrchidraFontManager::LooksLikeFontFile(const GFileSystemSpec& file)
{
    // The helper reads sfnt files and collections: their first four bytes
    // tell them apart from everything else.
    TByte head[4] = {0, 0, 0, 0};
    std::ifstream stream(file.GetFullPath(), std::ios::binary);
    // A file that cannot be opened or has fewer than four bytes is no font.
    if (!stream.read(reinterpret_cast<char*>(head), sizeof head))
        return false;
    std::vector<TUInt32> offsets;
    bool collection = false;
    // Only kNotSupported rules the file out. Four bytes hold no complete header, so any other
    // code, even an error, means that the file may be a font and is worth a full read.
    return GSfntReader::GetFaceOffsets(head, sizeof head, offsets, collection) != CoreErrorCodes::kNotSupported;
}

TUInt32 GOrchidraFontManager::GetFontMetaDataFromPath(const GFileSystemSpec& file, GFontFileAnalyzer& analyzer,
                                                      std::vector<SFontMetaData>& faces)
{
    faces.clear();
    CHK_ERR(kError, kLogId, analyzer.GetFontMetaData(file, false, faces));
    // This check must come before the next one, which reads faces[0].
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, faces.empty(), kNotAFontFile);
    CHK_COND(kInfo, kLogId, faces[0].strError == GShapeforgeKeys::GetPrinterFileMissing(), kPrinterFileMissing);
    return CoreErrorCodes::kSuccess;
}

// The name is first set to the file's own name, so the caller has something to show even when
// reading fails. For a file with several faces, the first one gives the name.
TUInt32 GOrchidraFontManager::GetFontNameFromPath(const GFileSystemSpec& file, std::string& name)
{
    name = file.GetLastPathComponent();
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, !LooksLikeFontFile(file), kNotAFontFile);
    std::unique_ptr<GFontFileAnalyzer> analyzer = NewFontFileAnalyzer();
    CHK_NULL(kError, kLogId, analyzer, CoreErrorCodes::kNotSupported);
    std::vector<SFontMetaData> faces;
    const TUInt32 read = GetFontMetaDataFromPath(file, *analyzer, faces);
    // A file that is no font is an ordinary outcome here, so it leaves at debug level before the
    // next line would log it as an error.
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, read == kNotAFontFile, read);
    CHK_ERR(kError, kLogId, read);
    name = faces[0].strPostScriptName;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraFontManager::RepairMissingFonts(TDatabasePtr& db, const TIdVector& fontIDs,
                                                 const std::vector<GFileSystemSpec>& files)
{
    const std::string& title = C::GetProgressTitle_RepairMissingFontsString();
    const std::string& matching = C::GetProgressMsg_RepairMissingFontsProcessingString();
    // Progress counts each file and each repaired face as a step: 3 fonts and 5 files give a total
    // of 8.
    const TUInt32 total = static_cast<TUInt32>(fontIDs.size() + files.size());
    TUInt32 counter = 1;
    TIdVector repaired;
    TCandidates candidates;
    TUInt32 notFonts = 0;
    std::unique_ptr<GFontFileAnalyzer> analyzer;

    GBroadcastHelpers::ReportTaskThreadProgress(title, matching, 0, 0);
    // 0: ran to its end; otherwise the abort's code (the waiting faces then
    // get no verdict).
    const TUInt32 aborted = [&]() -> TUInt32 {
        std::vector<SFontMetaData> missing;
        CHK_ERR(kError, kLogId, S::GetFontMetaDataFromIDs(db, fontIDs, missing));
        for (const SFontMetaData& face : missing)
            candidates.emplace(face.nGlyphSeal, face);

        for (const GFileSystemSpec& file : files)
        {
            // Once no face is waiting, the remaining files need not be opened.
            if (candidates.empty())
                break;
            CHK_COND(kInfo, kLogId, GBroadcastHelpers::CheckTaskThreadStopping() == CoreErrorCodes::kStopped,
                     CoreErrorCodes::kStopped);
            std::vector<SFontMetaData> found;
            TUInt32 read = kNotAFontFile;
            if (LooksLikeFontFile(file))
            {
                // The helper starts with the first file that may be a font.
                if (!analyzer)
                    analyzer = NewFontFileAnalyzer();
                // When no analyzer could be made, the file counts as unreadable and not as a
                // non-font; the code is logged and the loop goes on to the next file.
                read = analyzer ? GetFontMetaDataFromPath(file, *analyzer, found) : CoreErrorCodes::kNotSupported;
            }
            if (read == kNotAFontFile)
                ++notFonts;
            else
                CHK_ERR_LOG(kError, kLogId, read);
            for (const SFontMetaData& face : found)
            {
                auto range = candidates.equal_range(face.nGlyphSeal);
                // The loop has no step of its own, because erasing a candidate invalidates its
                // iterator; each branch moves on itself.
                for (auto it = range.first; it != range.second;)
                {
                    const SFontMetaData& candidate = it->second;
                    // Copied out because candidate refers into the multimap, while the ID is still
                    // needed after that entry has been erased.
                    const TUInt32 fontID = candidate.databaseID;
                    if (!SameFace(candidate, face))
                    {
                        ++it;
                        continue;
                    }
                    TUInt32 mainFile = 0;
                    TUInt32 printerFile = 0;
                    TUInt32 err = S::GetAssetFileIDsFromFontID(db, fontID, mainFile, printerFile);
                    // Without a main file record or a source path there is nothing to connect.
                    // This is no error, and the face keeps waiting for another file.
                    if (err == 0 && (mainFile == 0 || face.sourceDizovariFontPath.empty()))
                    {
                        ++it;
                        continue;
                    }
                    bool dropped = false;
                    GScopedOrchidraSqliteTransaction transaction;
                    // Vault and cloud faces need the file itself taken into the vault, under the
                    // type of the first library that holds them. The faces of the other branch
                    // only get a new path in their existing asset record.
                    if (err == 0 && (candidate.fontLocation == kLocationType_Vault ||
                                     candidate.fontLocation == kLocationType_Cloud))
                    {
                        TIdVector libraries;
                        err = S::GetWorkgroupIDsContainingFonts(db, {fontID}, libraries);
                        EWorkgroupType type = kWorkgroupType_Unknown;
                        if (err == 0)
                            err = libraries.empty() ? CoreErrorCodes::kNotFound
                                                    : S::GetWorkgroupType(db, libraries[0], type);
                        if (err == 0)
                            err = AddFileToVault(GFileSystemSpec(face.sourceDizovariFontPath), libraries[0], type);
                    }
                    else if (err == 0)
                    {
                        CHK_ERR(kError, kLogId,
                                transaction.Begin(db, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrRecord));
                        err = S::SetAssetFileLocalPath(db, mainFile, face.sourceDizovariFontPath);
                        // The path is another asset's already: no file can repair this face.
                        dropped = err == GSqliteDatabase::kConstraintViolation;
                        if (err == 0 && printerFile != 0 && !face.sourcePrinterFile.empty())
                            err = S::SetAssetFileLocalPath(db, printerFile, face.sourcePrinterFile);
                    }
                    // The path branch has already begun its transaction, so path and activation
                    // state are committed or undone together. The vault branch begins here, after
                    // the intake has finished.
                    if (err == 0 && !transaction.IsTransactionPending())
                        CHK_ERR(kError, kLogId,
                                transaction.Begin(db, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrRecord));
                    if (err == 0)
                        err = S::SetActivationState(db, fontID, kActivationMode_inactive, 0);
                    if (err != 0)
                    {
                        CHK_ERR_LOG(kError, kLogId, err);
                        if (transaction.IsTransactionPending())
                            CHK_ERR(kError, kLogId, transaction.Rollback());
                        ReportFaceError(err, fontID);
                        // A dropped face has had its error and must not be tried again or reported
                        // as unmatched at the end. After other errors the face stays, since a
                        // later file may still repair it.
                        it = dropped ? candidates.erase(it) : std::next(it);
                        continue;
                    }
                    CHK_ERR(kError, kLogId, transaction.Commit());
                    repaired.push_back(fontID);
                    candidates.erase(it);
                    GBroadcastHelpers::ReportTaskThreadProgress(title, matching, counter++, total, fontID,
                                                                C::GetNotificationDataKey_FontFaceID());
                    // One found face repairs at most one missing face. If fonts 11 and 12 are
                    // equal in seal and details and only one such face is found, the first in the
                    // multimap is repaired and the other keeps waiting.
                    break;
                }
            }
            GBroadcastHelpers::ReportTaskThreadProgress(title, matching, counter++, total);
        }
        return CoreErrorCodes::kSuccess;
    }();

    if (aborted == CoreErrorCodes::kSuccess)
    {
        for (const auto& candidate : candidates)
            ReportFaceError(kFontDoesNotMatch, candidate.second.databaseID);
        // One line for all the files that were no fonts, not one per file.
        if (notFonts > 0)
        {
            GLogger::GetSharedInstance().LogInfo(kLogId, "%u of %u files were not fonts", notFonts,
                                                 static_cast<unsigned int>(files.size()));
            GBroadcastHelpers::NotifyTaskThreadError(kNotAFontFile, C::GetErrorMsg_GenericErrorString());
        }
    }
    // Closes the progress only if steps were left over. With a total of 8, five files and two
    // repairs bring counter to 8, so 8 of 8 is still sent; a third repair would bring it to 9 and
    // nothing is added.
    if (counter <= total)
        GBroadcastHelpers::ReportTaskThreadProgress(title, matching, total, total);
    // Runs after an abort as well, since the repaired faces are already committed. The broadcast
    // takes one activation mode for each font, hence the second vector of equal length.
    if (!repaired.empty())
        CHK_ERR_LOG(GLogger::kLoggingLevel_Warning, kLogId,
                    GBroadcastHelpers::BroadcastActivationChange(
                        repaired, std::vector<EActivationMode>(repaired.size(), kActivationMode_inactive)));
    return aborted;
}

// Opens the database and reports failures that ended the whole run. Faces that merely found no
// file have been reported one by one and do not make the result an error.
TUInt32 GOrchidraFontManager::RepairMissingFonts(const TIdVector& fontIDs, const std::vector<GFileSystemSpec>& files)
{
    TDatabasePtr db;
    TUInt32 result = GetDatabase(db);
    CHK_ERR_LOG(kError, kLogId, result);
    if (result == CoreErrorCodes::kSuccess)
        result = RepairMissingFonts(db, fontIDs, files);
    if (result != CoreErrorCodes::kSuccess && result != CoreErrorCodes::kStopped)
    {
        // A failure of the whole run is attached to the first font; with no fonts there is no ID
        // to attach, and a general error is sent.
        if (fontIDs.empty())
            GBroadcastHelpers::NotifyTaskThreadError(result, C::GetErrorMsg_GenericErrorString());
        else
            ReportFaceError(result, fontIDs[0]);
    }
    const TUInt32 count = static_cast<TUInt32>(fontIDs.size());
    GBroadcastHelpers::ReportTaskThreadProgress(C::GetProgressTitle_RepairMissingFontsString(),
                                                C::GetProgressMsg_RepairMissingFontsCompleteString(), count, count);
    return result;
}

TUInt32 GOrchidraFontManager::RepairAllMissingFontsInWorkgroup(const GFileSystemSpec& folder, TUInt32 workgroupID)
{
    // Declared outside the lambda because its size is needed for the closing report.
    TIdVector missing;
    const TUInt32 result = [&]() -> TUInt32 {
        TDatabasePtr db;
        CHK_ERR(kError, kLogId, GetDatabase(db));
        CHK_ERR(kError, kLogId, S::GetAllMissingFontIDsForWorkgroup(db, workgroupID, missing));
        // With nothing missing, the folder is not walked at all, and the result is success even if
        // the folder holds no files.
        if (missing.empty())
            return CoreErrorCodes::kSuccess;
        std::vector<GFileSystemSpec> files;
        CHK_ERR(kInfo, kLogId, CollectFilesInFolder(folder, files));
        CHK_COND(kInfo, kLogId, files.empty(), CoreErrorCodes::kNotFound);
        return RepairMissingFonts(missing, files);
    }();
    const TUInt32 count = static_cast<TUInt32>(missing.size());
    GBroadcastHelpers::ReportTaskThreadProgress(C::GetProgressTitle_RepairAllMissingFontsString(),
                                                C::GetProgressMsg_RepairAllMissingFontsCompleteString(), count, count);
    return result;
}
