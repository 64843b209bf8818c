#pragma once

// The REST call layer: a caller names an endpoint (a path relative to one
// base URL), a verb, its request header fields and, for the body verbs, a
// body text. The layer joins the URL, adds the JSON content fields (or, for
// GET, the stored ETag condition), sends the request through the transport
// the program installed, and returns the response body or throws an ApiError
// that tells what went wrong. This is the one place of the system where
// failures travel as exceptions.
//
// Outcome of a request:
//   401                          AuthenticationError
//   400                          ValidationError when the server's body holds
//                                "validation_errors", else BadRequestError
//                                carrying the server's "message"
//   a success status of the verb the body (GET 200; POST and PUT 200, 201;
//                                PUT also 204; DELETE and PATCH 200, 204)
//   a transport failure          TModuleErrorCodeError with the transport's
//                                code; never with 0, and never hidden by a
//                                status that looks like success
//   any other status             ResponseError with the status as its code and
//                                the server's body as its details
// A verb whose transport slot is empty throws TModuleErrorCodeError with
// CoreErrorCodes::kNotInitialized instead of being called.
//
// Threads: the base URL and the slots are set once at start-up and only read
// afterwards; requests may then run on several threads at once, each with its
// own header maps (the request header map a caller passes is written to).
#include <functional>
#include <map>
#include <stdexcept>
#include <string>

#include "GHTTP.h"
#include "GTypes.h"
#include "RestfulMapperJson.h"

namespace restful_mapper
{

enum RequestType
{
    kRequestType_Get = 0,
    kRequestType_Post = 1,
    kRequestType_Put = 2,
    kRequestType_Delete = 3,
    kRequestType_Patch = 4
};

class ApiError : public std::runtime_error
{
public:
    ApiError(const std::string& what, int code) : std::runtime_error(what), code_(code) {}
    virtual int code() const { return code_; }

private:
    int code_;
};

// A failure below HTTP: error() is the transport's code (0x0100101C when
// the host could not be reached); code() is always 1.
class TModuleErrorCodeError : public ApiError
{
public:
    explicit TModuleErrorCodeError(TUInt32 moduleErrorCode)
        : ApiError("TModuleErrorCode", 1), module_error_code_(moduleErrorCode)
    {
    }
    virtual TUInt32 error() const { return module_error_code_; }

private:
    TUInt32 module_error_code_;
};

// A 400 whose body carries "validation_errors": an object of field names
// mapped to texts, arrays or nested objects. what() gives one line per field,
// "First name is required"; errors() the texts by field name. A body that is
// not such JSON gives an empty message; construction never fails.
class ValidationError : public ApiError
{
public:
    explicit ValidationError(const std::string& body);
    const char* what() const noexcept override { return message_.c_str(); }
    const std::map<std::string, std::string>& errors() const { return errors_; }

    // "first_name" -> "First name".
    static std::string format_field(const std::string& name);
    // The texts under one field: array elements each after a blank, nested
    // fields on new lines indented by two blanks per level.
    static std::string parse_errors(const Json::Node& value, TUInt32 level, bool leadingSpace);

private:
    std::map<std::string, std::string> errors_;
    std::string message_;
};

// Any other 400: what() is the body's top-level "message" (empty when the
// body has none or is no JSON).
class BadRequestError : public ApiError
{
public:
    explicit BadRequestError(const std::string& body);
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

class AuthenticationError : public ApiError
{
public:
    AuthenticationError() : ApiError("Unable to authenticate using the specified credentials", 401) {}
};

// A status that is no success of the verb: code() is the status, details()
// the server's response body.
class ResponseError : public ApiError
{
public:
    ResponseError(const std::string& message, int code, const std::string& details)
        : ApiError(message, code), details_(details)
    {
    }
    virtual std::string details() const { return details_; }

private:
    std::string details_;
};

class Api
{
public:
    typedef std::function<TUInt32(const std::string& url, TByteVector& response, TUInt32& status,
                                  THTTPHeaders& responseHeaders, const THTTPHeaders& requestHeaders)>
        TGetCallback;
    typedef std::function<TUInt32(const std::string& url, const TByteVector& body, TByteVector& response,
                                  TUInt32& status, const THTTPHeaders& requestHeaders)>
        TBodyCallback;
    typedef std::function<TUInt32(const std::string& url, TUInt32& status, const THTTPHeaders& requestHeaders)>
        TDeleteCallback;
    // 0 when an ETag is stored for the endpoint.
    typedef std::function<TUInt32(const std::string& endpoint, std::string& etag)> TETagCallback;
    typedef std::function<std::string(const std::string& text)> TEscapeCallback;

