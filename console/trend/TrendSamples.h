// The trend window's last 100 readings, oldest first, and the runs of
// consecutive readings the chart draws. A chart line has no null point, so
// every run becomes a line of its own on shared axes; a position never read
// is a gap between runs.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

struct TTrendRun {
    int First = 0;  // position of the run's first reading, 0 = oldest
    std::vector<int64_t> Values;
};

class TTrendSamples {
public:
    static constexpr int kCount = 100;

    // Moves every reading one place towards the oldest and stores value as
    // the newest; the oldest falls out.
    void Add(int64_t value);

    const std::optional<int64_t>& At(int position) const { return samples_.at(size_t(position)); }
    std::vector<TTrendRun> Runs() const;

private:
    std::array<std::optional<int64_t>, kCount> samples_{};
};
