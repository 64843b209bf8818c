/*
 * Sends a crash report file to a web service: SendCrashReport reads it, ExtractHeaders picks the
 * header values out of its text, WrapCrashReport puts both into XML, and the result is posted as a
 * one-part multipart form. A step that fails ends the call, so a report without the needed headers
 * is not sent. The settings are one process-wide struct behind a mutex, handed out as copies; they
 * hold the user's consent and the base URL, so SetSettings belongs before the first upload.
 */
#include "GCrashReportUploader.h"

#include <mutex>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFile.h"
#include "GFileSystemSpec.h"
#include "GHTTP.h"
#include "GStringUtils.h"
#include "GUuid.h"

namespace {

const char* const kLogId = "CrashReporter";
const GLogger::LoggingLevel kLevel = GLogger::kLoggingLevel_Error;

// The start of the identifier of our host plug-ins in a report's list of
// loaded images.
const std::string kPluginImageMarker = "+com.corvanta.AutoActivationPlugin";

// Guards sSettings. It is held just for the copy in or out, never during file or network work.
std::mutex sSettingsMutex;
GCrashReportUploader::SSettings sSettings;

// Turns a line such as "Version:   1.4 (207)" into "1.4 (207)": the label goes first, then the
// blanks after it.
std::string ExtractValue(const std::string& line, const std::string& prefix)
{
    return GStringUtils::StripPrecedingWhitespace(GStringUtils::StripPrecedingString(line, prefix));
}

// XML 1.0 has no form at all for control characters but tab, LF and CR.
std::string WithoutNonXMLCharacters(const std::string& text)
{
    std::string result;
    result.reserve(text.size());
    for (const char c : text)
    {
        // The comparison needs the unsigned value: where char is signed, the bytes of UTF-8
        // characters are negative and would be dropped as control characters.
        const unsigned char u = static_cast<unsigned char>(c);
        if (u >= 0x20 || u == '\t' || u == '\n' || u == '\r')
            result.push_back(c);
    }
    return result;
}

std::string XMLText(const std::string& text)
{
    return GStringUtils::EscapeRequiredXMLEntities(WithoutNonXMLCharacters(text));
}

// A CDATA section cannot hold its own end marker: split it there.
std::string CDATASection(const std::string& text)
{
    // For the text a]]>b the first section ends after a]] and the second begins with >b, which a
    // parser joins to the original text. Control characters are removed first, since taking one
    // out from between the brackets could form a new end marker.
    return "<![CDATA[" + GStringUtils::StringReplace(WithoutNonXMLCharacters(text), "]]>", "]]]]><![CDATA[>") +
           "]]>";
}

// Only the value is escaped. The name goes in as it is, so it must be a valid element name.
void AppendElement(std::string& xml, const char* name, const std::string& value)
{
    xml += std::string("<") + name + ">" + XMLText(value) + "</" + name + ">";
}

// The file name goes into a quoted field of the part's header: nothing in it
// may end the quotes or the line.
std::string QuotedFieldValue(const std::string& text)
{
    std::string result = text;
    for (char& c : result)
    {
        const unsigned char u = static_cast<unsigned char>(c);
        // Replaced one for one, so the name keeps its length: a"b becomes a_b. Bytes from 0x80 up
        // pass unchanged, which keeps UTF-8 names intact.
        if (u < 0x20 || u == 0x7F || c == '"' || c == '\\')
            c = '_';
    }
    return result;
}

void Append(TByteVector& bytes, const std::string& text)
{
    bytes.insert(bytes.end(), text.begin(), text.end());
}

} // namespace

void GCrashReportUploader::SetSettings(const SSettings& settings)
{
    std::lock_guard<std::mutex> lock(sSettingsMutex);
    sSettings = settings;
}

GCrashReportUploader::SSettings GCrashReportUploader::GetSettings()
{
    std::lock_guard<std::mutex> lock(sSettingsMutex);
    return sSettings;
}

TUInt32 GCrashReportUploader::SendCrashReport(const std::string& strCrashReportPath, const std::string& strAppName,
                                              const std::string& strAppIdentifier)
{
    // Works on a copy, so a SetSettings call on another thread cannot change the consent halfway
    // through this check.
    const SSettings settings = GetSettings();
    // Not an error of the uploader: the user has not agreed to send reports.
    CHK_TRUE(GLogger::kLoggingLevel_Info, kLogId, settings.uploadAllowed, CoreErrorCodes::kItemNotHandled);

    const GFileSystemSpec fileSpec(strCrashReportPath);
    // A fresh identifier for each upload makes it very unlikely that the boundary also occurs in
    // the report; the body is not searched for it.
    const std::string boundary = GUuid().GetString();
    const std::string contentType = "multipart/form-data; boundary=" + boundary;

    std::string crashReportData;
    CHK_ERR(kLevel, kLogId, GFile::Read(fileSpec, crashReportData));

    std::string package, versionString, buildVersion, os, manufacturer, model, date;
    CHK_ERR(kLevel, kLogId,
            ExtractHeaders(crashReportData, package, versionString, buildVersion, os, manufacturer, model, date));

    THTTPHeaders headers;
    headers["Content-Type"] = contentType;
    headers["Accept"] = "*/*";
    // Asks the server to accept or refuse the request from its headers before the body is sent.
    headers["Expect"] = "100-continue";

    std::string url;
    GetURL(strAppIdentifier, url);

    std::string crashXML;
    WrapCrashReport(crashReportData, strAppName, package, versionString, buildVersion, os, manufacturer, model,
                    date, crashXML);

    TByteVector body;
    Append(body, "--" + boundary + "\r\n");
    Append(body, "Content-Disposition: form-data; name=\"xml\"; filename=\"" +
                     QuotedFieldValue(fileSpec.GetLastPathComponent()) + "\"\r\n");
    Append(body, "Content-Type: application/octet-stream\r\n\r\n");
    Append(body, crashXML);
    // The line break before the boundary belongs to the delimiter, not to the XML. The two extra
    // dashes at the end mark the last part.
    Append(body, "\r\n--" + boundary + "--\r\n");

    TByteVector returnedBytes;
    TUInt32 statusCode = 0;
    // This covers failures of the transfer itself. An HTTP refusal arrives through statusCode and
    // is judged separately.
    CHK_ERR(kLevel, kLogId, GHTTP::Post(url, body, returnedBytes, statusCode, headers));
    // The service refused the report (or never took it): the caller keeps it
    // for another try.
    CHK_COND(kLevel, kLogId, statusCode < 200 || statusCode >= 300, CoreErrorCodes::kError);
    return 0;
}

