#pragma once

// GFontPreviewActivationManager: the process-wide keeper of preview and
// design activations, which make a library face usable for drawing inside
// this process only. It counts this process's references in the database
// (so the agent sees which files are in use and cleans up after processes
// that died) and registers the face's file, or for a design activation a
// copy with a renamed family, as an application font of the process's
// fontconfig configuration. fontconfig cannot drop one application font,
// so releasing one rebuilds the application font set from those still
// held. Tokens are our own: a counter, never reused within the process.
//
// Codes: GFileSystem::kFileNotFound when the face's file is not ready in the
// vault (the agent can fetch it), GOrchidraAssetManager::kFontMissing when a
// ready file is gone from disk, CoreErrorCodes::kNotFound for a face that is
// not in the library, kNotSupported for a design copy of a format we
// cannot rename. One lock serialises everything; any thread. Failures log
// under "PreviewActivation".

#include <map>
#include <set>
#include <string>
#include <vector>

#include "GMutex.h"
#include "GOrchidraActivationTypes.h"
#include "GTypes.h"

class GFontPreviewActivationManager
{
public:
    static GFontPreviewActivationManager& GetSharedInstance();

    // One more reference of this process on the face, activating its file
    // on the first one; subToken names this activation.
    TUInt32 PreviewActivateFont(TUInt32 fontFaceID, TUInt32 tryNumber, bool designActivation, bool isPNGActivation,
                                TActivationToken& subToken);
    // Drops one reference; the last one releases the file.
    TUInt32 PreviewDeactivateFont(TUInt32 fontFaceID);
    // Ends a design activation: drops its reference, releases and deletes its
    // copy, and (unless for PNG rendering) sends the activation notification.
    TUInt32 DesignDeactivateFont(TUInt32 fontFaceID, TActivationToken subToken, bool isPNGActivation);
    // Releases every activation of this process and deletes its references.
    TUInt32 DeactivateAllPreviews();
    // Deletes the references of this process (true) or of the processes that
    // no longer run (false), in one transaction.
    TUInt32 PreviewActivationCleanup(bool thisProcessOnly);
    // The set of active fonts changed. fontconfig has no listeners to tell,
    // so this only logs (and nothing for the silent host type).
    TUInt32 SendActivationNotification();

    // The file an activation token stands for; kNotFound for an unknown one.
    TUInt32 GetActivatedFontFile(TActivationToken token, std::string& path) const;
    // Whether fontconfig's application fonts of the process hold the file,
    // and the families they offer; read under the manager's lock, as the
    // set changes under it.
    bool IsApplicationFont(const std::string& path) const;
    std::set<std::string> GetApplicationFontFamilies() const;

private:
    struct SActivation
    {
        TUInt32 fontFaceID = 0;
        std::string path;
        bool design = false;
        TUInt32 references = 0;
    };

    GFontPreviewActivationManager();
    GFontPreviewActivationManager(const GFontPreviewActivationManager&) = delete;
    GFontPreviewActivationManager& operator=(const GFontPreviewActivationManager&) = delete;

    TUInt32 DropReference(TUInt32 fontFaceID, TActivationToken subToken, bool& released, std::string& releasedPath);
    TUInt32 OSActivateFile(const std::string& path);
    // Rebuilds the application fonts from the activations still held.
    TUInt32 OSRebuildApplicationFonts();

    mutable GRecursiveMutex mLock;
    TActivationToken mLastToken = 0;
    std::map<TActivationToken, SActivation> mActivations;
};
