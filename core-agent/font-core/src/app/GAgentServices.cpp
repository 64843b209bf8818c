/*
 * Holds the process's one services object in a function-local static; installing another destroys
 * the previous one, so pointers from GetInstalled then dangle.
 */
#include "GAgentServices.h"

namespace
{
std::unique_ptr<GAgentServices>& Installed()
{
    static std::unique_ptr<GAgentServices> services;
    return services;
}
}  // namespace

GAgentServices* GAgentServices::GetInstalled()
{
    return Installed().get();
}

void GAgentServices::Install(std::unique_ptr<GAgentServices> services)
{
    Installed() = std::move(services);
}
