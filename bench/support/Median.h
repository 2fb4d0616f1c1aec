#pragma once

#include <algorithm>
#include <vector>

// The median of a benchmark's figures (the mean of the middle two for an even count).
inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}
