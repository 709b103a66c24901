// RoundFigures: the least and the median of a figure over a benchmark's rounds.
#pragma once

#include <algorithm>
#include <vector>

struct RoundFigures
{
    double min = 0;
    double median = 0;
};

inline RoundFigures FiguresOf(std::vector<double> values)
{
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    return {values.front(), values[values.size() / 2]};
}
