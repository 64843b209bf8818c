#include "GFontServerProxy.h"

#include <mutex>

#include "GLocalOnlyFontServerProxy.h"
#include "GSqliteDatabaseConnMgr.h"

namespace
{
std::mutex& InstanceLock()
{
    static std::mutex lock;
    return lock;
}

// The installed implementation; created on first use.
boost::shared_ptr<GFontServerProxy>& Installed()
{
    static boost::shared_ptr<GFontServerProxy> installed;
    return installed;
}
}  // namespace

GFontServerProxy& GFontServerProxy::GetSharedInstance()
{
    std::lock_guard<std::mutex> guard(InstanceLock());
    boost::shared_ptr<GFontServerProxy>& installed = Installed();
    if (!installed)
        installed.reset(new GLocalOnlyFontServerProxy());
    return *installed;
}

void GFontServerProxy::SetSharedInstance(const boost::shared_ptr<GFontServerProxy>& proxy)
{
    std::lock_guard<std::mutex> guard(InstanceLock());
    Installed() = proxy;
}

GFontServerProxy::GFontServerProxy(bool isOnline) : mIsOnline(isOnline)
{
}

bool GFontServerProxy::ExchangeOnline(bool isOnline)
{
    bool expected = !isOnline;
    return mIsOnline.compare_exchange_strong(expected, isOnline);
}

TUInt32 GFontServerProxy::GetDatabase(TDatabasePtr& db)
{
    return GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db, true, false);
}

GFontServerProxy::~GFontServerProxy() = default;
