#pragma once

// GFontServerProxy: the agent's client of the font server. Of it the agent
// shell needs only the online state, a flag the connection keeps up to
// date; it is false until a connection to a server has been made. Any
// thread may read or set it.

#include <atomic>

class GFontServerProxy
{
public:
    static GFontServerProxy& GetSharedInstance();

    GFontServerProxy();

    bool IsOnline() const { return mIsOnline.load(); }
    void SetIsOnline(bool isOnline) { mIsOnline.store(isOnline); }

private:
    std::atomic<bool> mIsOnline;
};
