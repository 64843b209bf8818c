#pragma once

// The families a document uses that soffice has no face of, gathered as
// they are reported and handed over together once the reports have stopped
// for a quiet time: a document that lacks many families gets one look-up
// pass after its last report, not one per family. Times are monotonic
// milliseconds given by the caller, so the rule does not depend on the
// clock it runs under.
//
// Threads: one at a time (the adapter lock); the batch takes no lock.

#include <cstdint>
#include <string>
#include <vector>

class MissingFamilyBatch
{
public:
    // How long the reports must have stopped before the pass.
    static constexpr uint64_t kQuietMilliseconds = 2000;

    // Adds family, reported at now.
    void Add(const std::string& family, uint64_t now);
    // The families reported since the last pass, in their order, when the
    // last of them came kQuietMilliseconds or more before now; the batch is
    // then empty. Otherwise (or with nothing reported) nothing, and the
    // batch is kept.
    std::vector<std::string> TakeIfQuiet(uint64_t now);
    bool IsEmpty() const { return mFamilies.empty(); }

private:
    std::vector<std::string> mFamilies;
    uint64_t mLastReport = 0;
};
