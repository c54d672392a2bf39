#pragma once
// Request and reply texts as they may appear in logs and analytics: the access token, and the payment account,
// telephone number and holder's name of a withdrawal, replaced by "***" wherever they occur in the JSON.

#include "backend/protocol/Operation.h"

#include <string>
#include <string_view>

namespace ThirdInnerSdk {

inline constexpr const char* kMaskedText = "***";

// `json` with the secrets of `op` masked (empty texts stay empty). Text that is not JSON gives "***" whole;
// text without anything to mask comes back unchanged.
std::string MaskSecrets(OPERATION op, std::string_view json);

}  // namespace ThirdInnerSdk
