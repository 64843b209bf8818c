#pragma once

// The figures of the client's "timepairs" answer: each pair's open with the
// extension and without it, taken under the same load, and their ratio.

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

struct SLOOpenPairs
{
    std::vector<double> ratios;  // with / without
    std::vector<double> with;
    std::vector<double> without;
};

// The pairs of the first answer; false unless it holds count pairs.
inline bool LOReadOpenPairs(const std::vector<std::string>& answers, size_t count, SLOOpenPairs& pairs)
{
    pairs = SLOOpenPairs();
    if (answers.empty() || answers.front().rfind("pairs ", 0) != 0)
        return false;
    std::istringstream words(answers.front().substr(6));
    std::string pair;
    while (words >> pair)
    {
        double withSeconds = 0;
        double withoutSeconds = 0;
        if (std::sscanf(pair.c_str(), "%lf,%lf", &withSeconds, &withoutSeconds) != 2 || withoutSeconds <= 0)
            continue;
        pairs.ratios.push_back(withSeconds / withoutSeconds);
        pairs.with.push_back(withSeconds);
        pairs.without.push_back(withoutSeconds);
    }
    return pairs.ratios.size() == count;
}
