// Making an export's font files local and holding them, and the report of
// the fonts whose files are missing.

#include "GOrchidraExportFonts.h"

#include "CoreErrorCodes.h"
#include "GAssetStoreInternal.h"
#include "GFileSystem.h"
#include "GFontManagerConstants.h"
#include "GFontQuery.h"
#include "GMutex.h"
#include "GOrchidraAssetManager.h"
#include "GOrchidraAssetRef.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraSql.h"
#include "GScopedLock.h"
#include "GErrorCodeRegistry.h"
#include "GSqliteDatabase.h"
#include "GSqliteResultset.h"
#include "GSystem.h"
#include "GTaskThread.h"

using namespace GAssetStoreInternal;

namespace
{
const char* const kLog = GOrchidraExportFonts::kLogId;
typedef GFontManagerConstants C;
typedef GOrchidraAssetManager M;

// A function-local static is built on first use, and C++ makes that happen once even when several
// threads arrive together.
GLockedSeam<GOrchidraExportFonts::TDateTimeSource>& DateSource()
{
    static GLockedSeam<GOrchidraExportFonts::TDateTimeSource> sSource;
    return sSource;
}

GDateTime Now()
{
    // Works on a local copy, so a source set by another thread meanwhile does not change the one
    // tested and called here. An empty source means the system clock.
    const GOrchidraExportFonts::TDateTimeSource source = DateSource().Get();
    return source ? source() : GDateTime::OSGetCurrentDateTime();
}
}  // namespace

// Applies to report names made afterwards; passing an empty source brings back the system clock.
void GOrchidraExportFonts::SetDateTimeSource(const TDateTimeSource& source)
{
    DateSource().Set(source);
}

// The numbers are not padded: month 3, day 5, hour 7, minute 4 and second 9 end the name in
// "_3_5-7_4_9.txt". So the names do not sort by time as text. Underscores stand where a clock time
// would have colons, which Windows does not allow in file names.
std::string GOrchidraExportFonts::MissingFontReportName(const GDateTime& when)
{
    return "MissingFonts-" + std::to_string(when.GetYear()) + "_" + std::to_string(when.GetMonth()) + "_" +
           std::to_string(when.GetDay()) + "-" + std::to_string(when.GetHour()) + "_" +
           std::to_string(when.GetMinute()) + "_" + std::to_string(when.GetSecond()) + ".txt";
}

