#pragma once

// GCrashReportUploader sends one crash report file to the crash-collection
// service: it reads the report, takes a few values from its header lines
// ("Identifier:", "Version:", "OS Version:", "Date/Time:"), wraps the whole
// report in an XML crash document and posts that as a multipart/form-data
// upload (one part named "xml") to
//   <apps base URL><application identifier>/crashes
// with a fresh UUID as the boundary. One attempt, no retry.
//
// The upload runs only when the user's setting allows it (SSettings::
// uploadAllowed, off until the program sets it from the user's choice);
// otherwise nothing is read or sent. A response other than 2xx is a failure.
// Every value and the report text are escaped into the document, so it is
// always well-formed XML whatever the report holds.
//
// No state but the settings: uploads from several threads do not interfere.
// Logs go to the identifier "CrashReporter".
#include <string>

#include "GTypes.h"

class GCrashReportUploader
{
public:
    struct SSettings
    {
        // The service's address for applications, ending in "/api/2/apps/".
        std::string appsBaseURL = "https://crashes.corvanta.com/api/2/apps/";
        bool uploadAllowed = false;
    };
    static void SetSettings(const SSettings& settings);
    static SSettings GetSettings();

    // 0 when the service accepted the report (2xx). Otherwise:
    // CoreErrorCodes::kItemNotHandled when uploads are not allowed, the file
    // layer's code when the report cannot be read, kNotFound when a required
    // header value is missing (nothing sent in these cases), the HTTP
    // client's code when no response came, and kError for any other status.
    static TUInt32 SendCrashReport(const std::string& strCrashReportPath, const std::string& strAppName,
                                   const std::string& strAppIdentifier);

    static void GetURL(const std::string& strAppIdentifier, std::string& strURL);

    // Fills every out-value with what the report holds (also on failure);
    // CoreErrorCodes::kNotFound when package, os, date or both versions are
    // missing.
    static TUInt32 ExtractHeaders(const std::string& crashReportData, std::string& package,
                                  std::string& versionString, std::string& buildVersion, std::string& os,
                                  std::string& manufacturer, std::string& model, std::string& date);

    // manufacturer and date are taken but not written.
    static void WrapCrashReport(const std::string& crashReportData, const std::string& appName,
                                const std::string& package, const std::string& versionString,
                                const std::string& buildVersion, const std::string& os,
                                const std::string& manufacturer, const std::string& model,
                                const std::string& date, std::string& crashXML);

    // The machine's model and maker as the firmware names them; "Mac" and
    // "Apple" when it names none.
    static std::string OSGetMachineModel();
    static std::string OSGetManufacturer();
};
