#pragma once

// GConfigurationFile: the flat "key=value" configuration files (the product's
// configuration file, the agent's launch-info file).
//
// Reading accepts CR, LF or CR LF line ends, blanks around key and value, and
// "#" anywhere as the start of a comment; keys are lower-cased (ASCII only),
// the last duplicate wins, and illegal lines are logged and skipped. Writing
// puts one "key=value" CR LF line per entry in key order, with no quoting,
// and refuses (before touching the file) every entry that would not read
// back as written: a key that is empty, not lower case, or holds "=" or "#",
// a value that holds "#", either with surrounding blanks, a CR, LF or NUL
// (which would also inject further lines into a file that is later acted
// upon). The new file replaces the old one whole (GDurableFile), so a
// failure or a crash leaves the previous file.
//
// Values of keys that name a secret (GSecretNames) never reach the log.
// Static only, no state: any thread may call; nothing coordinates two writers
// of one file. Failures are logged under "Miscellaneous".

#include <map>
#include <string>

#include "GFileSystemSpec.h"
#include "GTypes.h"

class GConfigurationFile
{
public:
    typedef std::map<std::string, std::string> TConfigurationMap;

    // Writes the file with every entry, replacing any file there in one
    // rename. CoreErrorCodes::kInvalidParam (nothing written, file untouched)
    // for an entry the file cannot carry (above); GFile::kOpenFailed when the
    // new file cannot be created; otherwise the code of the failing write,
    // sync or rename (GFileSystem::kDirectoryFull when the disk is full), the
    // old file then still in place.
    static TUInt32 WriteFile(const GFileSystemSpec& confFileSpec, const TConfigurationMap& mConfig);

    // Such files hold a few lines: a larger one is someone else's file.
    static const TUInt64 kMaxFileBytes = 1024 * 1024;

    // Reads the whole file (up to its first NUL byte) and parses it into
    // mConfig. GFileSystem::kFileNotFound for a missing file,
    // GFile::kFileTooLarge (nothing read) for one of more than kMaxFileBytes,
    // or the file layer's code; mConfig is untouched on failure.
    static TUInt32 ParseFile(const GFileSystemSpec& confFileSpec, TConfigurationMap& mConfig);
    // The same for a file that its writer may remove at any moment (a
    // process's pid file): its absence is logged nowhere.
    static TUInt32 ParseFileIfPresent(const GFileSystemSpec& confFileSpec, TConfigurationMap& mConfig);

    // Clears mConfig and fills it from the text; always 0.
    static TUInt32 ParseString(const std::string& strConfig, TConfigurationMap& mConfig);
};