void GCrashReportUploader::GetURL(const std::string& strAppIdentifier, std::string& strURL)
{
    // Nothing is put between the base URL and the identifier, so appsBaseURL has to end with its
    // own slash. The identifier is escaped so that it stays one path segment.
    strURL = GetSettings().appsBaseURL + GStringUtils::EscapeURLComponent(strAppIdentifier) + "/crashes";
}

TUInt32 GCrashReportUploader::ExtractHeaders(const std::string& crashReportData, std::string& package,
                                             std::string& versionString, std::string& buildVersion,
                                             std::string& os, std::string& manufacturer, std::string& model,
                                             std::string& date)
{
    std::string pluginVersion;
    // One pass over the lines, where a repeated header overwrites the earlier value. The search
    // stops at the first plug-in image with a version, so headers are expected before the list of
    // images.
    for (const std::string& line : GStringUtils::Split(crashReportData, "\n"))
    {
        if (GStringUtils::BeginsWith(line, "Identifier:"))
            package = ExtractValue(line, "Identifier:");
        else if (GStringUtils::BeginsWith(line, "Version:"))
            versionString = ExtractValue(line, "Version:");
        else if (GStringUtils::BeginsWith(line, "OS Version:"))
            os = ExtractValue(line, "OS Version:");
        else if (GStringUtils::BeginsWith(line, "Date/Time:"))
            date = ExtractValue(line, "Date/Time:");
        else if (GStringUtils::Contains(line, kPluginImageMarker))
        {
            const size_t open = GStringUtils::StringFindNoCase(line, "(");
            // A line that ends with the bracket has no version after it, so the search goes on.
            if (open != std::string::npos && open + 1 < line.size())
            {
                // Takes the text from the bracket to the next blank: "(3.2 - 15)" gives 3.2.
                pluginVersion = GStringUtils::Split(line.substr(open + 1), " ").front();
                break;
            }
        }
    }

    if (!pluginVersion.empty())
    {
        // A host application's report: its own version is the build, ours
        // the version.
        buildVersion = versionString;
        // Must come after the line above, which saves the host's version before it is overwritten.
        versionString = pluginVersion;
    }
    else
    {
        // "1.4 (207)" splits into version 1.4 and build 207. With a single piece, such as "1.4",
        // the version stays and buildVersion keeps what the caller passed in.
        const std::vector<std::string> pieces = GStringUtils::Split(versionString, " ");
        if (pieces.size() >= 2)
        {
            versionString = pieces[0];
            buildVersion = GStringUtils::StripTrailingString(GStringUtils::StripPrecedingString(pieces[1], "("), ")");
        }
    }

    // These two describe the machine this code runs on, not anything in the report, and the check
    // below does not ask for them.
    model = OSGetMachineModel();
    manufacturer = OSGetManufacturer();

    // Either the version or the build is enough, but the identifier, the system version and the
    // date must all be present.
    CHK_COND(kLevel, kLogId, package.empty() || (versionString.empty() && buildVersion.empty()) || os.empty() || date.empty(),
             CoreErrorCodes::kNotFound);
    return 0;
}

void GCrashReportUploader::WrapCrashReport(const std::string& crashReportData, const std::string& appName,
                                           const std::string& package, const std::string& versionString,
                                           const std::string& buildVersion, const std::string& os,
                                           const std::string& /*manufacturer*/, const std::string& model,
                                           const std::string& /*date*/, std::string& crashXML)
{
    std::string xml = "<crash>";
    AppendElement(xml, "applicationname", appName);
    AppendElement(xml, "bundleidentifier", package);
    AppendElement(xml, "systemversion", os);
    AppendElement(xml, "platform", model);
    AppendElement(xml, "senderversion", buildVersion);
    AppendElement(xml, "version", buildVersion);
    // The report goes in as CDATA, so its angle brackets and ampersands need no escaping.
    xml += "<log>" + CDATASection(crashReportData) + "</log>";
    xml += "<contact>Manual Upload</contact>";
    xml += "<userid></userid>";
    xml += "<description></description>";
    // The element is left out altogether when there is no version, which can happen when only the
    // build is known.
    if (!versionString.empty())
        AppendElement(xml, "versionstring", versionString);
    xml += "</crash>";
    crashXML = std::move(xml);
}