// First step of an export: makes each font's files local, holds them, and fills the two maps that
// ExportFontsToDestinationFolder reads. A missing font is reported and passed over. An unavailable
// one is passed over when m_bIgnoreUnavailableFonts is set, and otherwise makes the step fail, at
// once or after the loop.
TUInt32 GOrchidraExportFonts::RetainAssets(const std::set<TUInt32>& fontIDs)
{
    CHK_COND(kError, kLog, fontIDs.empty(), CoreErrorCodes::kInvalidParam);
    // The variables used across the function are declared ahead of the first exit check, because
    // C++ does not allow a jump to CHK_EXIT past an initialisation that is still in scope there.
    TUInt32 CHK_ERR_VAR = 0;
    GOrchidraConfig::EProductMode mode = GOrchidraConfig::eStandalone;
    TDatabasePtr db;
    std::string vaultPath;
    bool bAvailableFound = false, bUnavailableMet = false;
    TUInt32 rememberedID = 0;

    CHK_ERR_EXIT(kError, kLog, GetProductMode(mode));
    // The append changes the member itself, so the path has to hold the report's folder when this
    // step starts. It must come before the loop, where the first missing font opens the report.
    if (mode == GOrchidraConfig::eStandalone)
        m_missingFontFilePath.AppendPathComponent(MissingFontReportName(Now()));
    CHK_ERR_EXIT(kError, kLog, GetDatabase(db));
    CHK_ERR_EXIT(kError, kLog, GetVaultDirectory(vaultPath));
    CHK_NULL_EXIT(kError, kLog, m_pTaskThread, CoreErrorCodes::kNullPointer);
    // Loads the modes of the whole set with one query; GetLocalFilePathFromFontID then finds them
    // in m_mapActivationModes.
    CHK_ERR_EXIT(kError, kLog, ReadActivationModes(db, fontIDs));

    for (TUInt32 fontID : fontIDs)
    {
        ++m_nStepsDone;
        m_nCurrentFontID = fontID;
        NotifyProgress(m_nStepsDone, m_nTotalSteps, C::GetProgressTitle_ExportDownloadingString(),
                       C::GetProgressMsg_DownloadingAssetString(), fontID);
        GFileSystemSpec mainFile;
        std::vector<GFileSystemSpec> printerFiles;
        bool bLeftOut = false;
        const TUInt32 err = RetainOneFont(fontID, db, vaultPath, bLeftOut, mainFile, printerFiles);
        if (err == M::kFontMissing)
            continue;
        if (err == kFontUnavailableToExport)
        {
            if (m_bIgnoreUnavailableFonts)
                continue;
            // Once some font was available, an unavailable one ends the step at once and
            // m_nCurrentFontID already names it. Before that the outcome is open: if the rest are
            // unavailable too, the result is the broader kNoAvailableFontsToExport, so the loop
            // goes on and remembers the font.
            CHK_COND_EXIT(kDebug, kLog, bAvailableFound, kFontUnavailableToExport);
            rememberedID = fontID;
            bUnavailableMet = true;
            continue;
        }
        CHK_ERR_EXIT(kError, kLog, err);
        // A font that is left out also counts as available, so it keeps the step from ending with
        // kNoAvailableFontsToExport.
        bAvailableFound = true;
        if (bLeftOut)
            continue;
        // Faces in one file share a main file, and emplace keeps the printer files of the first of
        // them. Later faces add just their own entry to the font map below.
        m_mapRetainedFiles.emplace(mainFile, printerFiles);
        m_mapRetainedMainFiles[fontID] = mainFile;
        CHK_COND_EXIT(kDebug, kLog, IsStopping(), kTaskStopped);
    }
    if (bUnavailableMet)
    {
        CHK_COND_EXIT(kDebug, kLog, !bAvailableFound, kNoAvailableFontsToExport);
        // The loop has moved on, so the current font is set back to the one that failed. With
        // fonts 3, 5 and 8 where 3 alone is unavailable, the loop runs to 8 and the error is then
        // reported for 3.
        m_nCurrentFontID = rememberedID;
        CHK_FAIL_EXIT(kDebug, kLog, kFontUnavailableToExport);
    }

CHK_EXIT:
    // Success and failure both pass through here. A failed close is just logged, so it does not
    // replace the result of the step.
    if (m_missingFontFile.IsOpen())
        CHK_ERR_LOG(kInfo, kLog, m_missingFontFile.Close());
    m_pAnalyzer.reset();
    return CHK_ERR_VAR;
}

