/*
 * Turns JSON into float components and hex text into colours for the TemplateValue
 * specialisations. Both functions write to `out` only once the whole input is accepted, so a false
 * answer leaves the old value intact.
 */
#include "engine/template/TemplateValue.h"

#include <cctype>

namespace engine::detail {

// `count` may be at most 4, the size of `values`. Starting from the old components is what lets
// partial input keep the rest.
bool ReadFloats(const nlohmann::json& in, float* out, int count, const char* const* names) {
    float values[4];
    for (int i = 0; i < count; ++i) values[i] = out[i];
    if (in.is_number()) {
        const float value = in.get<float>();
        // Checked after narrowing, since a finite double such as 1e300 becomes infinite as a
        // float.
        if (!std::isfinite(value)) return false;
        for (int i = 0; i < count; ++i) values[i] = value;
    } else if (in.is_array()) {
        // Fewer entries than components leave the rest as they were ([x, y] for a scale keeps z).
        if (in.empty() || in.size() > static_cast<std::size_t>(count)) return false;
        for (std::size_t i = 0; i < in.size(); ++i) {
            if (!in[i].is_number()) return false;
            values[i] = in[i].get<float>();
            if (!std::isfinite(values[i])) return false;
        }
    } else if (in.is_object()) {
        std::size_t used = 0;
        for (int i = 0; i < count; ++i) {
            auto it = in.find(names[i]);
            if (it == in.end()) continue;
            if (!it->is_number()) return false;
            values[i] = it->get<float>();
            if (!std::isfinite(values[i])) return false;
            ++used;
        }
        // {"x": 1, "q": 2} uses 1 of 2 members and fails; {} matches 0 with 0 and succeeds,
        // changing nothing.
        if (used != in.size()) return false;  // a member that is not a component name
    } else {
        return false;
    }
    for (int i = 0; i < count; ++i) out[i] = values[i];
    return true;
}

bool ParseHexColor(std::string_view text, Color& out) {
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != 6 && text.size() != 8) return false;
    // With six digits the last byte is never written, so alpha stays 255.
    std::uint8_t bytes[4] = {255, 255, 255, 255};
    for (std::size_t i = 0; i < text.size(); i += 2) {
        int value = 0;
        for (std::size_t j = i; j < i + 2; ++j) {
            const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[j])));
            int digit;
            if (c >= '0' && c <= '9') digit = c - '0';
            else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
            else return false;
            // "8f" becomes 8 * 16 + 15 = 143.
            value = value * 16 + digit;
        }
        bytes[i / 2] = static_cast<std::uint8_t>(value);
    }
    out = Color::FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
    return true;
}

}  // namespace engine::detail
