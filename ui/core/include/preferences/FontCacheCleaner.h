#pragma once

// FontCacheCleaner: after the user agrees, removes the font caches that the
// resource "CacheCleaner.plist" lists by path patterns, then has fontconfig
// rebuild its caches ("fc-cache -r") as the invoking user.
//
// Quitting every application and restarting the computer are not done here:
// Linux has no common quit request (killing would lose work), a restart
// needs root, and programs started again see the fresh caches; the texts
// say so.
//
// The list: root dictionary of categories, each a dictionary of lists, each
// an array of patterns ("~" or absolute; one "*" per component). A pattern
// or an expanded path of 27 characters or fewer is never touched (that
// guard keeps a short or mistyped pattern from reaching a top folder).
// Deletions go through the privileged file operations as the invoking
// account. One run blocks the main thread.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "AuthUtils.h"

struct GPlistValue;

class FontCacheCleaner
{
public:
    // Patterns and paths of this length or shorter are never processed.
    static constexpr size_t kMinimumPathLength = 27;

    struct SHooks
    {
        std::function<void()> countUse;                   // the bridge's usage counter
        std::function<void(const std::string&)> openURL;  // the learn-more page
    };

    FontCacheCleaner(std::string resourcesFolder, SHooks hooks);

    // The whole run; stops silently at a refusal.
    void processFontCacheCleaner();
    bool askUserToProceedDialog();
    // The list, or none when the file is missing, unreadable or empty.
    std::optional<GPlistValue> loadCacheCleanerInfo() const;
    AuthorizationPtr obtainAuthorization();
    bool deleteCaches(const GPlistValue& info, const AuthorizationPtr& authorization);
    void handleMetaPath(const std::string& pattern, const AuthorizationPtr& authorization);
    void handleDirectory(const std::string& path, const std::string& nameMatch, const std::string& subMetaPath,
                         const AuthorizationPtr& authorization);
    void deletePath(const std::string& path, const AuthorizationPtr& authorization);
    // fc-cache -r as the account; true when it ran.
    bool deleteSystemCachesWithAuthorization(const AuthorizationPtr& authorization);

    // The part before the first "*" is a prefix, the rest a suffix (later
    // stars are plain characters); both compared ignoring case.
    static bool matchesMatchCriteria(const std::string& name, const std::string& pattern);
    static std::string expandTilde(const std::string& path);

private:
    std::string mResourcesFolder;
    SHooks mHooks;
};