// One font of the retention step: its main file and the printer files that
// travel with it; bLeftOut when it is retained but not exported.
TUInt32 GOrchidraExportFonts::RetainOneFont(TUInt32 fontID, TDatabasePtr& db, const std::string& vaultPath,
                                            bool& bLeftOut, GFileSystemSpec& mainFile,
                                            std::vector<GFileSystemSpec>& printerFiles)
{
    GFileSystemSpec printerFile;
    const TUInt32 err = GetLocalFilePathFromFontID(fontID, mainFile, printerFile);
    if (err != 0)
        return err;
    // A main file under the vault path travels with the printer file that was retained for this
    // font, if there is one. The printer path is empty when the font has no printer asset.
    if (mainFile.GetFullPath().find(vaultPath) != std::string::npos)
    {
        if (!printerFile.GetFullPath().empty())
            printerFiles.push_back(printerFile);
        return 0;
    }
    if (printerFile.GetFullPath().empty())
        return 0;

    // A classic font file kept in place: its faces may each have a printer
    // file, and the file goes only when all of them are there.
    TUInt32 mainAssetID = 0, printerAssetID = 0;
    CHK_ERR(kError, kLog, GOrchidraSql::GetAssetFileIDsFromFontID(db, fontID, mainAssetID, printerAssetID));
    std::vector<TUInt32> groupFonts;
    CHK_ERR(kError, kLog, GOrchidraSql::GetFontFaceIDsFromAssetID(db, mainAssetID, groupFonts));
    std::vector<TUInt32> collected;
    bool bIncomplete = false;
    // The loop does not stop at the first missing face, so each missing one is marked and
    // reported. Another error, such as an unavailable face, becomes the result for the whole font.
    // The group can hold faces that are not part of the export; their modes are read on demand.
    for (TUInt32 groupFont : groupFonts)
    {
        GFileSystemSpec groupMain, groupPrinter;
        const TUInt32 groupErr = GetLocalFilePathFromFontID(groupFont, groupMain, groupPrinter);
        if (groupErr == M::kFontMissing)
        {
            bIncomplete = true;
            continue;
        }
        CHK_ERR(kError, kLog, groupErr);
        collected.push_back(groupFont);
    }
    if (bIncomplete)
    {
        // The file stays behind as a whole, so the faces whose files are present go into the
        // report too. They are not marked missing in the database. An asset id of 0 means there is
        // no printer file.
        for (TUInt32 groupFont : collected)
        {
            TUInt32 groupMainID = 0, groupPrinterID = 0;
            CHK_ERR(kError, kLog, GOrchidraSql::GetAssetFileIDsFromFontID(db, groupFont, groupMainID, groupPrinterID));
            CHK_ERR(kError, kLog, WriteMissingFontInformation(groupFont, groupMainID));
            if (groupPrinterID != 0)
                CHK_ERR(kError, kLog, WriteMissingFontInformation(groupFont, groupPrinterID));
        }
        bLeftOut = true;
        return 0;
    }
    // For a file kept in place the printer files are taken from its metadata, which covers the
    // faces found in the file and not just this font. If the metadata cannot be read, the font is
    // left out and the export goes on.
    std::vector<SFontMetaData> records;
    const TUInt32 readErr = GetFontMetaDataFromPath(mainFile, records);
    if (readErr == FM_REGISTERED_ERROR_CODE(GShapeforgeResults, kNotAFontFile))
    {
        GLogger::GetSharedInstance().LogError(kLog, "No valid font metadata found on file: %s",
                                              mainFile.GetFullPath().c_str());
        bLeftOut = true;
        return 0;
    }
    if (readErr != 0)
    {
        CHK_ERR_LOG(kError, kLog, readErr);
        bLeftOut = true;
        return 0;
    }
    for (const SFontMetaData& record : records)
    {
        // A face may name no printer file, and a path that no longer exists is passed over.
        if (record.sourcePrinterFile.empty())
            continue;
        GFileSystemSpec path;
        CHK_ERR(kError, kLog, path.SetFullPath(record.sourcePrinterFile));
        if (GFileSystem::OSDoesFileExist(path))
            printerFiles.push_back(path);
    }
    return 0;
}

