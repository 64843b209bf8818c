#pragma once

// GFontPreviewActivationManager: the process-wide keeper of preview and
// design activations, which make a library face usable for drawing inside
// this process only. It counts this process's references in the database
// (so the agent sees which files are in use and cleans up after processes
// that died) and registers the face's file, or for a design activation a
// copy with a renamed family, as an application font of the process's
// fontconfig configuration. fontconfig cannot drop one application font,
// so releasing one rebuilds the application font set from those still
// held. A rebuild reads every held file again, so it runs outside the
// manager's lock: requests go on meanwhile, and a file activated during it
// joins the set at its end. Releases that meet a running rebuild wait for
// it and share the next one. Tokens are our own: a counter, never reused
// within the process.
//
// Codes: GFileSystem::kFileNotFound when the face's file is not ready in the
// vault (the agent can fetch it), GOrchidraAssetManager::kFontMissing when a
// ready file is gone from disk, CoreErrorCodes::kNotFound for a face that is
// not in the library, kNotSupported for a design copy of a format we
// cannot rename. Any thread. Failures log under "PreviewActivation".

#include <atomic>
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
    // One reference to give back: a preview one (subToken unused) or the
    // design activation subToken names.
    struct SRelease
    {
        TUInt32 fontFaceID = 0;
        TActivationToken subToken = 0;
        bool design = false;
    };

    static GFontPreviewActivationManager& GetSharedInstance();

    // One more reference of this process on the face, activating its file
    // on the first one; subToken names this activation. It waits (up to
    // the database's lock limit) for a write of another connection, but
    // not while holding the manager's lock: the tries below, repeated.
    TUInt32 PreviewActivateFont(TUInt32 fontFaceID, TUInt32 tryNumber, bool designActivation, bool isPNGActivation,
                                TActivationToken& subToken);
    // The same for a thread that must not wait (a window's): the manager's
    // lock is only tried and the database's write lock waited for a tenth
    // of a second at most; when another thread or process holds either,
    // GLockable::kLockBusyErr comes back with nothing done. A writer may
    // hold the database for as long as it likes (an agent stopped inside a
    // write keeps it): once a try has met a write of another connection,
    // the next ones wait for none until an activation gets the write again,
    // so that a window drawing many faces is not held a tenth of a second
    // for each.
    TUInt32 TryPreviewActivateFont(TUInt32 fontFaceID, TUInt32 tryNumber, bool designActivation, bool isPNGActivation,
                                   TActivationToken& subToken);
    // Drops one reference; the last one releases the file. A write of
    // another connection is waited for as by PreviewActivateFont: between
    // tries, never under the manager's lock.
    TUInt32 PreviewDeactivateFont(TUInt32 fontFaceID);
    // Ends a design activation: drops its reference, releases and deletes its
    // copy, and (unless for PNG rendering) sends the activation notification.
    TUInt32 DesignDeactivateFont(TUInt32 fontFaceID, TActivationToken subToken, bool isPNGActivation);
    // Gives back each reference as the two calls above do, with one rebuild
    // for all the files released; results holds each one's code.
    void DeactivateFonts(const std::vector<SRelease>& releases, bool isPNGActivation, std::vector<TUInt32>& results);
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
    // and the families they offer; read after any running rebuild, as the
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

    // One try: the manager's lock only tried, another connection's write
    // waited for writeWaitMs at most (GLockable::kLockBusyErr for either).
    TUInt32 TryActivate(TUInt32 fontFaceID, bool designActivation, TActivationToken& subToken, TUInt32 writeWaitMs);
    // Under mLock; the database's write lock is waited for writeWaitMs at
    // most (GLockable::kLockBusyErr when still held). undoGeneration is the
    // release to catch up with when an activation failed after its file
    // joined the set (0: none).
    TUInt32 ActivateUnderLock(TUInt32 fontFaceID, bool designActivation, TActivationToken& subToken,
                              TUInt64& undoGeneration, TUInt32 writeWaitMs);
    // Under mLock, as far as the database's write lock is free: it is not
    // waited for (GLockable::kLockBusyErr while another connection holds
    // it). A released activation bumps mReleaseGeneration.
    TUInt32 DropReference(TUInt32 fontFaceID, TActivationToken subToken, bool& released, std::string& releasedPath);
    // Takes mLock and drops the references of releases from next on, each
    // one's code in results; stops with GLockable::kLockBusyErr at the first
    // one whose write must wait, next naming it, so that the wait happens
    // outside mLock. generation is the release the set must catch up with.
    TUInt32 DropReferences(const std::vector<SRelease>& releases, size_t& next, std::vector<TUInt32>& results,
                           std::vector<bool>& released, std::vector<std::string>& paths, TUInt64& generation);
    // Without mLock: returns once the application fonts hold none of the
    // files released up to generation, rebuilding them unless a rebuild that
    // began after that release has already ended.
    TUInt32 CatchUpApplicationFonts(TUInt64 generation);

    TUInt32 OSActivateFile(const std::string& path);
    // Whether fontconfig would take the file, the set left alone.
    TUInt32 OSCheckFile(const std::string& path);
    // The application fonts become the files given, in order.
    TUInt32 OSSetApplicationFonts(const std::vector<std::string>& paths);

    // Taken before mLock: one rebuild at a time, and readers of the set
    // wait for it.
    mutable GMutex mRebuildLock;
    // The activations, the tokens and the rebuild's state below.
    mutable GRecursiveMutex mLock;
    TActivationToken mLastToken = 0;
    std::map<TActivationToken, SActivation> mActivations;
    // The last activation to begin its write met another connection's
    // instead; any thread.
    std::atomic<bool> mWriteHeldElsewhere{false};
    // A rebuild owns the set: new files wait for its end.
    bool mRebuilding = false;
    // Counts releases; the set reflects every release up to the built one.
    TUInt64 mReleaseGeneration = 0;
    TUInt64 mBuiltGeneration = 0;
};
