#pragma once

// Which redirects a request follows: private to the HTTP layer (and its
// tests).
#include <string>

namespace GHTTPRedirects
{
// The scheme, host and port of an http or https URL, scheme and host lower
// case, the port always given.
struct SEndpoint
{
    std::string scheme, host, port;
    bool operator==(const SEndpoint& o) const { return scheme == o.scheme && host == o.host && port == o.port; }
};

// Parses an http or https URL; false for anything else.
bool ParseHttpUrl(const std::string& url, SEndpoint& out);

// A redirect from the request's first URL to target is followed when it
// stays at the same scheme, host and port; elsewhere only when the request
// carries neither headers (session tokens travel there) nor a body, and
// never from https to http.
bool MayFollow(const SEndpoint& origin, const SEndpoint& target, bool bHasHeaders, bool bHasBody);
} // namespace GHTTPRedirects
