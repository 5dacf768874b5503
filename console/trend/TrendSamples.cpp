/*
 * Keeps a fixed window of optional readings that Add shifts one place, and splits it into runs of
 * consecutive present readings.
 */
#include "trend/TrendSamples.h"

#include <algorithm>

void TTrendSamples::Add(int64_t value) {
    std::rotate(samples_.begin(), samples_.begin() + 1, samples_.end());
    samples_.back() = value;
}

std::vector<TTrendRun> TTrendSamples::Runs() const {
    std::vector<TTrendRun> runs;
    bool inRun = false;
    for (int i = 0; i < kCount; ++i) {
        const auto& sample = samples_[size_t(i)];
        // An empty position ends the run; readings at 3, 4 and 7 give runs starting at 3 and 7.
        if (!sample) {
            inRun = false;
            continue;
        }
        if (!inRun)
            runs.push_back({i, {}});
        runs.back().Values.push_back(*sample);
        inRun = true;
    }
    return runs;
}
