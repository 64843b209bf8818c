/*
 * Looks a host name up in a table generated from CPFHostApps.def, where the two macros turn the
 * entries into name and family pairs; a host listed with a null family is passed over and so ends
 * as "Other".
 */
#include "CPFProductFamily.h"

#include <cstring>

namespace CPF
{
const char* const kFamilyOther = "Other";

namespace
{
struct SHost
{
    const char* name;
    const char* family;  // null: known, but of no family
};

const SHost kHosts[] = {
#define CPF_HOST(suffix, value, family) {value, family},
#define CPF_HOST_UNMAPPED(suffix, value) {value, nullptr},
#include "CPFHostApps.def"
#undef CPF_HOST
#undef CPF_HOST_UNMAPPED
};
}  // namespace

std::string MapHostAppToProductFamily(const std::string& hostApp)
{
    for (const SHost& host : kHosts)
        if (host.family != nullptr && hostApp == host.name)
            return host.family;
    return kFamilyOther;
}
}  // namespace CPF
