#include "GFontServerProxy.h"

#include "GSingleton.h"

GFontServerProxy& GFontServerProxy::GetSharedInstance()
{
    return GSingleton<GFontServerProxy>::GetSharedInstance();
}

GFontServerProxy::GFontServerProxy() : mIsOnline(false)
{
}
