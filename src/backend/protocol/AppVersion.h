#pragma once
// The application version number sent in every request: the version text with every "." removed,
// read as a decimal integer (1.0.3 gives 103).

#include <cstdint>
#include <optional>
#include <string_view>

namespace ThirdInnerSdk {

// nullopt for a text that is empty once the dots are gone, holds anything but digits, or overflows.
std::optional<int32_t> ApplicationVersionNumber(std::string_view versionText);
// This build's version text ("1.0.0"), from the project version.
std::string_view ApplicationVersionText();
// ApplicationVersionNumber(ApplicationVersionText()).
int32_t ApplicationVersion();

}  // namespace ThirdInnerSdk
