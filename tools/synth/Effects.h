#pragma once
// The game's sound effects, one recipe per clip name (the names the audio manager loads under "audio/").

#include "Synth.h"

#include <string_view>
#include <vector>

namespace synth {

// Clip names in the order of the audio ids (bgm, id 3, is the music and comes from the score instead).
const std::vector<std::string_view>& EffectNames();

// Renders the effect `name`; throws std::runtime_error for a name that has no recipe.
Track MakeEffect(std::string_view name);

}  // namespace synth
