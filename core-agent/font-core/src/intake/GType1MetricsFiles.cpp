/*
 * Pairs Type 1 metrics files with outline files by comparing paths cut at the extension. Both
 * public methods first collect the stems of the listed outlines, then pass over the list once
 * more, keeping its order. WithoutCompanions works on the strings alone, while
 * WithOutlinesOfLoneMetrics also looks on disk. Run on the latter's result, WithoutCompanions also
 * drops an ".afm" or ".inf" whose outline was only just put in.
 */
#include "GType1MetricsFiles.h"

#include <sys/stat.h>

#include <algorithm>
#include <unordered_set>

namespace
{
// A file's path split at its last dot after the last slash: the path without
// the extension, and the extension in lower case ("" for none).
struct SSplitPath
{
    std::string stem;
    std::string extension;
};

SSplitPath Split(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    // A dot in a folder name is no extension: "/a.b/font" stays whole. So does a name ending in a
    // dot.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot + 1 == path.size())
        return {path, std::string()};
    std::string extension = path.substr(dot + 1);
    // Changes ASCII letters only, so the result doesn't depend on the locale and UTF-8 bytes pass
    // through.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return {path.substr(0, dot), extension};
}

bool IsOneOf(const std::string& extension, std::initializer_list<const char*> extensions)
{
    return std::any_of(extensions.begin(), extensions.end(), [&](const char* e) { return extension == e; });
}

bool IsOutlineFile(const std::string& extension)
{
    return IsOneOf(extension, {"pfb", "pfa", "t1"});
}

// The paths without their extensions of the Type 1 outline files among files.
std::unordered_set<std::string> OutlineStems(const std::vector<std::string>& files)
{
    std::unordered_set<std::string> stems;
    for (const std::string& file : files)
    {
        const SSplitPath split = Split(file);
        if (IsOutlineFile(split.extension))
            stems.insert(split.stem);
    }
    return stems;
}
}  // namespace

std::vector<std::string> GType1MetricsFiles::WithoutCompanions(const std::vector<std::string>& files)
{
    const std::unordered_set<std::string> outlines = OutlineStems(files);
    std::vector<std::string> kept;
    kept.reserve(files.size());
    for (const std::string& file : files)
    {
        const SSplitPath split = Split(file);
        const bool metrics = IsOneOf(split.extension, {"afm", "inf", "pfm"});
        // "/f/A.pfm" goes when "/f/A.PFB" is listed, as both have the stem "/f/A"; with only
        // "/f/a.pfb" listed it stays.
        if (metrics && outlines.count(split.stem) != 0)
            continue;
        kept.push_back(file);
    }
    return kept;
}

std::vector<std::string> GType1MetricsFiles::WithOutlinesOfLoneMetrics(
    const std::vector<std::string>& files, std::vector<std::pair<std::string, std::string>>& replaced)
{
    std::unordered_set<std::string> outlines = OutlineStems(files);
    std::unordered_set<std::string> listed(files.begin(), files.end());
    std::vector<std::string> kept;
    kept.reserve(files.size());
    for (const std::string& file : files)
    {
        const SSplitPath split = Split(file);
        std::string outline;
        if (split.extension == "pfm" && outlines.count(split.stem) == 0)
        {
            for (const char* extension : {".pfb", ".PFB"})
            {
                struct stat st;
                const std::string candidate = split.stem + extension;
                // lstat doesn't follow links, so a symbolic link named like the outline is not
                // taken.
                if (::lstat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode))
                {
                    outline = candidate;
                    break;
                }
            }
        }
        // Also the way out for files that aren't ".pfm" and for those whose outline is already
        // listed.
        if (outline.empty())
        {
            kept.push_back(file);
            continue;
        }
        replaced.emplace_back(file, outline);
        // From here the stem counts as listed: with "A.pfm" and "A.PFM" both given, the first is
        // replaced and the second kept as it is.
        outlines.insert(split.stem);
        if (listed.insert(outline).second)
            kept.push_back(outline);
    }
    return kept;
}
