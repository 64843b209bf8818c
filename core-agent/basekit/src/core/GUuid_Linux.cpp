#include "GUuid.h"

#include <uuid/uuid.h>

// Random (version 4) identifiers from libuuid, which reads the kernel's
// random source; never the C library's rand().
std::string GUuid::OSGenerateUuid()
{
    uuid_t uuid;
    uuid_generate_random(uuid);
    char buffer[40] = {0};
    uuid_unparse_upper(uuid, buffer);
    return std::string(buffer);
}
