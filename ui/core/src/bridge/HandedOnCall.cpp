/*
 * Ties a call and its fallback to one shared record, whose destructor checks a flag to decide
 * whether the fallback is due.
 */
#include "HandedOnCall.h"

#include <atomic>
#include <memory>

namespace
{
// Shared by the copies a queue makes of the call.
struct SHandedOn
{
    std::function<void()> call;
    std::function<void()> ifDropped;
    std::atomic<bool> ran{false};

    ~SHandedOn()
    {
        if (!ran.load() && ifDropped)
            ifDropped();
    }
};
}  // namespace

std::function<void()> HandedOnCall(std::function<void()> call, std::function<void()> ifDropped)
{
    auto handedOn = std::make_shared<SHandedOn>();
    handedOn->call = std::move(call);
    handedOn->ifDropped = std::move(ifDropped);
    return [handedOn]
    {
        // Set before the call runs, so one that throws still counts as run.
        handedOn->ran.store(true);
        handedOn->call();
    };
}
