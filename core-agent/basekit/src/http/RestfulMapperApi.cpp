/*
 * Sends REST calls through installable callbacks and turns refusals into typed exceptions. The
 * static verbs forward to one shared Api object, whose send_request joins the base URL and the
 * endpoint, fills in headers and calls the slot for the verb. check_http_error then sorts the
 * status into success, no response, or an exception, built from the body for a 400. The base URL
 * and the slots are process-wide state, so they have to be set before the first request.
 */
#include "RestfulMapperApi.h"

#include "CoreErrorCodes.h"

namespace restful_mapper
{

const std::string Api::content_type_ = "application/json";

// An empty verb or escape slot makes its user throw kNotInitialized; get_etag_callback alone may
// stay empty, and a GET then simply carries no If-None-Match.
Api::TGetCallback Api::get_callback;
Api::TBodyCallback Api::post_callback;
Api::TBodyCallback Api::put_callback;
Api::TBodyCallback Api::patch_callback;
Api::TDeleteCallback Api::delete_callback;
Api::TETagCallback Api::get_etag_callback;
Api::TEscapeCallback Api::url_escape_callback;
Api::TEscapeCallback Api::json_escape_callback;

namespace
{

// Success depends on the verb: 204 is fine for a DELETE, but a GET answered with 204 or 304 ends
// as a ResponseError in check_http_error.
bool IsSuccessStatus(RequestType type, TUInt32 status)
{
    switch (type)
    {
    case kRequestType_Get:
        return status == 200;
    case kRequestType_Post:
        return status == 200 || status == 201;
    case kRequestType_Put:
        // 204 is how servers answer a PUT that stores without echoing.
        return status == 200 || status == 201 || status == 204;
    case kRequestType_Delete:
    case kRequestType_Patch:
        return status == 200 || status == 204;
    }
    return false;
}

// Hands the slot back by reference once it is known to be callable, so the check and the call fit
// in one expression.
template <typename TSlot>
const TSlot& RequireSlot(const TSlot& slot)
{
    if (!slot)
        throw TModuleErrorCodeError(CoreErrorCodes::kNotInitialized);
    return slot;
}

} // namespace

// ---- exceptions ----

ValidationError::ValidationError(const std::string& body) : ApiError(std::string(), 400)
{
    try
    {
        Json::Parser parser;
        parser.load(body);
        Json::Node fields;
        if (!parser.root().find("validation_errors", fields))
            return;
        std::string separator;
        for (const auto& field : fields.to_map())
        {
            // Each field is stored twice: errors_ keeps the raw name as its key, message_ gets the
            // readable line. With "first_name": "is empty", errors_["first_name"] is "is empty"
            // and the message line is "First name is empty".
            errors_[field.first] = parse_errors(field.second, 1, false);
            message_ += separator + format_field(field.first) + parse_errors(field.second, 1, true);
            separator = "\n";
        }
    }
    catch (const std::runtime_error&)
    {
        // A body that is not the expected JSON keeps what was read so far.
    }
}

// Flattens a value recursively into text. Strings are copied, arrays and objects are walked, and
// other kinds such as numbers or null add nothing.
std::string ValidationError::parse_errors(const Json::Node& value, TUInt32 level, bool leadingSpace)
{
    std::string result;
    if (value.is_array())
    {
        // The leading space keeps elements apart: ["too short", "taken"] becomes " too short
        // taken".
        for (const Json::Node& element : value.to_array())
            result += parse_errors(element, level, true);
    }
    else if (value.is_object())
    {
        for (const auto& member : value.to_map())
        {
            // Members go on lines of their own, two spaces deeper per level. An "address" holding
            // "city": "is empty" reads "Address", then "  City is empty" on the next line.
            result += "\n";
            for (TUInt32 i = 0; i < level; ++i)
                result += "  ";
            result += format_field(member.first) + parse_errors(member.second, level + 1, true);
        }
    }
    else if (value.is_string())
    {
        if (leadingSpace)
            result += " ";
        result += value.to_string();
    }
    return result;
}

std::string ValidationError::format_field(const std::string& name)
{
    std::string result = name;
    for (char& c : result)
        if (c == '_')
            c = ' ';
    // Only ASCII a to z is raised; an empty name has no first character to look at.
    if (!result.empty() && result[0] >= 'a' && result[0] <= 'z')
        result[0] = static_cast<char>(result[0] - 'a' + 'A');
    return result;
}

BadRequestError::BadRequestError(const std::string& body) : ApiError(std::string(), 400)
{
    try
    {
        Json::Parser parser;
        parser.load(body);
        Json::Node message;
        if (parser.root().find("message", message))
            message_ = message.to_string();
    }
    catch (const std::runtime_error&)
    {
        // This constructor runs while check_http_error is throwing, so an unreadable body costs
        // the message text but not the exception type.
        message_.clear();
    }
}

// ---- configuration ----

Api& Api::instance()
{
    static Api sInstance;
    return sInstance;
}

std::string Api::set_url(const std::string& url)
{
    Api& api = instance();
    api.url_ = url;
    if (!api.url_.empty() && api.url_.back() != '/')
        api.url_ += '/';
    return api.url_;
}

std::string Api::url(const std::string& endpoint)
{
    return instance().url_ + endpoint;
}

std::string Api::escape_(const std::string& text)
{
    return RequireSlot(url_escape_callback)(text);
}

std::string Api::query_param_(const std::string& url, const std::string& key, const std::string& value)
{
    std::string suffix;
    static const std::string kHttp = "http://";
    if (url.compare(0, kHttp.size(), kHttp) == 0 && url.find('/', kHttp.size()) == std::string::npos)
        suffix = "/";
    suffix += url.find('?') == std::string::npos ? "?" : "&";
    suffix += key + "=" + escape_(value);
    return url + suffix;
}

// ---- verbs ----

std::string Api::get(const std::string& endpoint, THTTPHeaders& requestHeaders, THTTPHeaders& responseHeaders)
{
    return instance().get_(endpoint, requestHeaders, responseHeaders);
}

TByteVector Api::get_file(const std::string& endpoint, THTTPHeaders& requestHeaders)
{
    return instance().get_file_(endpoint, requestHeaders);
}

std::string Api::post(const std::string& endpoint, THTTPHeaders& requestHeaders, const std::string& body)
{
    return instance().post_(endpoint, requestHeaders, body);
}

std::string Api::put(const std::string& endpoint, THTTPHeaders& requestHeaders, const std::string& body)
{
    return instance().put_(endpoint, requestHeaders, body);
}

std::string Api::patch(const std::string& endpoint, THTTPHeaders& requestHeaders, const std::string& body)
{
    return instance().patch_(endpoint, requestHeaders, body);
}

std::string Api::del(const std::string& endpoint, THTTPHeaders& requestHeaders)
{
    return instance().del_(endpoint, requestHeaders);
}

std::string Api::get_(const std::string& endpoint, THTTPHeaders& requestHeaders, THTTPHeaders& responseHeaders)
{
    std::string response;
    send_request(kRequestType_Get, endpoint, requestHeaders, std::string(), response, responseHeaders);
    return response;
}

TByteVector Api::get_file_(const std::string& endpoint, THTTPHeaders& requestHeaders)
{
    // The byte vector selects the send_request overload that hands the body over unconverted. The
    // response headers are dropped here.
    TByteVector response;
    THTTPHeaders responseHeaders;
    send_request(kRequestType_Get, endpoint, requestHeaders, std::string(), response, responseHeaders);
    return response;
}

std::string Api::post_(const std::string& endpoint, THTTPHeaders& requestHeaders, const std::string& body)
{
    std::string response;
    THTTPHeaders responseHeaders;
    send_request(kRequestType_Post, endpoint, requestHeaders, body, response, responseHeaders);
    return response;
}

std::string Api::put_(const std::string& endpoint, THTTPHeaders& requestHeaders, const std::string& body)
{
    std::string response;
    THTTPHeaders responseHeaders;
    send_request(kRequestType_Put, endpoint, requestHeaders, body, response, responseHeaders);
    return response;
}

std::string Api::patch_(const std::string& endpoint, THTTPHeaders& requestHeaders, const std::string& body)
{
    std::string response;
    THTTPHeaders responseHeaders;
    send_request(kRequestType_Patch, endpoint, requestHeaders, body, response, responseHeaders);
    return response;
}

std::string Api::del_(const std::string& endpoint, THTTPHeaders& requestHeaders)
{
    std::string response;
    THTTPHeaders responseHeaders;
    send_request(kRequestType_Delete, endpoint, requestHeaders, std::string(), response, responseHeaders);
    return response;
}

// ---- the request ----

void Api::send_request(RequestType type, const std::string& endpoint, THTTPHeaders& requestHeaders,
                       const std::string& body, TByteVector& response, THTTPHeaders& responseHeaders)
{
    const std::string fullUrl = url_ + endpoint;
    const TByteVector bodyBytes(body.begin(), body.end());
    // Both outputs are emptied first, so nothing from an earlier call can pass for this answer.
    responseHeaders.clear();
    response.clear();

    if (type != kRequestType_Get)
    {
        // These go into the caller's own header object and are still there after the call.
        requestHeaders["Content-Type"] = content_type_;
        requestHeaders["Accept"] = content_type_;
    }
    else if (get_etag_callback)
    {
        // The tag is looked up by endpoint, without the base URL. A nonzero result or an empty tag
        // sends the request unconditionally.
        std::string etag;
        if (get_etag_callback(endpoint, etag) == 0 && !etag.empty())
            requestHeaders["If-None-Match"] = etag;
    }

    // A status still at 0 after the callback means no HTTP response arrived; check_http_error
    // reports that as false instead of throwing.
    TUInt32 status = 0;
    TUInt32 transportCode = 0;
    switch (type)
    {
    case kRequestType_Get:
        transportCode = RequireSlot(get_callback)(fullUrl, response, status, responseHeaders, requestHeaders);
        break;
    case kRequestType_Post:
        transportCode = RequireSlot(post_callback)(fullUrl, bodyBytes, response, status, requestHeaders);
        break;
    case kRequestType_Put:
        transportCode = RequireSlot(put_callback)(fullUrl, bodyBytes, response, status, requestHeaders);
        break;
    case kRequestType_Patch:
        transportCode = RequireSlot(patch_callback)(fullUrl, bodyBytes, response, status, requestHeaders);
        break;
    case kRequestType_Delete:
        // The delete slot returns no body, so response stays empty and del() yields an empty
        // string.
        transportCode = RequireSlot(delete_callback)(fullUrl, status, requestHeaders);
        break;
    default:
        throw TModuleErrorCodeError(CoreErrorCodes::kInvalidParam);
    }

    // The server's own body explains a refusal (its 400 messages above all).
    const bool succeeded = check_http_error(type, endpoint, status, std::string(response.begin(), response.end()));
    // No HTTP response, or a transport that failed after a status came in:
    // either way the caller must not take the outcome for a success.
    if (!succeeded || transportCode != 0)
        throw TModuleErrorCodeError(transportCode != 0 ? transportCode : CoreErrorCodes::kError);
}

void Api::send_request(RequestType type, const std::string& endpoint, THTTPHeaders& requestHeaders,
                       const std::string& body, std::string& response, THTTPHeaders& responseHeaders)
{
    // The caller's string is assigned only after the byte version returns; if that throws, the
    // string keeps its old content.
    TByteVector bytes;
    send_request(type, endpoint, requestHeaders, body, bytes, responseHeaders);
    response.assign(bytes.begin(), bytes.end());
}

// Returns true for success and false for status 0, and throws for the rest. It runs before the
// transport code is looked at, so a 404 with a failed transport surfaces as ResponseError, not as
// the transport's code.
bool Api::check_http_error(RequestType type, const std::string& endpoint, TUInt32 status, const std::string& body)
{
    if (status == 401)
        throw AuthenticationError();
    if (status == 400)
    {
        // A plain text search picks the exception type; ValidationError does the real parsing and
        // copes with a body where the words appear elsewhere.
        if (body.find("validation_errors") != std::string::npos)
            throw ValidationError(body);
        throw BadRequestError(body);
    }
    if (IsSuccessStatus(type, status))
        return true;
    if (status == 0)
        return false;
    throw ResponseError("Server at \"" + instance().url_ + endpoint + "\" responded with code " +
                            std::to_string(status),
                        static_cast<int>(status), body);
}

} // namespace restful_mapper
