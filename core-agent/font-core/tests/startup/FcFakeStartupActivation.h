#pragma once

// A stand-in for the activation engine that records what start-up services
// ask of it and answers with the fonts the test names.

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "GStartupActivation.h"

class FcFakeStartupActivation : public GStartupActivation
{
public:
    TUInt32 AutoActivateByPostScriptName(const std::string& name, std::vector<TUInt32>& fontIDs) override
    {
        return Answer("ps:" + name, fontIDs);
    }
    TUInt32 AutoActivateByFamilyName(const std::string& name, std::vector<TUInt32>& fontIDs) override
    {
        return Answer("family:" + name, fontIDs);
    }
    TUInt32 ActivateAppSetsByAppIdentifer(const std::string& appIdentifier) override
    {
        std::vector<TUInt32> none;
        return Answer("app:" + appIdentifier, none);
    }

    // The fonts a call finds, and the code it fails with (0: none).
    void Finds(const std::string& call, const std::vector<TUInt32>& fontIDs)
    {
        std::lock_guard<std::mutex> guard(mLock);
        mFinds[call] = fontIDs;
    }
    void Fails(const std::string& call, TUInt32 code)
    {
        std::lock_guard<std::mutex> guard(mLock);
        mFails[call] = code;
    }
    std::vector<std::string> Calls()
    {
        std::lock_guard<std::mutex> guard(mLock);
        return mCalls;
    }
    void ClearCalls()
    {
        std::lock_guard<std::mutex> guard(mLock);
        mCalls.clear();
    }

private:
    TUInt32 Answer(const std::string& call, std::vector<TUInt32>& fontIDs)
    {
        std::lock_guard<std::mutex> guard(mLock);
        mCalls.push_back(call);
        if (mFails.count(call) != 0)
            return mFails[call];
        fontIDs = mFinds[call];
        return 0;
    }

    std::mutex mLock;
    std::vector<std::string> mCalls;
    std::map<std::string, std::vector<TUInt32>> mFinds;
    std::map<std::string, TUInt32> mFails;
};
