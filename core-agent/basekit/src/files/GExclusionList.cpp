/*
 * Decides whether a path is excluded, using folder prefixes and file extensions gathered from up
 * to two XML lists. The constructor loads the lists through AddXMLFileToList, which merges them
 * into the same two sets. CheckPath brings its argument into the same normalized form as the
 * stored prefixes, then compares the two component by component. It answers kExcluded for a match,
 * 0 for no match and another code when the path cannot be judged, so a nonzero result alone does
 * not mean excluded.
 */
#include "GExclusionList.h"

#include <vector>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFile.h"
#include "GFileSystem.h"
#include "GKVTree.h"
#include "GLogger.h"
#include "GValue.h"

namespace {

const char* const kLogId = "Miscellaneous";
const char* const kPathsKey = "exclusion.paths";
const char* const kExtensionsKey = "exclusion.extensions";

// Whether the path is the prefix folder itself or lies below it, compared
// component by component, case included.
bool IsAtOrBelow(const std::vector<std::string>& prefix, const std::vector<std::string>& path)
{
    // The size check also keeps path[i] in range below. {opt, app} covers {opt, app, x} but not
    // {opt, application}, which a plain string prefix test would match.
    if (prefix.size() > path.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (prefix[i] != path[i])
            return false;
    // An empty prefix gets here without a comparison, so it covers every path.
    return true;
}

} // namespace

const TUInt32 GExclusionList::kExcluded;
const TUInt32 GExclusionList::kInvalidXML;

// Load errors are dropped: the object stays usable with whatever entries were read, and its
// creator is not told that a list failed.
GExclusionList::GExclusionList(const GFileSystemSpec& fsFirstList, const GFileSystemSpec& fsSecondList)
    : mfsFirstList(fsFirstList), mfsSecondList(fsSecondList)
{
    // An empty first path names no list at all, which is not a failure.
    if (!mfsFirstList.GetFullPath().empty())
        (void)AddXMLFileToList(mfsFirstList);
    // Tested first so that an absent second list passes quietly, while a missing first list is
    // reported as an error by AddXMLFileToList.
    if (GFileSystem::OSDoesFileExist(mfsSecondList))
        (void)AddXMLFileToList(mfsSecondList);
}

GExclusionList::GExclusionList(const std::string& strFirstList, const std::string& strSecondList)
    : GExclusionList(GFileSystemSpec(strFirstList), GFileSystemSpec(strSecondList))
{
}

GExclusionList::~GExclusionList() = default;

TUInt32 GExclusionList::AddXMLFileToList(const GFileSystemSpec& fsList)
{
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !GFileSystem::OSDoesFileExist(fsList),
             GFileSystem::kFileNotFound);
    GFile file;
    CHK_ERR(GLogger::kLoggingLevel_None, kLogId, file.Open(fsList, GFile::eRead));
    std::string buffer;
    CHK_ERR(GLogger::kLoggingLevel_None, kLogId, file.Read(buffer));
    // The text read ends at the first zero byte, so a file that begins with one counts as empty
    // here too.
    CHK_COND(GLogger::kLoggingLevel_None, kLogId, buffer.size() == 0, GExclusionList::kInvalidXML);

    GKVTree kvPathList;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            kvPathList.SetFromXMLBuffer(const_cast<const char*>(buffer.c_str()), buffer.length()));

    std::set<std::string> strElements;
    if (GValue* pGVTreeElement = kvPathList.GetWritableValuePtrForKey(kPathsKey)) {
        // A missing key is no error, as a list may carry just one kind of entry. Entries go
        // straight into the members, so paths already added stay if the extensions fail later.
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, pGVTreeElement->GetUTF8StringSetValue(strElements));
        for (const std::string& element : strElements) {
            std::string path = OSNormalizePath(element);
            // Only absolute paths can be prefixes; a bare name is dropped.
            if (GFileSystem::OSIsValidFullPath(path))
                mExcludedPaths.insert(path);
        }
    }

    // The set is reused; clearing it keeps path entries out of the extension step.
    strElements.clear();
    if (GValue* pGVTreeElement = kvPathList.GetWritableValuePtrForKey(kExtensionsKey)) {
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, pGVTreeElement->GetUTF8StringSetValue(strElements));
        for (const std::string& element : strElements) {
            std::string extension = element;
            if (extension.find('.') != std::string::npos)
                extension.erase(0, 1);
            mExcludedExtensions.insert(OSAdjustCase(extension));
        }
    }
    return 0;
}

TUInt32 GExclusionList::CheckPath(const std::string& strPath, bool bCheckExtension)
{
    return CheckPath(GFileSystemSpec(strPath), bCheckExtension);
}

TUInt32 GExclusionList::CheckPath(const char* szPath, bool bCheckExtension)
{
    // Building a std::string from a null pointer is undefined, so null is checked as an empty
    // path.
    return CheckPath(std::string(szPath != nullptr ? szPath : ""), bCheckExtension);
}

TUInt32 GExclusionList::CheckPath(const GFileSystemSpec& fsPath, bool bCheckExtension)
{
    std::string strPath = fsPath.GetFullPath();
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !GFileSystem::OSIsValidFullPath(strPath),
             GFileSystem::kInvalidPath);
    GFileSystemSpec fsPathCorrected;
    (void)fsPathCorrected.SetFullPath(OSNormalizePath(strPath));
    // This comes before the prefixes, so a path that does not exist gives kFileNotFound even below
    // an excluded folder.
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId,
             !GFileSystem::OSDoesDirectoryExist(fsPathCorrected) &&
                 !GFileSystem::OSDoesFileExist(fsPathCorrected),
             GFileSystem::kFileNotFound);

    const std::vector<std::string> components = GFileSystemSpec::GetNormalizedComponents(fsPathCorrected.GetFullPath());
    for (const std::string& prefix : mExcludedPaths) {
        const bool bInside = IsAtOrBelow(GFileSystemSpec::GetNormalizedComponents(prefix), components);
        CHK_COND(GLogger::kLoggingLevel_None, kLogId, bInside, GExclusionList::kExcluded);
    }

    if (bCheckExtension) {
        const std::string strExtension = fsPathCorrected.GetPathExtension();
        for (const std::string& excluded : mExcludedExtensions)
            CHK_COND(GLogger::kLoggingLevel_None, kLogId, excluded == strExtension,
                     GExclusionList::kExcluded);
    }

    // The platform's own rule runs last, on the normalized path, and its nonzero code becomes the
    // result.
    CHK_ERR(GLogger::kLoggingLevel_None, kLogId, OSCheckPath(fsPathCorrected));
    return 0;
}

TUInt32 GExclusionList::OSCheckPath(const GFileSystemSpec&)
{
    return 0;
}
