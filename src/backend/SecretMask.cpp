/*
 * Masks by parsing the JSON, replacing secret members at any depth and writing it out again.
 * Without a change the caller's own text is returned, so its spacing survives.
 */
#include "backend/SecretMask.h"

#include <nlohmann/json.hpp>

#include <array>

namespace ThirdInnerSdk {
namespace {

// "token" is secret under every operation; "name", for instance, only under PERFORM_REDRAW.
bool IsSecret(OPERATION op, const std::string& key) {
    if (key == "token") return true;
    if (op != OPERATION::PERFORM_REDRAW) return false;
    static constexpr std::array<std::string_view, 3> kRedraw = {"payNumber", "phoneNumber", "name"};
    for (std::string_view secret : kRedraw)
        if (key == secret) return true;
    return false;
}

// Masks in place; true when anything changed.
bool Mask(OPERATION op, nlohmann::ordered_json& value) {
    bool changed = false;
    if (value.is_object()) {
        for (auto& [key, member] : value.items()) {
            if (IsSecret(op, key) && !(member.is_string() && member.get_ref<const std::string&>().empty()) &&
                !member.is_null()) {
                member = kMaskedText;
                changed = true;
            } else {
                // Mask stands before the "or": the other way round, one change would stop the
                // remaining members from being searched.
                changed = Mask(op, member) || changed;
            }
        }
    } else if (value.is_array()) {
        for (auto& element : value) changed = Mask(op, element) || changed;
    }
    return changed;
}

}  // namespace

std::string MaskSecrets(OPERATION op, std::string_view json) {
    nlohmann::ordered_json doc = nlohmann::ordered_json::parse(json, nullptr, false);
    if (doc.is_discarded()) return kMaskedText;
    if (!Mask(op, doc)) return std::string(json);
    // The replace handler keeps invalid UTF-8 from throwing while a log line is built.
    return doc.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace ThirdInnerSdk
