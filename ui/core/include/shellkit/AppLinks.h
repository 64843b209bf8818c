#pragma once

// AppLinks: the addresses the application opens in the browser: the web
// pages of the Help menu with the link parameters ("lang", "prod", "vers",
// "platform"), the online help, the update page, and the address builder the
// inspiration view shares.
//
// Escaping is tolerant: what an address cannot hold (spaces, controls,
// bytes above 0x7F, "<>\"\\^`{|}") becomes its percent escape, and a "%"
// that already begins an escape stays, so "%20" is kept as it was written.
// Stateless apart from the localized texts; any thread may call.

#include <optional>
#include <string>

class AppLinks
{
public:
    static const char* const kApplicationShortVersion;  // the version the links carry
    static const char* const kProductValue;             // "tl"
    static const char* const kPlatformValue;            // "linux"
    static const char* const kBuiltInHelpURL;           // ".../en/tressory-lumera/4.2/index.htm"

    // Localisation keys of the addresses.
    static const char* const kLanguageCodeKey;   // "ApplicationLanguageCode"
    static const char* const kSupportURLKey;     // "CorvantaSupportURL"
    static const char* const kForumsURLKey;      // "CorvantaForumsURL"
    static const char* const kBlogURLKey;        // "CorvantaBlogURL"
    static const char* const kHelpURLKey;        // "TressoryLumeraMacHelpURL"
    static const char* const kCohortiaAdminKey;  // "CohortiaAdminURL"

    // The localized language code; none when the key has no text.
    static std::optional<std::string> applicationLanguageCode();

    // The address with "lang", "prod", "vers" and, when asked, "platform"
    // appended (a missing value is skipped), escaped.
    static std::string appendURLInfoToString(const std::string& address, bool appendPlatform, bool useSlash = true);
    // The same with the values given.
    static std::string appendURLInfo(const std::string& address, const std::optional<std::string>& language,
                                     const std::optional<std::string>& version, bool appendPlatform, bool useSlash);

    // The localized help format filled with the language and the version
    // when all three are present, else the built-in address; escaped.
    static std::string standaloneHelpURL();
    static std::string helpURL(const std::optional<std::string>& format, const std::optional<std::string>& language,
                               const std::optional<std::string>& version);

    // The localized address of the key, escaped (support, forums, blog).
    static std::string localizedURL(const char* key);
    // The team-library administration address, unescaped as written.
    static std::string cohortiaAdminURL();
    // What "Update Now" opens: the support page with the link parameters.
    static std::string updateURL();

    // Tolerant escaping (see above).
    static std::string escapedURL(const std::string& address);
};
