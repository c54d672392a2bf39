#pragma once
// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks), as the backend speaks it.

#include <optional>
#include <string>
#include <string_view>

namespace ThirdInnerSdk {

std::string Base64Encode(std::string_view bytes);
// Strict: only the standard alphabet, length a multiple of 4, padding only at the end.
// Surrounding ASCII white space is ignored (a reply may end with a line feed). nullopt otherwise.
std::optional<std::string> Base64Decode(std::string_view text);

}  // namespace ThirdInnerSdk
