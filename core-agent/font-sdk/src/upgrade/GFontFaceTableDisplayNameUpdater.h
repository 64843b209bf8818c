#pragma once

// GFontFaceTableDisplayNameUpdater: reads the display names of the faces
// again from their font files and stores those that changed.
//
// Two phases: a scan that reads every eligible face's file (TrueType,
// OpenType, OCF, CID and collection faces of no font server, at a vault,
// left-in-place or system location) and collects (face id, new name)
// pairs, and an update that writes them in one transaction. The name is the
// face's full name, as intake keeps it: from the file's sfnt data, from the
// collection face whose PostScript name is the stored one (any face of a
// one-face collection), or from the sfnt resources of the file's resource
// fork (its AppleDouble sidecar) when the data fork gives none.
//
// Files are untrusted: only regular files up to the readers' size limit are
// read, opened without waiting (a FIFO in a face's place does not stop the
// scan), and a file that gives no name only skips its face. With
// bVaultOnly the scan reads nothing outside the vault folder (a restored
// archive's paths name another computer's folders). A name of white space
// only is never stored.
//
// An updater serves one rescan on its caller's thread. Failures are logged
// under "Font".

#include <ostream>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "GFileSystemSpec.h"
#include "GFontFaceTableDef.h"
#include "GFontManagerConstants.h"
#include "GTypes.h"
#include "GUuid.h"

class GPendingTableRebuilds;
class GSqliteDatabase;

class GFontFaceTableDisplayNameUpdater
{
public:
    typedef boost::shared_ptr<GSqliteDatabase> TDatabasePtr;

    // A resource fork larger than this holds no font we read.
    static constexpr TUInt64 kMaxResourceForkBytes = 64ull * 1024 * 1024;

    // out may be null (no progress lines); it is not owned.
    GFontFaceTableDisplayNameUpdater(TDatabasePtr db, std::ostream* out, const GFileSystemSpec& vaultRoot,
                                     bool bVaultOnly);
    virtual ~GFontFaceTableDisplayNameUpdater();

    // Empties both lists and fills them; a failure to read a row stops the
    // scan and keeps the pairs collected so far.
    TUInt32 ScanFontsForNewDisplayNames(std::vector<TUInt32>& fontIds, std::vector<std::string>& displayNames);
    // Writes the pairs in one transaction; any failure rolls all back.
    TUInt32 UpdateDatabaseWithNewDisplayNames(const std::vector<TUInt32>& fontIds,
                                              const std::vector<std::string>& displayNames);

    // The scan reads, and the update writes, the face rows through the
    // chain's rebuilds (rows waiting for their copy serve as they are),
    // which must outlive the updater; not owned.
    void SetPendingRebuilds(GPendingTableRebuilds& rebuilds) { m_rebuilds = &rebuilds; }

    static bool ShouldProcessFont(EFontType fontType, EFontLocationType location, const GUuid& serverUuid);
    // The display name of one file, empty when it gives none (also for a
    // missing file, or one outside the vault in vault-only mode).
    TUInt32 GetDisplayNameForFont(const std::string& path, EFontType fontType, const std::string& postScriptName,
                                  std::string& outDisplayName);
    TUInt32 FindDisplayNameFromTrueTypeCollectionFont(const std::string& path, const std::string& postScriptName,
                                                      std::string& outDisplayName);
    // The face whose table directory starts at directoryOffset of data:
    // its full name, and whether its PostScript name is postScriptName.
    static TUInt32 checkForMatch(const std::string& postScriptName, const std::vector<TByte>& data,
                                 TUInt32 directoryOffset, std::string& displayName, bool& matches);
    // The name from the sfnt resources of the file's resource fork; the
    // name unchanged (and 0) when it has none.
    TUInt32 OSGetDisplayNameFromMacResourceFork(const std::string& path, const std::string& postScriptName,
                                                std::string& outDisplayName);
    void LogResult(unsigned int rowIndex, unsigned int rowCount, TUInt32 fontID, const std::string& postScriptName,
                   const std::string& oldDisplayName, const std::string& newDisplayName, const std::string& path);

private:
    // Whether the scan may open the file at path.
    bool MayRead(const std::string& path) const;

    TDatabasePtr m_db;
    std::ostream* m_out;
    std::string m_vaultRoot;
    bool m_bVaultOnly;
    GPendingTableRebuilds* m_rebuilds = nullptr;
};
