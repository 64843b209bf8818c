#pragma once

// GConfigurationFile: the flat "key=value" configuration files (the product's
// configuration file, the agent's launch-info file).
//
// Reading accepts CR, LF or CR LF line ends, blanks around key and value, and
// "#" anywhere as the start of a comment; keys are lower-cased (ASCII only),
// the last duplicate wins, and illegal lines are logged and skipped. Writing
// puts one "key=value" CR LF line per entry in key order, with no quoting, and
// refuses (before touching the file) keys or values holding CR, LF or NUL,
// which would inject further lines into a file that is later acted upon.
//
// Values of keys that name a password, token or secret never reach the log.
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

    // Creates or empties the file and writes every entry. CoreErrorCodes::
    // kInvalidParam (nothing written, file untouched) when a key or value holds
    // CR, LF or NUL; otherwise the file layer's code of the failing open or
    // write (the file keeps the lines written before it).
    static TUInt32 WriteFile(const GFileSystemSpec& confFileSpec, const TConfigurationMap& mConfig);

    // Reads the whole file (up to its first NUL byte) and parses it into
    // mConfig. GFileSystem::kFileNotFound for a missing file, or the file
    // layer's code; mConfig is untouched on failure.
    static TUInt32 ParseFile(const GFileSystemSpec& confFileSpec, TConfigurationMap& mConfig);

    // Clears mConfig and fills it from the text; always 0.
    static TUInt32 ParseString(const std::string& strConfig, TConfigurationMap& mConfig);
};
