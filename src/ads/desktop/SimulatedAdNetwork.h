#pragma once
// The ad network behind the desktop companion layer: whether a load fills, how long it takes (real seconds:
// play is frozen under a full-screen ad) and what a failure says. Deterministic for a seed.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

struct SimulatedAdNetworkSettings {
    double fillRate = 1.0;           // 0 (nothing ever fills) to 1 (every load fills)
    double latencyMinSeconds = 0.2;  // each load answers after a real-time delay in [min, max]
    double latencyMaxSeconds = 0.6;
    double videoSeconds = 5.0;       // a rewarded video pays once it has played this long
    std::vector<std::string> failures{"no fill", "network timeout"};
};

class SimulatedAdNetwork {
public:
    struct Answer {
        bool filled = false;
        double latencySeconds = 0.0;
        std::string failure;  // when not filled
    };

    SimulatedAdNetwork(SimulatedAdNetworkSettings settings, std::uint64_t seed);
    // The outcome of the next load.
    Answer NextLoad();
    const SimulatedAdNetworkSettings& Settings() const { return settings_; }

private:
    SimulatedAdNetworkSettings settings_;
    std::mt19937_64 random_;
};
