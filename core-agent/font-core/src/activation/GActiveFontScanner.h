#pragma once

// GActiveFontScanner: the agent's view of what the OS has active. On Linux
// that is what a fontconfig client that starts now sees: a fresh
// configuration with its fonts, every face with its file's real path (links
// resolved, so faces in the agent's link folders name the linked file) and
// its PostScript name; named instances of variable fonts are no faces of
// their own. A scan during which the configuration's files or folders change
// reports kScanInterruptedByFontActivationChange and is repeated (12 times
// at most, 10 ms apart).
//
// No state of its own; every operation may run on any thread. Stop requests
// of the calling task are honoured between attempts and between faces.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "GErrorCodeTable.h"
#include "GFileSystemSpec.h"
#include "GFontFaceTableDef.h"
#include "GTypes.h"

class GActiveFontScanner
{
public:
    static constexpr TUInt32 kScanInterruptedByFontActivationChange =
        FM_REGISTERED_ERROR_CODE(GActiveFontScanner, kScanInterruptedByFontActivationChange);
    static constexpr TUInt32 kCorruptedFontNeedToRestartComputer =
        FM_REGISTERED_ERROR_CODE(GActiveFontScanner, kCorruptedFontNeedToRestartComputer);
    static constexpr TUInt32 kMaxScanAttempts = 12;
    static constexpr TUInt32 kRetryDelayMs = 10;

    struct SActiveScannerInfo
    {
        ESystemFontKind systemFontKind = kSystemFontKind_None;
        EFontLocationType fontLocation = kLocationType_Invalid;
        bool isCorrupt = false;  // the face has no PostScript name
        TUInt64 activationToken = 0;
        std::string path;
        std::string postScriptName;
    };

    // What one load of the OS's font list gave, with its files resolved. A
    // refresh keeps the one of its system fonts for its scan, which then
    // takes it instead of loading and resolving the list again: once, and
    // only while the list's files and folders are as they were. A refresh
    // keeps it only while it holds the activation lock from the one to the
    // other, so that no activation of the agent falls between them.
    class SListing
    {
    public:
        SListing();
        ~SListing();
        SListing(const SListing&) = delete;
        SListing& operator=(const SListing&) = delete;
        // Lets what is kept go.
        void Drop();

        struct SState;
        std::unique_ptr<SState> state;
    };

    // One record per active face, in fontconfig's order (emptied first).
    // bAllSystemFontsRequired: every face in a system folder is required.
    // The first attempt takes listing's list when it may (null: none).
    static TUInt32 OSGetActiveFonts(bool bAllSystemFontsRequired, std::vector<SActiveScannerInfo>& vScannerInfo,
                                    SListing* listing = nullptr);
    // The real paths of the font files fontconfig lists in the OS's font
    // folders (emptied first); the list read is kept in keep when given.
    static TUInt32 OSGetSystemFonts(std::set<std::string>& setSystemFonts, SListing* keep = nullptr);
    // "RequiredFonts_Linux.txt", the list beside the agent.
    static std::string OSGetRequiredFontsFileName();

    // One scan attempt (no retry); kScanInterruptedByFontActivationChange
    // when a file or folder the list was read from changed while it was
    // read or since. It takes listing's list when it may (null: none), and
    // leaves listing empty.
    static TUInt32 OSScanOnce(std::vector<SActiveScannerInfo>& vScannerInfo, SListing* listing = nullptr);
    // Location and system kind of a face from its path; typekitFolder is
    // GOSFontRegistry::GetTypekitFontsFolder, read once per scan.
    static TUInt32 GetLocationAndSystemType(bool bAllSystemFontsRequired, SActiveScannerInfo& info,
                                            const std::set<std::string>& protectedSystemFonts,
                                            const GFileSystemSpec& typekitFolder);
};
