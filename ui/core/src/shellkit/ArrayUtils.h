#pragma once

// Duplicate removal of the GUI's lists: sort with a three-way comparison
// (<0, 0, >0), then drop every element that compares equal to the one kept
// before it, so of each run of equal elements the first in sorted order
// stays. The sort is stable: equal elements keep their order of input.

#include <algorithm>
#include <string>
#include <vector>

template <typename T, typename FCompare>
bool removeDuplicateValuesUsingComparator(std::vector<T>& values, FCompare compare)
{
    if (values.size() < 2)
        return true;
    std::stable_sort(values.begin(), values.end(), [&](const T& a, const T& b) { return compare(a, b) < 0; });
    std::vector<T> kept;
    kept.reserve(values.size());
    kept.push_back(values.front());
    for (size_t probe = 1; probe < values.size(); ++probe)
        if (compare(kept.back(), values[probe]) != 0)
            kept.push_back(values[probe]);
    values.swap(kept);
    return true;
}

template <typename T>
bool removeDuplicateValues(std::vector<T>& values)
{
    return removeDuplicateValuesUsingComparator(values,
                                                [](const T& a, const T& b) { return a < b ? -1 : (b < a ? 1 : 0); });
}

// Compares texts ignoring the case of ASCII letters.
int caseInsensitiveCompare(const std::string& a, const std::string& b);

inline bool removeDuplicateValuesCaseInsensitive(std::vector<std::string>& values)
{
    return removeDuplicateValuesUsingComparator(values, caseInsensitiveCompare);
}