// Retains the font's main file and then its printer file, and gives their paths. Without a printer
// asset printerFile is left untouched, which callers recognise by its empty path. For a missing
// font its files are marked and kFontMissing is returned.
TUInt32 GOrchidraExportFonts::GetLocalFilePathFromFontID(TUInt32 fontID, GFileSystemSpec& mainFile,
                                                         GFileSystemSpec& printerFile)
{
    TDatabasePtr db;
    CHK_ERR(kError, kLog, GetDatabase(db));
    TUInt32 mainAssetID = 0, printerAssetID = 0;
    CHK_ERR(kError, kLog, GOrchidraSql::GetAssetFileIDsFromFontID(db, fontID, mainAssetID, printerAssetID));
    CHK_COND(kError, kLog, mainAssetID == 0, CoreErrorCodes::kNotFound);

    auto known = m_mapActivationModes.find(fontID);
    // Read just when the font is not in the map yet: ReadActivationModes adds to the row count, so
    // a second read would raise a good font from 1 to 2 and the check below would refuse it.
    if (known == m_mapActivationModes.end())
    {
        CHK_ERR(kError, kLog, ReadActivationModes(db, std::set<TUInt32>{fontID}));
        known = m_mapActivationModes.find(fontID);
    }
    // One row per font: a font the query does not find, or finds twice, is no
    // font to export.
    CHK_COND(kError, kLog, known == m_mapActivationModes.end() || known->second.first != 1, CoreErrorCodes::kError);
    const TUInt32 mode = known->second.second;
    // The database already says that the files are gone, so no attempt is made to retain them.
    if (mode == kActivationMode_missing)
    {
        CHK_ERR(kError, kLog, HandleMissingAssetFile(fontID, mainAssetID));
        if (printerAssetID != 0)
            CHK_ERR(kError, kLog, HandleMissingAssetFile(fontID, printerAssetID));
        return M::kFontMissing;
    }
    CHK_ERR(kNone, kLog, RetainAsset(mainAssetID, fontID, printerAssetID, false, mainFile));
    if (printerAssetID == 0)
        return 0;
    // The roles are swapped: the printer file is the asset to retain and the main file is the
    // other one. The main file's reference is already held and stays held if this call fails.
    CHK_ERR(kNone, kLog, RetainAsset(printerAssetID, fontID, mainAssetID, true, printerFile));
    return 0;
}

// Retains one of a font's files; a missing one marks the font's files
// missing (printer file first when it was the printer file that failed).
TUInt32 GOrchidraExportFonts::RetainAsset(TUInt32 assetID, TUInt32 fontID, TUInt32 otherAssetID, bool bPrinterFirst,
                                          GFileSystemSpec& file)
{
    auto reference = std::make_shared<GOrchidraAssetRef>();
    const TUInt32 err = reference->Retain(assetID, kAcquireAssetHint_Export);
    if (err == 0)
    {
        CHK_ERR(kError, kLog, reference->GetFileSpec(file));
        // The list keeps the reference object alive after this function returns, for the copying
        // that follows.
        m_vRetainedAssetRefs.push_back(reference);
        return 0;
    }
    // Different causes are folded into one code, which RetainAssets can skip or postpone. Being
    // offline, not logged in or on the wrong platform is logged at debug level, the others as
    // errors.
    if (err == GFileSystem::kFileNotFound || err == M::kAssetFileCouldNotBeDownloadedToVault)
        CHK_FAIL(kError, kLog, kFontUnavailableToExport);
    if (err == M::kFontPlatformIncompatibility || err == GOrchidraServerFacade::kOffline ||
        err == GOrchidraServerFacade::kNotLoggedIn)
        CHK_FAIL(kDebug, kLog, kFontUnavailableToExport);
    if (err == M::kFontMissing)
    {
        const TUInt32 mainID = bPrinterFirst ? otherAssetID : assetID;
        const TUInt32 printerID = bPrinterFirst ? assetID : otherAssetID;
        if (bPrinterFirst)
        {
            // The main asset needs no test for 0 here, since GetLocalFilePathFromFontID has
            // already refused a font without one.
            CHK_ERR(kError, kLog, HandleMissingAssetFile(fontID, printerID));
            CHK_ERR(kError, kLog, HandleMissingAssetFile(fontID, mainID));
        }
        else
        {
            CHK_ERR(kError, kLog, HandleMissingAssetFile(fontID, mainID));
            if (printerID != 0)
                CHK_ERR(kError, kLog, HandleMissingAssetFile(fontID, printerID));
        }
        return M::kFontMissing;
    }
    CHK_FAIL(kError, kLog, err);
}

