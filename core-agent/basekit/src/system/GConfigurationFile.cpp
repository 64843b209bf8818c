#include "GConfigurationFile.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GDurableFile.h"
#include "GSecretNames.h"
#include "GFile.h"
#include "GFileSystem.h"
#include "GStringUtils.h"

namespace
{
const char* const kLogId = "Miscellaneous";
const char* const kRedacted = "<redacted>";

const std::string& GetKeyValueDelimiter()
{
    static const std::string s_delimiter("=");
    return s_delimiter;
}

const std::string& GetLineEnd()
{
    static const std::string s_lineEnd("\r\n");
    return s_lineEnd;
}

bool HasLineBreakOrNul(const std::string& text)
{
    return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

// Whether the reader gives back exactly this entry: a key that is lower case
// and free of the delimiter, the comment marker and surrounding blanks, a
// value free of the comment marker and surrounding blanks, neither holding a
// line break or NUL. Asked with the reader's own strip and case rules.
bool RoundTrips(const std::string& key, const std::string& value)
{
    return !key.empty() && !HasLineBreakOrNul(key) && !HasLineBreakOrNul(value) &&
           key.find_first_of("=#") == std::string::npos && value.find('#') == std::string::npos &&
           GStringUtils::OSToLowerCase(key) == key && GStringUtils::StripWhitespace(key) == key &&
           GStringUtils::StripWhitespace(value) == value;
}
} // namespace

TUInt32 GConfigurationFile::ParseString(const std::string& strConfig, TConfigurationMap& mConfig)
{
    mConfig.clear();
    GLogger& logger = GLogger::GetSharedInstance();
    // CR and LF each end a line, runs of them end one line, and the text ends
    // at its first NUL byte: CR LF, LF and CR files read alike.
    for (const std::string& line : GStringUtils::OSTokenizeString(strConfig, "\r\n"))
    {
        std::string content = line;
        const size_t comment = content.find('#');
        if (comment != std::string::npos)
            content.erase(comment);
        content = GStringUtils::StripTrailingWhitespace(
            GStringUtils::StripPrecedingWhitespace(content));

        const size_t delimiter = content.find(GetKeyValueDelimiter());
        std::string key;
        if (delimiter != std::string::npos)
            key = GStringUtils::OSToLowerCase(GStringUtils::StripWhitespace(content.substr(0, delimiter)));
        const bool secret = !key.empty() && GSecretNames::IsSecretName(key);

        // The raw line would show a secret value; such lines are shown by key.
        if (secret)
            logger.LogDebug(kLogId, "Configuration line:\n%s = %s", key.c_str(), kRedacted);
        else
            logger.LogDebug(kLogId, "Configuration line:\n%s", line.c_str());

        if (content.empty())
            continue;
        if (delimiter == std::string::npos || key.empty())
        {
            logger.LogError(kLogId, "Ignoring illegal line in configuration:\n%s", line.c_str());
            continue;
        }
        const std::string value =
            GStringUtils::StripWhitespace(content.substr(delimiter + GetKeyValueDelimiter().size()));
        logger.LogInfo(kLogId, "Configuration key = %s, value = %s", key.c_str(),
                       secret ? kRedacted : value.c_str());
        mConfig[key] = value;
    }
    return CoreErrorCodes::kSuccess;
}

const TUInt64 GConfigurationFile::kMaxFileBytes;

TUInt32 GConfigurationFile::ParseFile(const GFileSystemSpec& confFileSpec, TConfigurationMap& mConfig)
{
    std::string configString;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GFile::Read(confFileSpec, kMaxFileBytes, configString));
    return ParseString(configString, mConfig);
}

TUInt32 GConfigurationFile::ParseFileIfPresent(const GFileSystemSpec& confFileSpec, TConfigurationMap& mConfig)
{
    std::string configString;
    const TUInt32 read = GFile::ReadIfPresent(confFileSpec, kMaxFileBytes, configString);
    if (read == GFileSystem::kFileNotFound)
        return read;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, read);
    return ParseString(configString, mConfig);
}

TUInt32 GConfigurationFile::WriteFile(const GFileSystemSpec& confFileSpec,
                                      const TConfigurationMap& mConfig)
{
    std::string text;
    for (const auto& entry : mConfig)
    {
        const bool bCarried = RoundTrips(entry.first, entry.second);
        // The value is not shown: it may be a secret.
        if (!bCarried)
            GLogger::GetSharedInstance().LogError(kLogId, "Refusing to write the entry '%s': the file cannot carry it",
                                                  entry.first.c_str());
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !bCarried, CoreErrorCodes::kInvalidParam);
        text += entry.first + GetKeyValueDelimiter() + entry.second + GetLineEnd();
    }
    // Written beside the file and renamed over it: readers and a crash see
    // the old file or the whole new one.
    GDurableFile confFile;
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, confFile.Create(confFileSpec) != 0, GFile::kOpenFailed);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, confFile.Write(text.data(), text.size()));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, confFile.Commit());
    return CoreErrorCodes::kSuccess;
}
