// RoundFigures: the least and the median of a figure over a benchmark's rounds, and the order
// of a round's runs.
#pragma once

#include <algorithm>
#include <vector>

struct RoundFigures
{
    double min = 0;
    double median = 0;
};

// A round's two runs, the baseline first in one round and last in the next.
template <typename Baseline, typename System>
void RunAlternated(int round, Baseline baseline, System system)
{
    if (round % 2 == 0) {
        baseline();
        system();
    } else {
        system();
        baseline();
    }
}

inline RoundFigures FiguresOf(std::vector<double> values)
{
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    return {values.front(), values[values.size() / 2]};
}