// Tells the listener, marks the fonts of the asset as missing, broadcasts them and adds a line to
// the report. A failed broadcast is just logged. A failure to mark or to write is returned, and it
// then takes the place of kFontMissing in the callers and ends the retention step.
TUInt32 GOrchidraExportFonts::HandleMissingAssetFile(TUInt32 fontID, TUInt32 assetID)
{
    TDatabasePtr db;
    CHK_ERR(kError, kLog, GetDatabase(db));
    GLogger::GetSharedInstance().Log(kLog, kInfo, "Missing font file: %s, font id = %u, asset id = %u",
                                     GetNameForErrorCode(M::kFontMissing).c_str(), fontID, assetID);
    NotifyError(M::kFontMissing, fontID);
    std::vector<TUInt32> missingIDs;
    CHK_ERR(kError, kLog,
            MarkAssetFontsMissing(db, assetID, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrDontRecord,
                                  missingIDs));
    CHK_ERR_LOG(kError, "Font Activator", BroadcastFontsMissing(missingIDs));
    CHK_ERR(kError, kLog, WriteMissingFontInformation(fontID, assetID));
    return 0;
}

// Adds one line, the PostScript name and the asset's path, to the report. A line already written
// is skipped, because the same font and asset can come here several times, for instance through
// each face of a group.
TUInt32 GOrchidraExportFonts::WriteMissingFontInformation(TUInt32 fontID, TUInt32 assetID)
{
    TDatabasePtr db;
    CHK_ERR(kError, kLog, GetDatabase(db));
    std::vector<SFontMetaData> records;
    const TUInt32 metaErr = GOrchidraSql::GetFontMetaDataFromIDs(db, std::vector<TUInt32>{fontID}, records);
    CHK_COND(kInfo, kLog, metaErr == CoreErrorCodes::kNotFound || (metaErr == 0 && records.empty()),
             CoreErrorCodes::kNotFound);
    CHK_ERR(kError, kLog, metaErr);
    std::string assetPath;
    CHK_ERR(kError, kLog, GOrchidraSql::GetAssetFileLocalPath(db, assetID, assetPath));
    const std::string line = records[0].strPostScriptName + " " + assetPath;
    if (m_setMissingFontLines.count(line) != 0)
        return 0;
    // Opened with the first line, so an export without missing fonts leaves no report. Append mode
    // keeps earlier lines if the file is opened again after being closed.
    if (!m_missingFontFile.IsOpen())
    {
        // Never through a link planted in the destination.
        CHK_COND(kError, kLog, OSIsSymbolicLink(m_missingFontFilePath), GFileSystem::kFileOrDirectoryAlreadyExists);
        CHK_ERR(kError, kLog, m_missingFontFile.Open(m_missingFontFilePath, GFile::eWrite | GFile::eAppend));
    }
    CHK_ERR(kError, kLog, m_missingFontFile.Write(line + GSystem::OSGetLineEnding()));
    // Remembered after the write succeeded, so a line that failed can be tried again.
    m_setMissingFontLines.insert(line);
    return 0;
}

// The activation mode of each font (an empty value counts as not missing),
// with the number of rows the font query gave for it.
TUInt32 GOrchidraExportFonts::ReadActivationModes(TDatabasePtr& db, const std::set<TUInt32>& fontIDs)
{
    GFontQuery query(db);
    CHK_ERR(kError, kLog, query.FontsByIds(std::vector<TUInt32>(fontIDs.begin(), fontIDs.end())));
    const std::string& idColumn = GOrchidraColumnID::GetFontFaceIdColumnName();
    const std::string& modeColumn = GOrchidraColumnID::GetActivationModeColumnName();
    CHK_ERR(kError, kLog, query.AddColumn(idColumn));
    CHK_ERR(kError, kLog, query.AddColumn(modeColumn));
    GSqliteResultset rs;
    CHK_ERR(kError, kLog, db->ExecQuery(query, rs));
    for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
    {
        unsigned int id = 0, mode = 0;
        CHK_ERR(kError, kLog, rs.GetValue(row, idColumn, id));
        const TUInt32 modeErr = rs.GetValue(row, modeColumn, mode);
        if (modeErr == CoreErrorCodes::kNullPointer)
            mode = 0;
        else
            CHK_ERR(kError, kLog, modeErr);
        // A new entry starts at zero, so one row gives a count of 1. A font that comes back in two
        // rows gets 2 and is refused by GetLocalFilePathFromFontID.
        std::pair<TUInt32, TUInt32>& entry = m_mapActivationModes[id];
        ++entry.first;
        entry.second = mode;
    }
    return 0;
}
