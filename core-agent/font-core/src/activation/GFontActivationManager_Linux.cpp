// The OS half of the activation manager: fontconfig, through the agent's
// font registry. Files are registered whole, so every face stored in a file
// takes the mode asked for one of them.

#include "GFontActivationManager.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GOSFontRegistry.h"
#include "GOrchidraSql.h"
#include "GShapeforgeUtils.h"

namespace
{
const char* const kLogId = "FontManager";
constexpr int kMaxNameMatchLevel = 3;

// The token of the registered face that the stored name matches, 0 for none;
// of several matches the last one wins.
TUInt64 MatchRegisteredFace(const std::string& storedName, const std::vector<GOSFontRegistry::SFace>& faces)
{
    TUInt64 matched = 0;
    for (const GOSFontRegistry::SFace& face : faces)
        for (int level = 1; level <= kMaxNameMatchLevel; ++level)
            if (GShapeforgeUtils::DoPostScriptNamesMatch(storedName, face.postScriptName, level))
            {
                matched = face.token;
                break;
            }
    return matched;
}
}  // namespace

// Has to agree with OSDeactivateToken below, which leaves the OS untouched.
bool GFontActivationManager::OSHasFaceLevelSupport() const
{
    return false;
}

// Touches the registry only: unlike OSActivateFont with kActivationMode_inactive, it changes
// neither the activation map nor m_bOSActivationChanged.
TUInt32 GFontActivationManager::OSDeactivateFile(const GFileSystemSpec& file)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOSFontRegistry::GetSharedInstance()->UnregisterFile(file));
    return 0;
}

// Reports success although the face's file stays registered; taking the font away needs
// OSDeactivateFile or OSDeactivateFont.
TUInt32 GFontActivationManager::OSDeactivateToken(TUInt64 /*token*/, const std::string& /*name*/)
{
    // fontconfig cannot disable one face of a file.
    return 0;
}

// Serves both directions: kActivationMode_inactive unregisters the file, any other mode registers
// it. The font ID, name and token are unused because the faces are looked up by file. The registry
// is changed first and the map last, so an error in between leaves the map as it was.
TUInt32 GFontActivationManager::OSActivateFont(TUInt32 /*fontID*/, const std::string& /*postScriptName*/,
                                               const GFileSystemSpec& activationFile, EFontType /*fontType*/,
                                               EActivationMode mode, TUInt64 /*token*/, TActivationMap& map)
{
    std::vector<GOSFontRegistry::SFace> registered;
    const bool bActivate = mode != kActivationMode_inactive;
    if (bActivate)
        // A failed registration must not be recorded as active.
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                GOSFontRegistry::GetSharedInstance()->RegisterFile(
                    activationFile, GOSFontRegistry::GetScopeForMode(mode), registered));
    else
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                GOSFontRegistry::GetSharedInstance()->UnregisterFile(activationFile));
    // Set as soon as the registry has changed and before the database steps, so the change is
    // still announced if one of those fails.
    m_bOSActivationChanged = true;
    // The caches are rebuilt while the records are written.
    GOSFontRegistry::GetSharedInstance()->BeginRebuild();

    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetDatabaseConnection(db));
    GFileSystemSpec vault;
    TUInt32 userID = GServerUserTableDef::kNoUserId;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraSql::GetActivationFileContext(db, vault, userID));
    std::vector<GOrchidraSql::SActivationFileFaces> faces;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GOrchidraSql::GetFacesForActivationFiles(db, vault, userID, {activationFile}, faces));
    // One file was asked for, so the first entry is the one for it; this relies on the look-up
    // giving an entry per file.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, RecordFacesOfFile(faces.front(), mode, registered, map));
    return 0;
}

// Only registers; taking files out goes through OSActivateFont or OSDeactivateFile. Apart from a
// missing database connection, which returns before anything is registered, errors are stored in
// each font's result and the method returns 0, so callers must read the results.
TUInt32 GFontActivationManager::OSActivateFonts(std::vector<SOSFontActivation>& fonts, EActivationMode mode,
                                                TActivationMap& map)
{
    if (fonts.empty())
        return 0;
    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetDatabaseConnection(db));
    // fonts, files and faces run in parallel: index i means the same file in all three, so none
    // may be sorted or filtered on its own.
    std::vector<GOSFontRegistry::SFileRegistration> files(fonts.size());
    for (size_t i = 0; i < fonts.size(); ++i)
        files[i].file = fonts[i].activationFile;
    GOSFontRegistry::GetSharedInstance()->RegisterFiles(files, GOSFontRegistry::GetScopeForMode(mode));
    // The caches are rebuilt while the records are written.
    GOSFontRegistry::GetSharedInstance()->BeginRebuild();
    // The faces of the batch's files through one look-up; a failure is each
    // file's result.
    GFileSystemSpec vault;
    TUInt32 userID = GServerUserTableDef::kNoUserId;
    std::vector<GOrchidraSql::SActivationFileFaces> faces;
    // Kept instead of returned, because the files are registered by now and each still needs its
    // result. If file 2 of 3 failed to register and the look-up fails as well, files 1 and 3 get
    // lookupErr and file 2 keeps its own error.
    TUInt32 lookupErr = GOrchidraSql::GetActivationFileContext(db, vault, userID);
    if (lookupErr == 0)
    {
        std::vector<GFileSystemSpec> activationFiles;
        for (const SOSFontActivation& font : fonts)
            activationFiles.push_back(font.activationFile);
        lookupErr = GOrchidraSql::GetFacesForActivationFiles(db, vault, userID, activationFiles, faces);
    }
    for (size_t i = 0; i < fonts.size(); ++i)
    {
        // A failed registration must not be recorded as active.
        fonts[i].result = files[i].result;
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, fonts[i].result);
        if (fonts[i].result != 0)
            continue;
        m_bOSActivationChanged = true;
        // faces is indexed only when the look-up succeeded; after a failure it may hold no
        // entries.
        fonts[i].result = lookupErr != 0 ? lookupErr : RecordFacesOfFile(faces[i], mode, files[i].faces, map);
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, fonts[i].result);
    }
    return 0;
}

