#pragma once

// GOrchidraExportFonts: the engine of one "exportFonts" request. It copies
// fonts (into one folder per family) or static sets (into a tree of set
// folders) below a destination folder the user chose. Before writing it
// checks the request, the user's right to export (every font passes through
// a library that allows it; a set request needs every set's own library to
// allow it) and write access to the destination; it counts the work for the
// progress display, makes the font files local through asset references
// (downloading where needed) and holds them until the engine goes, and lists
// fonts whose files are missing in a report in the destination.
//
// The destination must be an absolute path outside the vault; folders and
// files are created inside it without following links, and nothing there
// is ever replaced: a file of the same name that is not identical sends the
// copy to the next "_N" folder.
//
// One engine serves one request on one task thread; it takes no locks.
// Every failing call is logged under "Export Fonts" and its code passed up.

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <boost/noncopyable.hpp>
#include <boost/shared_ptr.hpp>

#include "GErrorCodeTable.h"
#include "GDateTime.h"
#include "GFile.h"
#include "GFileSystemSpec.h"
#include "GFontWorkgroupTableDef.h"
#include "GOrchidraConfig.h"
#include "GOrchidraFontMetaData.h"
#include "GTypes.h"

class GOrchidraAssetRef;
class GSqliteDatabase;
class GTaskThread;

// Reads the faces of a font file (the font-analysis helper, registered by
// the intake layer). One reader serves one retention step, so a helper
// process it starts lives for that step only.
class GExportFontAnalyzer
{
public:
    virtual ~GExportFontAnalyzer() = default;
    // One record per face; GShapeforgeResults::kNotAFontFile for none.
    virtual TUInt32 GetFontMetaDataFromPath(const GFileSystemSpec& fontFile, std::vector<SFontMetaData>& records) = 0;
};

class GOrchidraExportFonts : private boost::noncopyable
{
public:
    static constexpr TUInt32 kTaskStopped = FM_REGISTERED_ERROR_CODE(GOrchidraExportFonts, kTaskStopped);
    static constexpr TUInt32 kCouldNotCreateFolder = FM_REGISTERED_ERROR_CODE(GOrchidraExportFonts, kCouldNotCreateFolder);
    static constexpr TUInt32 kCouldNotCopyFile = FM_REGISTERED_ERROR_CODE(GOrchidraExportFonts, kCouldNotCopyFile);
    static constexpr TUInt32 kNoFontsToExport = FM_REGISTERED_ERROR_CODE(GOrchidraExportFonts, kNoFontsToExport);
    static constexpr TUInt32 kIncorrectFontCountForExport =
        FM_REGISTERED_ERROR_CODE(GOrchidraExportFonts, kIncorrectFontCountForExport);
    static constexpr TUInt32 kNotGrantedPermissionToExportFonts =
        FM_REGISTERED_ERROR_CODE(GOrchidraExportFonts, kNotGrantedPermissionToExportFonts);
    static constexpr TUInt32 kCannotWriteToDestinationFolder =
        FM_REGISTERED_ERROR_CODE(GOrchidraExportFonts, kCannotWriteToDestinationFolder);
    static constexpr TUInt32 kPathTooLong = FM_REGISTERED_ERROR_CODE(GOrchidraExportFonts, kPathTooLong);
    static constexpr TUInt32 kFontUnavailableToExport =
        FM_REGISTERED_ERROR_CODE(GOrchidraExportFonts, kFontUnavailableToExport);
    static constexpr TUInt32 kNoAvailableFontsToExport =
        FM_REGISTERED_ERROR_CODE(GOrchidraExportFonts, kNoAvailableFontsToExport);

    static constexpr const char* kLogId = "Export Fonts";
    // The library id of a request that names no library.
    static constexpr TUInt32 kNoWorkgroupId = 0;

    typedef boost::shared_ptr<GSqliteDatabase> TDatabasePtr;
    typedef std::set<std::string> TNameSet;
    typedef std::function<std::unique_ptr<GExportFontAnalyzer>()> TAnalyzerFactory;
    typedef std::function<GDateTime()> TDateTimeSource;

    // The analyzer's maker (the intake layer); empty: files outside the
    // vault with printer files cannot be read and are left out.
    static void SetFontAnalyzerFactory(const TAnalyzerFactory& factory);
    // The clock of the report's name (tests); empty: the current GMT time.
    static void SetDateTimeSource(const TDateTimeSource& source);

    GOrchidraExportFonts();
    virtual ~GOrchidraExportFonts();

