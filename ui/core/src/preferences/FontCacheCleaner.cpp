#include "FontCacheCleaner.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <strings.h>

#include "DialogSuppressionUtils.h"
#include "GLocalizedStrings.h"
#include "GLogger.h"
#include "GPropertyList.h"
#include "IAlertPresenter.h"
#include "PreferencesPaths.h"

namespace fs = std::filesystem;
using namespace PreferencesPaths;

namespace
{
const char* const kLogId = "FontCacheCleaner";
const int kRestartButton = 0;
const int kLearnButton = 2;

void Log(const char* format, const std::string& text)
{
    GLogger::GetSharedInstance().Log(kLogId, GLogger::kLoggingLevel_Warning, format, text.c_str());
}
}  // namespace

FontCacheCleaner::FontCacheCleaner(std::string resourcesFolder, SHooks hooks)
    : mResourcesFolder(std::move(resourcesFolder)), mHooks(std::move(hooks))
{
}

std::string FontCacheCleaner::expandTilde(const std::string& path)
{
    if (path.empty() || path[0] != '~' || (path.size() > 1 && path[1] != '/'))
        return path;
    const char* home = getenv("HOME");
    return std::string(home ? home : "") + path.substr(1);
}

bool FontCacheCleaner::matchesMatchCriteria(const std::string& name, const std::string& pattern)
{
    const size_t star = pattern.find('*');
    if (star == std::string::npos)
        return false;
    const std::string prefix = pattern.substr(0, star), suffix = pattern.substr(star + 1);
    return name.size() >= prefix.size() && strncasecmp(name.c_str(), prefix.c_str(), prefix.size()) == 0 &&
           name.size() >= suffix.size() && strcasecmp(name.c_str() + name.size() - suffix.size(), suffix.c_str()) == 0;
}

bool FontCacheCleaner::askUserToProceedDialog()
{
    auto presenter = GAlertPresenter::Get();
    if (!presenter)
        return false;
    SAlert alert;
    alert.style = SAlert::kStyle_Warning;
    alert.messageText = GLocalizedStrings::Get("CacheCleanerPrimary");
    alert.informativeText = GLocalizedStrings::Get("CacheCleanerMessage");
    alert.buttons = {GLocalizedStrings::Get("CacheCleanerRestartButton"), GLocalizedStrings::Get("Cancel"),
                     GLocalizedStrings::Get("CacheCleanerLearnButton")};
    DialogSuppressionUtils::sharedInstance().setupKeyEquivalentsForDialog(alert);
    for (;;)
    {
        const int answer = presenter->RunModal(alert);
        if (answer != kLearnButton)
            return answer == kRestartButton;
        if (mHooks.openURL)
            mHooks.openURL(GLocalizedStrings::Get("CacheCleanerURL"));
    }
}

std::optional<GPlistValue> FontCacheCleaner::loadCacheCleanerInfo() const
{
    GPlistValue info;
    if (GPropertyList::ReadFile(join(mResourcesFolder, "CacheCleaner.plist"), info) != 0 || !info.IsDictionary() ||
        info.dictionary.empty())
        return std::nullopt;
    return info;
}

AuthorizationPtr FontCacheCleaner::obtainAuthorization()
{
    return AuthUtilsFileOperationAuthorization::authorizationForFileOperations(
        GLocalizedStrings::Get("CacheCleanerAuthorization"));
}

bool FontCacheCleaner::deleteCaches(const GPlistValue& info, const AuthorizationPtr& authorization)
{
    for (const auto& category : info.dictionary)
    {
        if (!category.second.IsDictionary())
            continue;
        for (const auto& list : category.second.dictionary)
        {
            if (!list.second.IsArray())
                continue;
            for (const GPlistValue& pattern : list.second.array)
            {
                if (!pattern.IsString())
                    continue;
                if (pattern.text.size() <= kMinimumPathLength)
                    Log("\tpath is to short to process: %s", pattern.text);
                else
                    handleMetaPath(pattern.text, authorization);
            }
        }
    }
    return true;
}

void FontCacheCleaner::handleMetaPath(const std::string& pattern, const AuthorizationPtr& authorization)
{
    std::vector<std::string> components;
    size_t start = 0;
    // Components as the path spells them; a leading "/" is the first.
    if (!pattern.empty() && pattern[0] == '/')
    {
        components.push_back("/");
        start = 1;
    }
    while (start < pattern.size())
    {
        const size_t end = std::min(pattern.find('/', start), pattern.size());
        if (end > start)
            components.push_back(pattern.substr(start, end - start));
        start = end + 1;
    }
    if (components.empty())
        return;
    std::string base = components.front();
    for (size_t i = 1; i < components.size(); ++i)
    {
        if (components[i].find('*') != std::string::npos)
        {
            // The rest of the pattern after the star component.
            std::string rest;
            for (size_t j = i + 1; j < components.size(); ++j)
                rest += "/" + components[j];
            handleDirectory(base, components[i], rest, authorization);
            return;
        }
        base = join(base, components[i]);
    }
    handleDirectory(base, "", "", authorization);
}

void FontCacheCleaner::handleDirectory(const std::string& path, const std::string& nameMatch,
                                       const std::string& subMetaPath, const AuthorizationPtr& authorization)
{
    const std::string expanded = expandTilde(path);
    std::error_code error;
    const fs::file_status status = fs::symlink_status(expanded, error);
    if (!fs::exists(status))
        return;
    if (!fs::is_directory(status))
    {
        if (nameMatch.empty() && subMetaPath.empty())
            deletePath(expanded, authorization);
        return;
    }
    if (nameMatch.empty())
    {
        if (subMetaPath.empty())
            deletePath(expanded, authorization);
        else
            handleMetaPath(join(expanded, subMetaPath), authorization);
        return;
    }
    std::vector<std::string> names;
    for (fs::directory_iterator walk(expanded, error), end; walk != end; walk.increment(error))
    {
        if (error)
            break;
        names.push_back(walk->path().filename().string());
    }
    if (error)
    {
        Log("%s", error.message());
        return;
    }
    for (const std::string& name : names)
    {
        if (matchesMatchCriteria(name, nameMatch))
            handleDirectory(join(expanded, name), "", subMetaPath, authorization);
    }
}

void FontCacheCleaner::deletePath(const std::string& path, const AuthorizationPtr& authorization)
{
    const std::string expanded = expandTilde(path);
    if (expanded.size() <= kMinimumPathLength)
    {
        Log("\tpath is to short to delete: %s", expanded);
        return;
    }
    if (exists(expanded) && !AuthUtils::removeItemAtPath(expanded, authorization))
        Log("could not remove %s", expanded);
}

bool FontCacheCleaner::deleteSystemCachesWithAuthorization(const AuthorizationPtr& authorization)
{
    TSInt32 status = 0;
    std::string output;
    if (!AuthUtils::executeTool("fc-cache", authorization, {"-r"}, &status, &output))
    {
        Log("%s", "Failed to delete System Caches");
        return false;
    }
    return true;
}

void FontCacheCleaner::processFontCacheCleaner()
{
    if (!askUserToProceedDialog())
        return;
    if (mHooks.countUse)
        mHooks.countUse();
    const auto info = loadCacheCleanerInfo();
    if (!info)
        return;
    const AuthorizationPtr authorization = obtainAuthorization();
    if (!authorization)
        return;
    deleteCaches(*info, authorization);
    deleteSystemCachesWithAuthorization(authorization);
}