    // "application/json": Content-Type and Accept of every request but GET.
    static const std::string content_type_;

    // Empty until the program installs them, before the first request.
    static TGetCallback get_callback;
    static TBodyCallback post_callback;
    static TBodyCallback put_callback;
    static TBodyCallback patch_callback;
    static TDeleteCallback delete_callback;
    static TETagCallback get_etag_callback; // optional: no ETag condition without it
    static TEscapeCallback url_escape_callback;
    static TEscapeCallback json_escape_callback;

    static Api& instance();

    // Stores the base URL with a final "/" (the empty text stays empty) and
    // returns what it stored.
    static std::string set_url(const std::string& url);
    // Base URL followed by the endpoint.
    static std::string url(const std::string& endpoint);

    // Each throws an ApiError as described above the namespace. The request
    // headers receive the fields the layer adds.
    static std::string get(const std::string& endpoint, THTTPHeaders& requestHeaders,
                           THTTPHeaders& responseHeaders);
    static TByteVector get_file(const std::string& endpoint, THTTPHeaders& requestHeaders);
    static std::string post(const std::string& endpoint, THTTPHeaders& requestHeaders, const std::string& body);
    static std::string put(const std::string& endpoint, THTTPHeaders& requestHeaders, const std::string& body);
    static std::string patch(const std::string& endpoint, THTTPHeaders& requestHeaders, const std::string& body);
    static std::string del(const std::string& endpoint, THTTPHeaders& requestHeaders);

    // True when the status is a success of the type; otherwise throws, except
    // for status 0 (no HTTP response), which gives false.
    static bool check_http_error(RequestType type, const std::string& endpoint, TUInt32 status,
                                 const std::string& body);

    // The text through url_escape_callback (TModuleErrorCodeError with
    // kNotInitialized when none is installed).
    static std::string escape_(const std::string& text);
    // The url with "key=escaped value" appended after "?" or "&".
    static std::string query_param_(const std::string& url, const std::string& key, const std::string& value);

    std::string get_(const std::string& endpoint, THTTPHeaders& requestHeaders, THTTPHeaders& responseHeaders);
    TByteVector get_file_(const std::string& endpoint, THTTPHeaders& requestHeaders);
    std::string post_(const std::string& endpoint, THTTPHeaders& requestHeaders, const std::string& body);
    std::string put_(const std::string& endpoint, THTTPHeaders& requestHeaders, const std::string& body);
    std::string patch_(const std::string& endpoint, THTTPHeaders& requestHeaders, const std::string& body);
    std::string del_(const std::string& endpoint, THTTPHeaders& requestHeaders);

    void send_request(RequestType type, const std::string& endpoint, THTTPHeaders& requestHeaders,
                      const std::string& body, TByteVector& response, THTTPHeaders& responseHeaders);
    void send_request(RequestType type, const std::string& endpoint, THTTPHeaders& requestHeaders,
                      const std::string& body, std::string& response, THTTPHeaders& responseHeaders);

private:
    Api() = default;
    Api(const Api&) = delete;
    Api& operator=(const Api&) = delete;

    std::string url_;
};

} // namespace restful_mapper
