#pragma once

// One font file's download from the font server, as the attempt of an
// exponential back-off: each attempt builds the login headers, fetches
// fonts/{identifier}/file through the REST client into its record and fills
// the HTTP status for the back-off to judge. A failed attempt logs one line
// under "FontServerProxy" and returns the client's code (0 when only the
// status failed). An attempt never throws. Made, run and dropped by the one
// thread that downloads; the client is not owned.

#include <string>

#include "GExponentialBackoff.h"
#include "GFontMetadata.h"

class GRestFontServerProxy;

class GDownloadCallback : public GExponentialBackoff::Callback
{
public:
    GDownloadCallback(GRestFontServerProxy& server, const std::string& fontIdentifier);
    ~GDownloadCallback() override;

    TUInt32 PerformAttempt(TUInt32 attempt, TUInt32 attemptCount, TUInt32& status) override;

    // The record with the downloaded bytes in rawFileData.
    const GFontMetadata& GetResult() const { return mFontMetadata; }

private:
    GRestFontServerProxy* mServer;
    GFontMetadata mFontMetadata;
};
