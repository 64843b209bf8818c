#pragma once

// The fake font server's resources: what it holds and how one request
// changes it. Private to the fake; the transport (GFakeFontServer.cpp)
// calls HandleResourceRequest under the state's lock.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "GFakeFontServer.h"
#include "GFakeSessionEnvelope.h"

// A JSON object kept as its members' JSON texts, so that whatever a client
// sent (strings, numbers, nulls, lists) is answered back as it came.
struct SFakeJSONObject
{
    std::vector<std::pair<std::string, std::string>> members;

    void Set(const std::string& key, const std::string& valueText);
    bool Has(const std::string& key) const;
    // The member's JSON text; empty when absent.
    std::string Get(const std::string& key) const;
    // The member as a string; empty when absent or not a string.
    std::string GetString(const std::string& key) const;
    std::string ToText() const;
};

struct SFakeSet
{
    std::string uuid;
    std::string name;
    std::string appIdentifier;
    std::string tokenText; // the "token" as sent; empty without one
    std::vector<SFakeSet> children;
    std::map<std::string, SFakeJSONObject> fonts; // by font identifier
};

struct SFakeLibrary
{
    std::string uuid;
    std::string name;
    std::string created;
    bool isCohortia = false;
    bool isAdmin = true;
    bool readOnly = false;
    bool canExportFonts = true;
    std::vector<SFakeSet> sets;
    std::map<std::string, SFakeJSONObject> fonts;
};

struct SFakeFont
{
    SFakeJSONObject metadata;
    bool hasMetadata = false;
    std::string file;
    bool hasFile = false;
};

struct SFakeAttribute
{
    std::string uuid;
    std::string name;
    std::string dateUpdated;
    bool isLocked = false;
};

struct SFakeServerState
{
    std::string baseURL;

    std::map<std::string, std::string> accounts; // user name to password
    std::map<std::string, std::string> sessions; // session id to user name
    bool requireSession = false;
    std::string sessionResponseBody; // empty: the default body
    // With a signer, logins and refreshes answer session envelopes.
    std::shared_ptr<GFakeSessionSigner> sessionSigner;
    std::map<std::string, std::string> accountUUIDs; // user name to user UUID
    SFakeSessionTimes sessionTimes;

    std::map<std::string, SFakeLibrary> libraries; // by UUID
    std::map<std::string, SFakeFont> fonts;        // by font identifier
    std::set<std::string> invalidFonts;
    std::map<std::string, std::string> uploadTokens; // token to font identifier
    std::map<std::string, SFakeJSONObject> smartSearches; // by UUID
    std::map<std::string, SFakeJSONObject> favorites;     // by font identifier
    std::map<std::string, std::vector<SFakeAttribute>> attributes; // by category
    // By category: (metadata UUID, font identifier) to "date_updated" text.
    std::map<std::string, std::map<std::pair<std::string, std::string>, std::string>> relations;
    std::vector<std::string> metricsReports;
    std::map<std::string, std::string> staticFiles; // relative path to bytes
};

struct SFakeServerReply
{
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
};

// One request against the state; without checkSession the session check is
// left out. A GET never changes the state. The caller holds the state's lock.
SFakeServerReply HandleResourceRequest(SFakeServerState& state, const SFakeServerRequest& request,
                                       bool checkSession = true);

// The body a GET of the relative path gets now; false when it names nothing.
bool GetResourceBody(const SFakeServerState& state, const std::string& path, std::string& body);

// The envelope a login or refresh of the session is answered with.
std::string FakeSessionEnvelope(const SFakeServerState& state, const SFakeServerRequest& request,
                                const std::string& sessionID);

// Helpers shared with the transport.
std::string FakeJSONString(const std::string& text);
std::string FakeNewUUID();
