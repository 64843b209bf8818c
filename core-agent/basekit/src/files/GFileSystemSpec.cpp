/*
 * Holds a path as one text and derives its name, extension, components and containment from that
 * text. Changes go through SetFullPath, which expands and checks a copy before storing it; the one
 * exception is RemoveLastPathComponent, which clears the member directly when nothing is left.
 * Constructors, assignments and editing methods drop SetFullPath's status, so a caller that must
 * know about a rejected path has to call SetFullPath itself. Containment tests compare normalised
 * components, while equality, ordering and the name accessors use the stored text as it is.
 */
#include "GFileSystemSpec.h"

#include <string_view>

#include <boost/container/small_vector.hpp>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GLogger.h"
#include "GPathText.h"
#include "GStringUtils.h"

namespace {

const char* const kLogId = "FileSystem";

std::string StripSeparators(const std::string& strText, bool bTrailing, bool bLeading)
{
    const std::string sep = GPathText::kSeparatorText;
    std::string s = strText;
    if (bTrailing)
        s = GStringUtils::StripTrailingString(s, sep);
    if (bLeading)
        s = GStringUtils::StripPrecedingString(s, sep);
    return s;
}

// The path's components after lexical normalisation, as views into it:
// empty ones and "." dropped, ".." taking back the one before it. Kept in
// place up to a depth no font path reaches: scans ask for them twice for
// every file they list.
typedef boost::container::small_vector<std::string_view, 24> TViews;
// The views point into the caller's text, which must outlive the result and stay unchanged. For
// example, "/a/./b/../c" gives "a" and "c".
TViews NormalizedViews(std::string_view path)
{
    TViews out;
    const char sep = GPathText::kSeparator;
    size_t start = 0;
    // The bound includes path.size() so that an empty tail is still visited; the step to end + 1
    // then ends the loop.
    while (start <= path.size())
    {
        size_t end = path.find(sep, start);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view part = path.substr(start, end - start);
        if (part == "..")
        {
            // With nothing left to take back, ".." is dropped, so "/../a" gives just "a" and never
            // climbs above the root.
            if (!out.empty())
                out.pop_back();
        }
        else if (!part.empty() && part != ".")
        {
            out.push_back(part);
        }
        start = end + 1;
    }
    return out;
}

} // namespace

GFileSystemSpec::GFileSystemSpec() = default;

GFileSystemSpec::GFileSystemSpec(const char* szPath) : GFileSystemSpec(std::string(szPath ? szPath : ""))
{
}

GFileSystemSpec::GFileSystemSpec(const std::string& strPath)
{
    std::string text = GetUnquotedPathText(strPath);
    // A partial path is joined to the working directory as it is now, so a later change of
    // directory does not affect the spec. The helper spec is default-constructed and filled by
    // SetFullPath, which avoids re-entering this constructor.
    if (GPathText::IsPartialPath(text)) {
        GFileSystemSpec cwd;
        (void)cwd.SetFullPath(GPathText::GetCWD());
        cwd.AppendPathComponent(text);
        text = cwd.GetFullPath();
    }
    (void)SetFullPath(text);
}

// Unlike construction, assignment neither strips quotes nor joins a partial path to the working
// directory. A null pointer counts as empty text and clears the path.
GFileSystemSpec& GFileSystemSpec::operator=(const char* szPath)
{
    (void)SetFullPath(szPath ? szPath : "");
    return *this;
}

GFileSystemSpec& GFileSystemSpec::operator=(const std::string& strPath)
{
    (void)SetFullPath(strPath);
    return *this;
}

GFileSystemSpec GFileSystemSpec::GetEmptyFileSpec()
{
    return GFileSystemSpec();
}

std::string GFileSystemSpec::GetUnquotedPathText(const std::string& strPath)
{
    // A path pasted with quotes around it is accepted.
    std::string text = GStringUtils::StripTrailingString(strPath, "\"");
    text = GStringUtils::StripPrecedingString(text, "\"");
    (void)GPathText::ExpandPath(text);
    return text;
}

std::string GFileSystemSpec::GetFullPath() const
{
    return mFullPath;
}

GFileSystemSpec::operator std::string() const
{
    return mFullPath;
}

bool GFileSystemSpec::operator==(const GFileSystemSpec& other) const
{
    return mFullPath == other.mFullPath;
}

bool GFileSystemSpec::operator!=(const GFileSystemSpec& other) const
{
    return !(*this == other);
}

bool GFileSystemSpec::operator<(const GFileSystemSpec& other) const
{
    // std::string compares through char_traits<char>, which orders as unsigned bytes.
    return mFullPath < other.mFullPath;
}

// All work is done on a copy, so on an error the previous path stays in place. Empty text skips
// the validity check and is stored, leaving an empty spec.
TUInt32 GFileSystemSpec::SetFullPath(const std::string& strPath)
{
    std::string strCopy = strPath;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GPathText::ExpandPath(strCopy));
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId,
             strCopy.empty() || GPathText::MakeValidFullPath(strCopy), CoreErrorCodes::kInvalidParam);
    mFullPath = strCopy;
    return 0;
}

