/*
 * Restarts the quiet time at each report and empties the batch when it is taken.
 */
#include "MissingFamilyBatch.h"

#include <utility>

void MissingFamilyBatch::Add(const std::string& family, uint64_t now)
{
    mFamilies.push_back(family);
    mLastReport = now;
}

std::vector<std::string> MissingFamilyBatch::TakeIfQuiet(uint64_t now)
{
    // Tested before subtracting, since an earlier now would wrap around.
    if (mFamilies.empty() || now < mLastReport || now - mLastReport < kQuietMilliseconds)
        return {};
    mLastReport = 0;
    return std::exchange(mFamilies, {});
}
