#pragma once

// What the code under test writes on the process's standard error (a
// library's diagnostics, a child's complaints): from its construction until
// Stop, descriptor 2 goes into a file of the sandbox; Stop puts it back and
// gives the text.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "FmTestSandbox.h"

class FmStderrCapture
{
public:
    FmStderrCapture() : mPath(FmTestMakeTempFolder("stderr") + "/stderr.txt")
    {
        std::fflush(stderr);
        mSaved = ::dup(STDERR_FILENO);
        const int file = ::open(mPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        mCapturing = mSaved >= 0 && file >= 0 && ::dup2(file, STDERR_FILENO) >= 0;
        if (file >= 0)
            ::close(file);
    }
    ~FmStderrCapture() { (void)Stop(); }
    FmStderrCapture(const FmStderrCapture&) = delete;
    FmStderrCapture& operator=(const FmStderrCapture&) = delete;

    // False when the standard error could not be redirected.
    bool Capturing() const { return mCapturing; }

    // The standard error back where it was, and what was written meanwhile.
    std::string Stop()
    {
        if (mSaved >= 0)
        {
            std::fflush(stderr);
            (void)::dup2(mSaved, STDERR_FILENO);
            ::close(mSaved);
            mSaved = -1;
        }
        std::ifstream in(mPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    const std::string mPath;
    int mSaved = -1;
    bool mCapturing = false;
};