GFileSystemSpec& GFileSystemSpec::AppendPathComponent(const std::string& strComponent)
{
    const std::string component = StripSeparators(strComponent, true, true);
    if (component.empty())
        return *this;
    // Trailing separators come off the base so that the join adds exactly one: "/" and "usr" give
    // "/usr", not "//usr".
    const std::string base = StripSeparators(mFullPath, true, false);
    (void)SetFullPath(base + GPathText::kSeparatorText + component);
    return *this;
}

GFileSystemSpec& GFileSystemSpec::RemoveLastPathComponent()
{
    const char sep = GPathText::kSeparator;
    size_t pos = mFullPath.rfind(sep);
    // A trailing separator does not count as a component: in "/a/b/" the search moves from index 4
    // back to index 2, leaving "/a".
    if (pos != std::string::npos && pos != 0 && pos == mFullPath.size() - 1)
        pos = mFullPath.rfind(sep, pos - 1);
    // The parent of "/a" is "/", which cutting at index 0 would turn into empty text. Removing
    // from "/" itself, or from text without a separator, leaves the spec empty.
    if (pos == 0 && mFullPath.size() > 1)
        (void)SetFullPath(GPathText::kSeparatorText);
    else if (pos == std::string::npos || (pos == 0 && mFullPath.size() <= 1))
        mFullPath.clear();
    else
        (void)SetFullPath(mFullPath.substr(0, pos));
    return *this;
}

GFileSystemSpec& GFileSystemSpec::AppendPathExtension(const std::string& strExtension)
{
    if (!strExtension.empty())
        (void)SetFullPath(mFullPath + "." + strExtension);
    return *this;
}

GFileSystemSpec& GFileSystemSpec::RemovePathExtension()
{
    const std::string extension = GetPathExtension();
    // The extra 1 takes the dot away too: "/a/b.txt" has 8 characters, less 3 and 1 leaves "/a/b".
    if (!extension.empty())
        (void)SetFullPath(mFullPath.substr(0, mFullPath.size() - extension.size() - 1));
    return *this;
}

std::string GFileSystemSpec::GetLastPathComponent() const
{
    return GetLastPathComponent(mFullPath);
}

std::string GFileSystemSpec::GetLastPathComponent(const std::string& strPath)
{
    const char sep = GPathText::kSeparator;
    size_t pos = strPath.rfind(sep);
    if (pos != std::string::npos && pos != 0 && pos == strPath.size() - 1)
        pos = strPath.rfind(sep, pos - 1);
    const std::string tail = (pos == std::string::npos) ? strPath : strPath.substr(pos);
    return StripSeparators(tail, true, true);
}

std::string GFileSystemSpec::GetPathExtension() const
{
    const std::string last = GetLastPathComponent();
    const size_t dot = last.rfind('.');
    // A name ending in a dot has no extension. Only the last dot counts, so "x.tar.gz" gives "gz",
    // and a leading dot counts as well: ".profile" gives "profile".
    if (dot == std::string::npos || dot + 1 == last.size())
        return std::string();
    return last.substr(dot + 1);
}

std::vector<std::string> GFileSystemSpec::GetNormalizedComponents(const std::string& strPath)
{
    const TViews views = NormalizedViews(strPath);
    // Copied into owned strings, so the result does not depend on the lifetime of strPath.
    return std::vector<std::string>(views.begin(), views.end());
}

// Skips empty parts but, unlike GetNormalizedComponents, keeps any "." or ".." found in the stored
// text.
std::vector<std::string> GFileSystemSpec::GetPathComponents() const
{
    std::vector<std::string> out;
    const char sep = GPathText::kSeparator;
    size_t start = 0;
    while (start < mFullPath.size()) {
        size_t end = mFullPath.find(sep, start);
        if (end == std::string::npos)
            end = mFullPath.size();
        if (end > start)
            out.push_back(mFullPath.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

TUInt32 GFileSystemSpec::GetSubPathFromSpec(const GFileSystemSpec& subFileSpec, std::string& strSubPath) const
{
    // Cleared before any check, so a caller never sees an old value after a failure.
    strSubPath.clear();
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, this == &subFileSpec, CoreErrorCodes::kNotFound);

    // Compared component by component after lexical normalisation, so that
    // "/a/../etc" is not taken to lie inside "/a" and "/ab" not inside "/a".
    // The components are views into both paths: scans ask this of every
    // file they list.
    const TViews folder = NormalizedViews(mFullPath);
    // The candidate must be strictly deeper, so a folder is not inside itself even when given as
    // another spec. This also keeps candidate[i] in range in the loop below.
    const TViews candidate = NormalizedViews(subFileSpec.mFullPath);
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId,
             subFileSpec.mFullPath.empty() || candidate.size() <= folder.size(), CoreErrorCodes::kNotFound);
    for (size_t i = 0; i < folder.size(); ++i)
        CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, candidate[i] != folder[i], CoreErrorCodes::kNotFound);

    // What remains is joined without a leading separator: folder "/a" and candidate "/a/b/./c"
    // give "b/c".
    for (size_t i = folder.size(); i < candidate.size(); ++i) {
        if (i > folder.size())
            strSubPath += GPathText::kSeparator;
        strSubPath.append(candidate[i]);
    }
    return 0;
}

bool GFileSystemSpec::IsSubpath(const GFileSystemSpec& subFileSpec) const
{
    std::string scratch;
    return GetSubPathFromSpec(subFileSpec, scratch) == 0;
}