    // ---- The run ----------------------------------------------------------
    TUInt32 ExportFonts(const std::vector<TUInt32>& fontIDs, const std::vector<TUInt32>& setIDs,
                        const std::vector<TUInt32>& smartSetIDs, TUInt32 workgroupID,
                        const GFileSystemSpec& destinationFolder, bool bIgnoreUnavailableFonts);

    // ---- Preflight, permission, notes -------------------------------------
    virtual TUInt32 PreflightCheck(const GFileSystemSpec& destinationFolder, TUInt32 workgroupID,
                                   const std::vector<TUInt32>& fontIDs, const std::vector<TUInt32>& setIDs,
                                   std::vector<TUInt32>& exportableFontIDs);
    TUInt32 CanExport(TDatabasePtr& db, TUInt32 workgroupID, const std::vector<TUInt32>& fontIDs,
                      const std::vector<TUInt32>& setIDs, bool& bCanExport, std::vector<TUInt32>& exportableFontIDs);
    // The destination is writable: a folder is made and removed again (only
    // the folders the probe made), or a file of a new random name is created
    // exclusively and removed.
    static TUInt32 VerifyWriteAccessToDestFolderForExport(const GFileSystemSpec& folder);
    // An absolute, canonical path outside the vault.
    TUInt32 CheckDestinationFolder(const GFileSystemSpec& folder);
    TUInt32 NotifyProgress(TUInt32 value, TUInt32 maximum, const std::string& titleKey,
                           const std::string& messageKey, TUInt32 fontID);
    TUInt32 NotifyError(TUInt32 errorCode, TUInt32 fontID);

    // ---- Environment ------------------------------------------------------
    virtual GTaskThread* GetCurrentTaskThread();
    virtual TUInt32 GetProductMode(GOrchidraConfig::EProductMode& mode);
    virtual TUInt32 GetIsClient(bool& bIsClient);
    virtual TUInt32 GetDatabase(TDatabasePtr& db);
    virtual TUInt32 GetFontMetaDataFromPath(const GFileSystemSpec& fontFile, std::vector<SFontMetaData>& records);
    virtual TUInt32 GetVaultDirectory(std::string& vaultPath);
    // Whether the user may export from the library, by the agent's
    // permission gate (a refusal is false, not a failure).
    virtual TUInt32 GetLibraryPermissions(TUInt32 workgroupID, bool& bCanExportFonts);

    // ---- Collection and counting ------------------------------------------
    static TUInt32 GetUniqueFontIDsInSets(TDatabasePtr& db, const std::vector<TUInt32>& setIDs,
                                          bool bIncludeRecursiveSets, std::vector<TUInt32>& fontIDs);
    static TUInt32 GetUniqueFontsInSmartSets(TDatabasePtr& db, const std::vector<TUInt32>& smartSetIDs,
                                             TUInt32 workgroupID, std::vector<TUInt32>& fontIDs);
    static TUInt32 GetChildSetsUnderParent(TDatabasePtr& db, TUInt32 parentSetID, std::vector<TUInt32>& childSetIDs);
    static TUInt32 RemoveRedundantChildSets(TDatabasePtr& db, const std::vector<TUInt32>& setIDs,
                                            std::vector<TUInt32>& setsToExport);
    static TUInt32 GetTotalFontCountInAllSets(TDatabasePtr& db, const std::vector<TUInt32>& setIDs, TUInt32& count);
    virtual TUInt32 GetUniqueFontsInSetsAndFontCount(const std::vector<TUInt32>& setIDs, std::vector<TUInt32>& fontIDs,
                                                     TUInt32& count);
    virtual TUInt32 GetUniqueFontsInSmartSetsAndFontCount(const std::vector<TUInt32>& smartSetIDs, TUInt32 workgroupID,
                                                          std::vector<TUInt32>& fontIDs, TUInt32& count);

