#pragma once

// One font file's upload to the URL the server gave for it
// ("font_upload_url"), as the attempt of an exponential back-off: each
// attempt PUTs the bytes with no header of the user's login (the URL itself
// grants the upload) and fills the HTTP status for the back-off to judge.
// A failed attempt logs one line under "FontServerProxy" with the server's
// answer and returns the transport's code (0 when only the status failed).
// An attempt never throws. Made, run and dropped by the one thread that
// uploads.

#include <string>

#include "GExponentialBackoff.h"
#include "GHTTP.h"
#include "GTypes.h"

class GUploadCallback : public GExponentialBackoff::Callback
{
public:
    GUploadCallback(const std::string& url, const TByteVector& data);
    ~GUploadCallback() override;

    TUInt32 PerformAttempt(TUInt32 attempt, TUInt32 attemptCount, TUInt32& status) override;

    // Absolute; handed to the HTTP client unchanged.
    std::string mURL;
    TByteVector mData;
};
