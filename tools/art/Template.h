#pragma once
// Fills the placeholders of an SVG template: {{name}}, or {{name|filter:arg|...}} to derive a value.
//
// Filters, applied left to right:
//   lighten:t   colour blended toward white by t (0..1)      darken:t   toward black by t
//   mix:#RGB:t  colour blended toward #RGB by t               alpha:a    colour with opacity a
//   add:x       number plus x                                 mul:x      number times x
// A filter argument written $name takes the value of that name: {{base|lighten:$lift}}.

#include <map>
#include <string>
#include <string_view>

namespace art {

using Vars = std::map<std::string, std::string, std::less<>>;

// Returns `text` with every placeholder filled. Throws std::runtime_error naming `source` and the line of an
// unknown name, an unknown filter, a bad argument or an unclosed placeholder: a typo must fail the build.
std::string Expand(std::string_view text, const Vars& vars, std::string_view source);

}  // namespace art
