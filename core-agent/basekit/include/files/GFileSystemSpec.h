#pragma once

// GFileSystemSpec: the one path value of the system.
//
// A value holds exactly one text: either empty (no path) or a full path that
// begins with "/", has its leading tilde expanded and carries no trailing
// separator unless it is the root itself. Every text that is stored passes
// through SetFullPath, so no other form can be held. "." and ".." components,
// doubled separators and letter case pass through unchanged; equality and
// ordering compare the stored bytes exactly.
//
// No operation touches the disk, except the working-folder lookup made when a
// value is built from a relative text. A value has no lock: one value is used
// by one thread at a time.

#include <string>
#include <vector>

#include "GTypes.h"

class GFileSystemSpec
{
public:
    // The empty path value.
    GFileSystemSpec();

    // Builds a value from a text: surrounding double quotes are stripped, a
    // leading tilde is expanded, and a relative text is resolved against the
    // current working folder (so "" gives the working folder). Failures are
    // logged and leave the value empty.
    GFileSystemSpec(const char* szPath);
    GFileSystemSpec(const std::string& strPath);

    GFileSystemSpec(const GFileSystemSpec& other) = default;
    GFileSystemSpec& operator=(const GFileSystemSpec& other) = default;

    // SetFullPath with the text, its result ignored: unlike the constructors a
    // relative text is refused and the value keeps its previous text.
    GFileSystemSpec& operator=(const char* szPath);
    GFileSystemSpec& operator=(const std::string& strPath);

    static GFileSystemSpec GetEmptyFileSpec();
    // The text a value built from strPath starts from, before a relative one
    // is resolved: the quotes stripped and a leading tilde expanded. An
    // empty or relative result names no place of its own.
    static std::string GetUnquotedPathText(const std::string& strPath);

    std::string GetFullPath() const;
    operator std::string() const;

    // Byte-exact comparison of the stored texts.
    bool operator==(const GFileSystemSpec& other) const;
    bool operator!=(const GFileSystemSpec& other) const;
    bool operator<(const GFileSystemSpec& other) const;

    // Stores the text in normal form and returns 0. Its bytes are kept as
    // they are, UTF-8 or not: on Linux they are the name. A text that is
    // neither empty nor full gives CoreErrorCodes::kInvalidParam; on failure
    // the stored text is unchanged.
    TUInt32 SetFullPath(const std::string& strPath);

    // Editing operations; each returns this value so calls chain.
    // Appends one component (which may hold separators) with exactly one
    // separator between; an empty component changes nothing.
    GFileSystemSpec& AppendPathComponent(const std::string& strComponent);
    // Drops the last component: /a/b gives /a, /a gives /, / gives empty.
    GFileSystemSpec& RemoveLastPathComponent();
    // Appends "." and the extension to the last component (unchanged if empty).
    GFileSystemSpec& AppendPathExtension(const std::string& strExtension);
    // Drops the last component's extension and its dot.
    GFileSystemSpec& RemovePathExtension();

    std::string GetLastPathComponent() const;
    static std::string GetLastPathComponent(const std::string& strPath);
    // The text after the last "." of the last component, or "".
    std::string GetPathExtension() const;
    // The non-empty components, first to last.
    std::vector<std::string> GetPathComponents() const;
    // The components of a path text after lexical normalisation: empty and
    // "." components dropped, ".." removing the one before it (and stopping
    // at the root). Nothing on disk is asked, so links are not resolved.
    static std::vector<std::string> GetNormalizedComponents(const std::string& strPath);

    // This value is a folder. When the candidate lies strictly below it,
    // returns 0 and sets strSubPath to the candidate's components below the
    // folder joined by "/". Both paths are compared after lexical
    // normalisation ("." dropped, ".." resolved, doubled separators merged),
    // component by component and case-sensitively, so /vault/../etc is not
    // inside /vault and /ab is not inside /a. Otherwise returns
    // CoreErrorCodes::kNotFound (logged at Debug) with strSubPath empty. The
    // empty value acts as the root.
    TUInt32 GetSubPathFromSpec(const GFileSystemSpec& subFileSpec, std::string& strSubPath) const;

    // Whether GetSubPathFromSpec succeeds; a folder is not below itself.
    bool IsSubpath(const GFileSystemSpec& subFileSpec) const;

private:
    std::string mFullPath;
};
