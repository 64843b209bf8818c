#pragma once

// The selection rules behind GSystem's address questions, kept apart from
// the OS walks so that they can be checked with made-up interface lists.

#include <string>
#include <vector>

struct SNetworkInterface
{
    std::string name;        // e.g. "eth0"
    bool primary = false;    // carries the default route
    std::string macAddress;  // twelve upper-case hex digits, "" when none
};

// The first non-loopback IPv4 text wins; else the last loopback one seen;
// IPv6 texts (with ":") are skipped. strAddress is left alone when nothing
// qualifies.
void GSystemChooseLocalIPAddress(const std::vector<std::string>& vAddresses,
                                 std::string& strAddress);

// The primary interface's address wins; without one, the first interface in
// list order that has an address. "" when none has.
std::string GSystemChoosePrimaryMACAddress(const std::vector<SNetworkInterface>& vInterfaces);
