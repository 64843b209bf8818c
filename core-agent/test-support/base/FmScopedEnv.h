#pragma once

// One environment variable as a test sets it, put back as it was (or unset
// again) at the end of the scope.
#include <cstdlib>
#include <string>

class FmScopedEnv
{
public:
    explicit FmScopedEnv(const char* name) : mName(name)
    {
        const char* value = std::getenv(name);
        mHad = value != nullptr;
        mPrevious = mHad ? value : "";
    }
    FmScopedEnv(const char* name, const std::string& value) : FmScopedEnv(name) { Set(value); }
    ~FmScopedEnv()
    {
        if (mHad)
            ::setenv(mName.c_str(), mPrevious.c_str(), 1);
        else
            ::unsetenv(mName.c_str());
    }
    FmScopedEnv(const FmScopedEnv&) = delete;
    FmScopedEnv& operator=(const FmScopedEnv&) = delete;

    void Set(const std::string& value) { ::setenv(mName.c_str(), value.c_str(), 1); }

private:
    std::string mName;
    std::string mPrevious;
    bool mHad = false;
};
