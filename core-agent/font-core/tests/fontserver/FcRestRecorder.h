/*
 * The constructor fills the static callback slots of restful_mapper::Api, so a mapper object's
 * call lands in Answer, which logs the request and hands back the preset reply. The slots are
 * shared by the whole process, so one recorder at a time can be in place, and it must outlive the
 * calls made through it.
 */
#pragma once

// Test helper: installs a transport into the REST call layer that records
// each request (method, URL below the base, body) and answers every one
// with the same status and body; the test sets them before the call.
// Restores the empty slots when it goes.

#include <string>
#include <vector>

#include "GStringUtils.h"
#include "RestfulMapperApi.h"

class FcRestRecorder
{
public:
    struct SRequest
    {
        std::string method;
        std::string url;
        std::string body;
    };

    static constexpr const char* kBase = "https://fonts.test/v1/";

    FcRestRecorder()
    {
        using restful_mapper::Api;
        Api::set_url(kBase);
        Api::url_escape_callback = &GStringUtils::EscapeURLComponent;
        Api::get_callback = [this](const std::string& url, TByteVector& response, TUInt32& status, THTTPHeaders&,
                                   const THTTPHeaders&) { return Answer("GET", url, TByteVector(), response, status); };
        Api::post_callback = Body("POST");
        Api::put_callback = Body("PUT");
        Api::patch_callback = Body("PATCH");
        // The delete slot has no response parameter, so the preset answer goes into a throwaway
        // buffer.
        Api::delete_callback = [this](const std::string& url, TUInt32& status, const THTTPHeaders&) {
            TByteVector ignored;
            return Answer("DELETE", url, TByteVector(), ignored, status);
        };
    }
    // The lambdas hold a bare this; a slot left filled would call into a dead object.
    ~FcRestRecorder()
    {
        using restful_mapper::Api;
        Api::get_callback = nullptr;
        Api::post_callback = nullptr;
        Api::put_callback = nullptr;
        Api::patch_callback = nullptr;
        Api::delete_callback = nullptr;
        Api::url_escape_callback = nullptr;
        Api::set_url("");
    }
    FcRestRecorder(const FcRestRecorder&) = delete;
    FcRestRecorder& operator=(const FcRestRecorder&) = delete;

    std::vector<SRequest> requests;
    std::string answer = "{}";
    TUInt32 status = 200;
    THTTPHeaders headers{{"com-corvanta-sessionid", "test"}};
    THTTPHeaders responseHeaders;

private:
    restful_mapper::Api::TBodyCallback Body(const char* method)
    {
        return [this, method](const std::string& url, const TByteVector& body, TByteVector& response,
                              TUInt32& statusOut, const THTTPHeaders&) {
            return Answer(method, url, body, response, statusOut);
        };
    }
    TUInt32 Answer(const char* method, const std::string& url, const TByteVector& body, TByteVector& response,
                   TUInt32& statusOut)
    {
        const std::string base = kBase;
        const std::string below = url.compare(0, base.size(), base) == 0 ? url.substr(base.size()) : "?" + url;
        requests.push_back({method, below, std::string(body.begin(), body.end())});
        response.assign(answer.begin(), answer.end());
        statusOut = status;
        // Zero reports a working transport; an HTTP failure is played through status instead.
        return 0;
    }
};