    // ---- Naming and folders -----------------------------------------------
    static std::string CleanUpFolderNameChars(const std::string& name);
    static bool IsDuplicateName(const TNameSet& names, const std::string& name);
    static TUInt32 InsertNameIntoSet(TNameSet& names, const std::string& name);
    static std::string CreateNameWithIndex(const std::string& name, TUInt32 index);
    static GFileSystemSpec CreateFolderPathWithIndex(const std::string& name, TUInt32 index, const GFileSystemSpec& folder);
    static TUInt32 FindFolderForDupFilename(const std::string& fileName, const TNameSet& exportedPaths,
                                            const GFileSystemSpec& folder, GFileSystemSpec& result);
    // Makes the folder (with missing parents), never through a link.
    static TUInt32 CreateFolder(const GFileSystemSpec& folder);
    static TUInt32 GetFamilyName(TDatabasePtr& db, TUInt32 fontID, std::string& name);
    static TUInt32 CreateFamilyNameFolder(TDatabasePtr& db, TUInt32 fontID, const GFileSystemSpec& destination,
                                          GFileSystemSpec& folder);
    // The same for a family name already read.
    static TUInt32 CreateFamilyNameFolder(std::string name, const GFileSystemSpec& destination,
                                          GFileSystemSpec& folder);
    // The family names of the fonts, in one query (a font without a row
    // gets none).
    static TUInt32 GetFamilyNames(TDatabasePtr& db, const std::vector<TUInt32>& fontIDs,
                                  std::map<TUInt32, std::string>& names);
    static TUInt32 GetSetName(TDatabasePtr& db, TUInt32 setID, std::string& name);
    static TUInt32 GetSmartSetName(TDatabasePtr& db, TUInt32 smartSetID, std::string& name);
    static TUInt32 CreateSetFolder(GFileSystemSpec& folder, const std::string& setName, TNameSet& names);

    // ---- Writing -----------------------------------------------------------
    virtual TUInt32 ExportFontsToDestinationFolder(const std::vector<TUInt32>& fontIDs,
                                                   const GFileSystemSpec& destinationFolder, bool bRetry);
    virtual TUInt32 ExportSetsToDestinationFolder(const std::vector<TUInt32>& setIDs,
                                                  const GFileSystemSpec& destinationFolder);
    virtual TUInt32 ExportSetsRecursivelyToDestinationFolder(GFileSystemSpec folder, TUInt32 setID);
    // Copies the file into the folder under its own name; an identical file
    // already there counts as copied, a different one is
    // kFileOrDirectoryAlreadyExists.
    static TUInt32 CopyFontFile(const GFileSystemSpec& file, const GFileSystemSpec& folder);

    // ---- Retention and the missing-font report -----------------------------
    virtual TUInt32 RetainAssets(const std::set<TUInt32>& fontIDs);
    virtual TUInt32 GetLocalFilePathFromFontID(TUInt32 fontID, GFileSystemSpec& mainFile, GFileSystemSpec& printerFile);
    virtual TUInt32 HandleMissingAssetFile(TUInt32 fontID, TUInt32 assetID);
    virtual TUInt32 WriteMissingFontInformation(TUInt32 fontID, TUInt32 assetID);
    // "MissingFonts-<y>_<m>_<d>-<h>_<min>_<s>.txt", numbers without leading zeros.
    static std::string MissingFontReportName(const GDateTime& when);

    // What the writer reads (tests).
    const std::map<GFileSystemSpec, std::vector<GFileSystemSpec>>& GetRetainedFiles() const { return m_mapRetainedFiles; }
    TUInt32 GetTotalSteps() const { return m_nTotalSteps; }
    TUInt32 GetCurrentFontID() const { return m_nCurrentFontID; }

private:
    TUInt32 RetainOneFont(TUInt32 fontID, TDatabasePtr& db, const std::string& vaultPath, bool& bLeftOut,
                          GFileSystemSpec& mainFile, std::vector<GFileSystemSpec>& printerFiles);
    TUInt32 RetainAsset(TUInt32 assetID, TUInt32 fontID, TUInt32 otherAssetID, bool bPrinterFirst,
                        GFileSystemSpec& file);
    bool IsStopping() const;
    TUInt32 ReadActivationModes(TDatabasePtr& db, const std::set<TUInt32>& fontIDs);

    std::map<GFileSystemSpec, std::vector<GFileSystemSpec>> m_mapRetainedFiles;
    // The activation modes of the retention step's fonts, read at once (a
    // font without a row here is asked on its own).
    std::map<TUInt32, std::pair<TUInt32, TUInt32>> m_mapActivationModes;
    // The main file each retained font was found at (its activation path).
    std::map<TUInt32, GFileSystemSpec> m_mapRetainedMainFiles;
    std::vector<std::shared_ptr<GOrchidraAssetRef>> m_vRetainedAssetRefs;
    std::set<std::string> m_setMissingFontLines;
    GFileSystemSpec m_missingFontFilePath;
    GFile m_missingFontFile;
    bool m_bIgnoreUnavailableFonts;
    TUInt32 m_nTotalSteps;
    TUInt32 m_nStepsDone;
    TUInt32 m_nCurrentFontID;
    TUInt32 m_nDirectoryPosition;
    std::vector<TNameSet> m_vSetNamesInDirectory;
    GTaskThread* m_pTaskThread;
    std::unique_ptr<GExportFontAnalyzer> m_pAnalyzer;
};
