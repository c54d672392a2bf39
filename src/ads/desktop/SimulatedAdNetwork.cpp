/*
 * Turns a seeded random generator and settings into one answer per load. The constructor brings
 * the settings into range once, and NextLoad relies on that.
 */
#include "ads/desktop/SimulatedAdNetwork.h"

#include <algorithm>

SimulatedAdNetwork::SimulatedAdNetwork(SimulatedAdNetworkSettings settings, std::uint64_t seed)
    : settings_(std::move(settings)), random_(seed) {
    settings_.fillRate = std::clamp(settings_.fillRate, 0.0, 1.0);
    settings_.latencyMinSeconds = std::max(0.0, settings_.latencyMinSeconds);
    settings_.latencyMaxSeconds = std::max(settings_.latencyMinSeconds, settings_.latencyMaxSeconds);
    // NextLoad takes a remainder by the list's size, which must not be zero.
    if (settings_.failures.empty()) settings_.failures.push_back("no fill");
}

SimulatedAdNetwork::Answer SimulatedAdNetwork::NextLoad() {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    Answer answer;
    const double roll = unit(random_);
    // The roll lies in [0, 1), so rate 0 fills nothing and 1 everything.
    answer.filled = roll < settings_.fillRate;
    answer.latencySeconds =
        settings_.latencyMinSeconds + unit(random_) * (settings_.latencyMaxSeconds - settings_.latencyMinSeconds);
    if (!answer.filled)
        answer.failure = settings_.failures[static_cast<std::size_t>(unit(random_) * settings_.failures.size()) %
                                            settings_.failures.size()];
    return answer;
}
