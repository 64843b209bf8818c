#pragma once

// GShapeforgeResults: the face records of one analysed font file, made from
// the helper's reply (GShapeforgeKeys names its keys). Unless the fonts are
// added in place (no temporary folder), each face's files are placed in the
// vault folder its metadata names, one transfer at a time process-wide.
// A file is moved only when it lies in the analysis's work folder (the
// helper's separated copies); anything else, the user's printer files and
// files the library already holds included, is copied. Copies whose records never reach the database
// (bAddedToDatabase still false) are deleted again by the destructor, so
// the vault must outlive the results; a leftover of a killed add found at
// a face's place counts as a copy (GVaultLeftovers), and a file another add
// in progress names is never deleted.
//
// Complete when constructed; afterwards only read, so no lock is needed.
// Log lines go to "FontAdderHandler".

#include <set>
#include <string>
#include <vector>

#include "GAddFontLocation.h"
#include "GErrorCodeTable.h"
#include "GKVTree.h"
#include "GOrchidraFileVault.h"
#include "GOrchidraFontMetaData.h"
#include "GTypes.h"

class GShapeforgeResults
{
public:
    static constexpr TUInt32 kNotAFontFile = FM_REGISTERED_ERROR_CODE(GShapeforgeResults, kNotAFontFile);
    static constexpr TUInt32 kCorruptCantRepair = FM_REGISTERED_ERROR_CODE(GShapeforgeResults, kCorruptCantRepair);
    static constexpr TUInt32 kRepairFailed = FM_REGISTERED_ERROR_CODE(GShapeforgeResults, kRepairFailed);
    static constexpr TUInt32 kPrinterFileMissing = FM_REGISTERED_ERROR_CODE(GShapeforgeResults, kPrinterFileMissing);
    static constexpr TUInt32 kCorrupt = FM_REGISTERED_ERROR_CODE(GShapeforgeResults, kCorrupt);
    static constexpr TUInt32 kInvalidGlyphSealVersion =
        FM_REGISTERED_ERROR_CODE(GShapeforgeResults, kInvalidGlyphSealVersion);
    static constexpr TUInt32 kFontAlreadyInDatabase =
        FM_REGISTERED_ERROR_CODE(GShapeforgeResults, kFontAlreadyInDatabase);

    // Reads reply at once; what went wrong shows in the records, the two
    // flags and the log. An empty tempFolder means adding in place.
    GShapeforgeResults(const GKVTree& reply, GOrchidraFileVault& vault, const std::string& analysedFile,
                       const std::string& webFontIdentifier, const std::string& tempFolder, bool addCorruptOnly,
                       EAddFontLocation addLocation, bool flag);
    virtual ~GShapeforgeResults();

    // Entries of "resultsVector"; 0 without it.
    static TUInt32 FontCount(const GKVTree& reply);
    // Copies entry index of "resultsVector" into fontTree.
    static TUInt32 GetKVTreeForFont(const GKVTree& reply, TUInt32 index, GKVTree& fontTree);
    // kNotAFontFile or kInvalidGlyphSealVersion for a tree with that status, else 0.
    static TUInt32 IsValidFont(const GKVTree& fontTree);
    // The code of a helper status text (exact comparison).
    static TUInt32 GetErrorCodeFromShapeforgeError(const std::string& status);

    bool HasErrors() const { return mbHasErrors; }
    bool UnsupportedFontsDetectedAndRemoved() const { return mbUnsupportedFontsRemoved; }
    // True when the analysis read no face from the file: its one record
    // only stands for the file, and is never written.
    bool ReadNoFace() const { return mbReadNoFace; }
    // The code of the first face this object failed to write into the vault
    // (a full disk, a folder it may not write), 0 when none failed: the file
    // is then no less a font.
    TUInt32 GetWriteFailure() const { return mWriteFailure; }
    // True when the analysed file needs nothing more of the library once
    // the batch is committed: the analysis found no face in it, or each
    // of its faces was written (its rows name this file or another) or
    // refused for its state. False after a failure of the agent's own
    // (placing a file, a malformed reply), which judges nothing.
    bool IsSettled() const;
    const std::string& GetOriginalFile() const { return mOriginalFile; }
    const std::string& GetTempFolder() const { return mTempFolder; }
    // The analysis keeps the work folder (left empty) for its next file.
    void LeaveWorkFolder() { mbWorkFolderLeft = true; }
    // Whether the work folder is to be removed with these results.
    bool OwnsWorkFolder() const { return !mTempFolder.empty() && !mbWorkFolderLeft; }
    // True when the faces stay where their files lie.
    bool AddingInPlace() const { return mTempFolder.empty(); }
    std::vector<SFontMetaData>& GetFontMetaDataVector() { return mFontMetaData; }
    const std::vector<SFontMetaData>& GetFontMetaDataVector() const { return mFontMetaData; }
    const std::string& GetGoogleWebFontIdentifier() const { return mWebFontIdentifier; }
    EAddFontLocation GetAddLocation() const { return mAddLocation; }
    bool GetFlag() const { return mbFlag; }

    TUInt32 AddFont(const GKVTree& fontTree, GOrchidraFileVault& vault);
    TUInt32 AddSubFont(const std::string& sourcePath, const GKVTree& faceTree, GOrchidraFileVault& vault);
    TUInt32 TransferFontToVault(SFontMetaData& font, GOrchidraFileVault& vault);

private:
    GShapeforgeResults(const GShapeforgeResults&) = delete;
    GShapeforgeResults& operator=(const GShapeforgeResults&) = delete;

    void Initialize(const GKVTree& reply, GOrchidraFileVault& vault);
    // Deletes the vault copies this object made for font and clears its
    // flags; a copy that MayRemoveCopy refuses stays.
    void RemoveVaultCopies(SFontMetaData& font, bool logEach);
    bool MayRemoveCopy(const std::string& path);

    bool mbHasErrors;
    bool mbUnsupportedFontsRemoved;
    bool mbReadNoFace = false;
    bool mbOwnFailure = false;
    TUInt32 mWriteFailure = 0;
    std::string mOriginalFile;
    std::string mTempFolder;
    bool mbWorkFolderLeft = false;
    std::vector<SFontMetaData> mFontMetaData;
    bool mbAddCorruptOnly;
    EAddFontLocation mAddLocation;
    bool mbFlag;
    std::string mWebFontIdentifier;
    GOrchidraFileVault* mVault;
    // The vault paths the faces were given, each noted with GVaultLeftovers
    // as named by this add until the results end.
    std::vector<std::string> mNamedPaths;
    // Leftovers of a killed add these results took over as their copies.
    std::set<std::string> mClaimed;
};
