#include "LibraryProxies.h"

void SetProxy::addChildSet(const std::shared_ptr<SetProxy>& child)
{
    std::lock_guard<std::mutex> guard(mItemLock);
    mChildren.push_back(child);
}

std::vector<std::shared_ptr<SetProxy>> SetProxy::childSets() const
{
    std::lock_guard<std::mutex> guard(mItemLock);
    return mChildren;
}

void SetProxy::SumCounts(TUInt64& fonts, TUInt64& permanent, TUInt64& temporary) const
{
    fonts += fontCount();
    permanent += permActive();
    temporary += tempActive();
    for (const auto& child : childSets())
        child->SumCounts(fonts, permanent, temporary);
}

void SetProxy::calculateSetActivationState()
{
    TUInt64 fonts = 0;
    TUInt64 permanent = 0;
    TUInt64 temporary = 0;
    SumCounts(fonts, permanent, temporary);
    TUInt32 state = 4;
    if (permanent == fonts)
        state = 2;
    else if (temporary == fonts)
        state = 3;
    else if (permanent + temporary == 0)
        state = 0;
    setActivationState(state);
}
