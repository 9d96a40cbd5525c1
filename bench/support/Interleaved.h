#pragma once

// Side-by-side figures: each run of the program is paired with a run of the minimal client made just before
// or after it (the order alternates), so a busy machine slows both alike. The figure is the median of the
// pairs' ratios.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace bench {

// How many pairs to run: "--pairs=N" on the command line (at least 1), else `fallback`.
inline int pairsArgument(int argc, char** argv, int fallback)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--pairs=", 8) == 0)
            return std::max(1, std::atoi(argv[i] + 8));
    return fallback;
}

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct Pairs {
    std::vector<double> ours;
    std::vector<double> reference;

    void add(double oursValue, double referenceValue)
    {
        ours.push_back(oursValue);
        reference.push_back(referenceValue);
    }

    double ratio() const
    {
        std::vector<double> ratios;
        for (size_t i = 0; i < ours.size(); ++i)
            if (reference[i] > 0)
                ratios.push_back(ours[i] / reference[i]);
        return median(ratios);
    }

    // "<what>: Orvane / minimal client = 1.12 (medians 12.30 / 11.00 <unit>, 15 pairs)"
    void print(const char* what, const char* unit, const char* referenceName = "minimal client") const
    {
        std::printf("%s: Orvane / %s = %.2f (medians %.2f / %.2f %s, %zu pairs)\n", what, referenceName, ratio(),
                    median(ours), median(reference), unit, ours.size());
        std::fflush(stdout);
    }
};

} // namespace bench
