/*
 * Keeps one process-wide list of layer names whose positions are the draw order, searched by
 * exact, case-sensitive name.
 */
#include "engine/ui/SortingLayers.h"

#include <algorithm>
#include <vector>

namespace engine {
namespace {

// Built on first use, so static initialisers elsewhere can add layers without depending on
// initialisation order.
std::vector<std::string>& Names() {
    static std::vector<std::string> names{"Default"};
    return names;
}

}  // namespace

int SortingLayers::IndexOf(std::string_view name) {
    const auto& names = Names();
    const auto found = std::find(names.begin(), names.end(), name);
    return found == names.end() ? 0 : static_cast<int>(found - names.begin());
}

bool SortingLayers::Exists(std::string_view name) {
    const auto& names = Names();
    return std::find(names.begin(), names.end(), name) != names.end();
}

void SortingLayers::Add(std::string name) {
    if (!Exists(name)) Names().push_back(std::move(name));
}

}  // namespace engine