// Gives every listed face of the file the same mode. Faces 11 and 12 of one file both become
// active even if only 11 was asked for, each with the token of the registered face its name
// matches.
TUInt32 GFontActivationManager::RecordFacesOfFile(const GOrchidraSql::SActivationFileFaces& faces, EActivationMode mode,
                                                  const std::vector<GOSFontRegistry::SFace>& registered,
                                                  TActivationMap& map)
{
    const bool bActivate = mode != kActivationMode_inactive;
    const std::vector<std::string>& names = faces.postscriptNames;
    const std::vector<TUInt32>& ids = faces.faceIDs;
    // A file for which the database knows no face is an error, not an empty success.
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, ids.empty(), CoreErrorCodes::kNotFound);
    // IDs and names are paired by index, and the shorter list sets the end.
    for (size_t i = 0; i < ids.size() && i < names.size(); ++i)
    {
        // The token is 0 for a deactivated face, and also for an activated one whose name matches
        // no registered face; that face still takes the mode.
        const TUInt64 matched = bActivate ? MatchRegisteredFace(names[i], registered) : 0;
        TActivationMap::iterator it = map.find(ids[i]);
        if (it != map.end())
        {
            // Only token and mode are replaced, so the entry's other fields survive.
            it->second.activationToken = matched;
            it->second.eMode = mode;
            continue;
        }
        SFontActivationInfo info;
        info.fontID = ids[i];
        info.activationToken = matched;
        info.eMode = mode;
        // An error here ends the loop, but faces already handled keep their new state in the map.
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, AddActivationInfoToContainer(info, map));
    }
    return 0;
}

// Shares the path of activation, so all faces of the file turn inactive in the map, not just
// fontID.
TUInt32 GFontActivationManager::OSDeactivateFont(TUInt32 fontID, const std::string& postScriptName,
                                                 const GFileSystemSpec& activationFile, EFontType fontType,
                                                 TUInt64 token, TActivationMap& map)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            OSActivateFont(fontID, postScriptName, activationFile, fontType, kActivationMode_inactive, token, map));
    return 0;
}

// Nothing to do at this stage; conflicts are taken out by OSDeactivateConflictPostDeactivation.
TUInt32 GFontActivationManager::OSDeactivateConflictPreActivation(const SFontInfo& /*conflict*/,
                                                                  bool /*deactivateServerPermActiveFonts*/,
                                                                  TActivationMap& /*map*/)
{
    return 0;
}

TUInt32 GFontActivationManager::OSDeactivateConflictPostDeactivation(const SFontInfo& conflict,
                                                                     bool deactivateServerPermActiveFonts,
                                                                     TActivationMap& map)
{
    return DeactivateFont(conflict, deactivateServerPermActiveFonts, map);
}

void GFontActivationManager::ReleaseActivatedFonts()
{
    // Tokens are hashes of paths: nothing is held for them.
}

TUInt32 GFontActivationManager::OSCheckActivationVisible()
{
    const TUInt32 err = GOSFontRegistry::GetSharedInstance()->CheckListed(m_FailureText);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, err);
    return 0;
}

// An empty text means the registry started. Otherwise the text is kept in m_FailureText before
// CHK_FAIL leaves with kOSActivationError, so that the reason accompanies the code.
TUInt32 GFontActivationManager::OSCheckRegistryStarted()
{
    const std::string problem = GOSFontRegistry::GetSharedInstance()->GetStartProblem();
    if (problem.empty())
        return 0;
    m_FailureText = problem;
    CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, kOSActivationError);
}

TUInt32 GFontActivationManager::OSSendOSActivationNotification()
{
    if (!m_bOSActivationChanged)
        return 0;
    // Cleared before the call, so several changes give one notification and a failed one is not
    // repeated until something changes again.
    m_bOSActivationChanged = false;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOSFontRegistry::GetSharedInstance()->NotifyChanged());
    return 0;
}

// Uses up the same flag as OSSendOSActivationNotification: whichever runs first after a change
// does the work, and the other then returns 0.
TUInt32 GFontActivationManager::OSPublishActivation()
{
    if (!m_bOSActivationChanged)
        return 0;
    m_bOSActivationChanged = false;
    std::string problem;
    const TUInt32 err = GOSFontRegistry::GetSharedInstance()->NotifyChangedOrPutBack(problem);
    // The text decides, not the code: a problem text makes the call fail with kOSActivationError,
    // while an error without text is only logged and 0 is returned.
    if (!problem.empty())
    {
        m_FailureText = problem;
        CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, GFontActivationManager::kOSActivationError);
    }
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, err);
    return 0;
}
