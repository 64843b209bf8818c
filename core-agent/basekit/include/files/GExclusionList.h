#pragma once

// GExclusionList: must a file or folder met by a font walk be left alone?
//
// Holds excluded path prefixes and excluded extensions read from list files
// (key/value tree XML with the string lists "exclusion.paths" and
// "exclusion.extensions"), tests a path against them and then asks the
// OSCheckPath hook, which a subclass may override.
//
// A path prefix excludes the folder it names and everything below it; the
// test compares normalised paths component by component, case included, so
// /Fonts excludes /Fonts and /Fonts/a.otf but neither /Fonts2/b.otf nor
// /fonts/a.otf. Extensions match exactly, case included.
//
// The lists only grow. After construction CheckPath only reads them, so one
// list may serve several threads as long as nobody calls AddXMLFileToList
// at the same time. Everything logs under "Miscellaneous".

#include <set>
#include <string>

#include "GErrorCodeTable.h"
#include "GFileSystemSpec.h"
#include "GTypes.h"

class GExclusionList
{
public:
    static const TUInt32 kExcluded = FM_REGISTERED_ERROR_CODE(GExclusionList, kExcluded);
    static const TUInt32 kInvalidXML = FM_REGISTERED_ERROR_CODE(GExclusionList, kInvalidXML);

    // Reads the first list file (none for an empty path), then the second
    // one if it exists; reading failures are logged, not reported.
    GExclusionList(const GFileSystemSpec& fsFirstList, const GFileSystemSpec& fsSecondList);
    // The same with the paths built by GFileSystemSpec's text constructor.
    GExclusionList(const std::string& strFirstList, const std::string& strSecondList);
    GExclusionList(const GExclusionList&) = delete;
    GExclusionList& operator=(const GExclusionList&) = delete;
    virtual ~GExclusionList();

    // Adds the file's entries to the lists. kInvalidXML for an empty file;
    // GValue::kValueTypeError when a key holds other than strings.
    TUInt32 AddXMLFileToList(const GFileSystemSpec& fsList);

    // 0 when the path may be used, kExcluded when a list excludes it, another
    // code when the path is unusable (GFileSystem::kInvalidPath,
    // GFileSystem::kFileNotFound for a path that does not exist) or the hook
    // refuses it. bCheckExtension adds the extension test.
    TUInt32 CheckPath(const GFileSystemSpec& fsPath, bool bCheckExtension);
    // The text is turned into a path value first (a relative text is
    // resolved against the working folder).
    TUInt32 CheckPath(const std::string& strPath, bool bCheckExtension);
    TUInt32 CheckPath(const char* szPath, bool bCheckExtension);

    // The platform's letter-case adjustment of an extension entry (none here).
    std::string OSAdjustCase(const std::string& strText);
    // A leading tilde expanded; the text unchanged (and logged) on failure.
    std::string OSNormalizePath(const std::string& strPath);

    // Called for a path no list excludes (normalised, known to exist); 0 here.
    virtual TUInt32 OSCheckPath(const GFileSystemSpec& fsPath);

    // The lists as read (for inspection).
    const std::set<std::string>& GetExcludedPaths() const { return mExcludedPaths; }
    const std::set<std::string>& GetExcludedExtensions() const { return mExcludedExtensions; }

private:
    std::set<std::string> mExcludedPaths;
    std::set<std::string> mExcludedExtensions;
    GFileSystemSpec mfsFirstList;
    GFileSystemSpec mfsSecondList;
};
