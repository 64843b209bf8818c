#pragma once

// GFileSystem_Mac: the folder lookup by domain and folder type, and the mode
// change shared by the GFileSystem permission operations.
//
// The folder manager's domains and four-character folder types keep their
// macOS values so callers written against them need no change; on Linux
// they map to the XDG folders (HOME, XDG_DATA_HOME, XDG_CONFIG_HOME, the
// user-dirs file), so a test sandboxes them through the environment:
//
//   "desk"  user: xdg-user-dir DESKTOP, else ~/Desktop
//   "docs"  user: xdg-user-dir DOCUMENTS, else ~/Documents
//   "sdat"  user: $XDG_DATA_HOME (nothing is shared between users here)
//   "pref"  user: $XDG_CONFIG_HOME/corvanta; local: /etc/corvanta
//   "font"  user: $XDG_DATA_HOME/fonts; local: /usr/local/share/fonts;
//           system: /usr/share/fonts
//
// Other pairs give CoreErrorCodes::kError. Found folders have their
// symbolic links resolved. Both operations may run on any thread.

#include "GFileSystemSpec.h"
#include "GTypes.h"

class GFileSystem_Mac
{
public:
    // Domains (folder manager values).
    static const TSInt16 kOnSystemDisk = -32768;
    static const TSInt16 kOnAppropriateDisk = -32767;
    static const TSInt16 kSystemDomain = -32766;
    static const TSInt16 kLocalDomain = -32765;
    static const TSInt16 kNetworkDomain = -32764;
    static const TSInt16 kUserDomain = -32763;

    // Folder types.
    static const TUInt32 kDesktopFolderType = 0x6465736B;        // 'desk'
    static const TUInt32 kDocumentsFolderType = 0x646F6373;      // 'docs'
    static const TUInt32 kSharedUserDataFolderType = 0x73646174; // 'sdat'
    static const TUInt32 kPreferencesFolderType = 0x70726566;    // 'pref'
    static const TUInt32 kFontsFolderType = 0x666F6E74;          // 'font'

    // Create flag.
    static const bool kCreateFolder = true;
    static const bool kDontCreateFolder = false;

    GFileSystem_Mac() = delete;

    // Sets outFolder to the folder of that domain and type. The output is
    // emptied first and stays empty on failure: GFileSystem::kFileNotFound
    // (Debug) when the folder is missing and bCreate is false; with bCreate
    // a missing folder is created (0700, with its parents). Other failures
    // give CoreErrorCodes::kError.
    static TUInt32 FSFindFolderToFileSystemSpec(TSInt16 nDomain, TUInt32 nFolderType, bool bCreate,
                                                GFileSystemSpec& outFolder);

    // Changes the mode bits of the item itself. Grant wins when both grant
    // and revoke of a kind are set; with neither the bits stay. Read is 0400
    // or 0444; write is 0200 or 0222 on a file, 0300 or 0333 on a folder
    // (write with search). A symbolic link is never followed: a path whose
    // last component is a link gives GFileSystem::kInvalidPath and nothing
    // changes. Linux has no Finder lock; the unlock is a logged no-op.
    // Other failures give CoreErrorCodes::kError.
    static TUInt32 OSChmodFile(const GFileSystemSpec& fSpec, bool bGrantRead, bool bRevokeRead,
                               bool bGrantWrite, bool bRevokeWrite, bool applyToCurrentUserOnly);
};
