#pragma once
// The render and sorting layers the engine tests use. The engine names only "Default": a program names the rest
// at start-up, and so do these tests (every test that needs them calls NameTestLayers; twice is harmless).

#include "engine/core/Layers.h"
#include "engine/ui/SortingLayers.h"

namespace testlayers {

inline constexpr int kPanel = 5;
inline constexpr int kHidden = 8;  // the tests' cameras leave it out
inline constexpr int kFront = 9;

inline void NameTestLayers() {
    engine::Layers::SetName(kPanel, "Panel");
    engine::Layers::SetName(kHidden, "Hidden");
    engine::Layers::SetName(kFront, "Front");
    engine::SortingLayers::Add("Front");
}

}  // namespace testlayers
