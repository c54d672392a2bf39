#pragma once
// How a property value is read from a template's JSON and written back: TemplateValue<V>, one specialisation
// per value type. Components declare their properties through ComponentType<T> (ComponentRegistry.h), which uses
// these. Add a specialisation next to your own value type to make it usable as a property (sprites, fonts,
// animator controllers, ...):
//
//   template <> struct engine::TemplateValue<MyType> {
//       static bool Read(const nlohmann::json& in, MyType& out, engine::TemplateReader& reader);
//       static nlohmann::json Write(const MyType& value, engine::TemplateWriter& writer);
//       static constexpr bool kReference = false;  // true: read in the second pass, once the whole tree exists
//   };
//
// Read answers false for a value it cannot take (the caller logs a warning and keeps the old value).

#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/template/TemplateContext.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

template <typename V, typename Enable = void>
struct TemplateValue;  // no conversion for this type: specialise it

// Names of an enum's values, so templates may write "Radial360" instead of 4. Specialise:
//   template <> struct engine::EnumNames<FillMethod> {
//       static constexpr std::array<std::pair<std::string_view, FillMethod>, 2> kValues{{
//           {"Horizontal", FillMethod::Horizontal}, {"Vertical", FillMethod::Vertical}}};
//   };
template <typename E>
struct EnumNames {
    static constexpr std::array<std::pair<std::string_view, E>, 0> kValues{};
};

// True when TemplateValue<V> reads references (nodes, components), which wait for the second pass.
template <typename V>
constexpr bool IsTemplateReference() {
    if constexpr (requires { TemplateValue<V>::kReference; }) return TemplateValue<V>::kReference;
    else return false;
}

// ---- Plain values --------------------------------------------------------------------------------------------

template <>
struct TemplateValue<bool> {
    static bool Read(const nlohmann::json& in, bool& out, TemplateReader&) {
        if (in.is_boolean()) out = in.get<bool>();
        else if (in.is_number_integer()) out = in.get<std::int64_t>() != 0;
        else return false;
        return true;
    }
    static nlohmann::json Write(bool value, TemplateWriter&) { return value; }
};

template <typename V>
struct TemplateValue<V, std::enable_if_t<std::is_integral_v<V> && !std::is_same_v<V, bool>>> {
    static bool Read(const nlohmann::json& in, V& out, TemplateReader&) {
        if (in.is_number_integer()) {
            if (in.is_number_unsigned()) {
                const auto value = in.get<std::uint64_t>();
                if (value > static_cast<std::uint64_t>(std::numeric_limits<V>::max())) return false;
                out = static_cast<V>(value);
                return true;
            }
            const auto value = in.get<std::int64_t>();
            if constexpr (std::is_signed_v<V>) {
                if (value < std::numeric_limits<V>::min() || value > std::numeric_limits<V>::max()) return false;
            } else {
                if (value < 0 || static_cast<std::uint64_t>(value) > std::numeric_limits<V>::max()) return false;
            }
            out = static_cast<V>(value);
            return true;
        }
        if (in.is_number_float()) {
            const double value = in.get<double>();
            if (!std::isfinite(value) || value != std::floor(value)) return false;
            if (value < static_cast<double>(std::numeric_limits<V>::min()) ||
                value > static_cast<double>(std::numeric_limits<V>::max()))
                return false;
            out = static_cast<V>(value);
            return true;
        }
        return false;
    }
    static nlohmann::json Write(V value, TemplateWriter&) { return value; }
};

template <typename V>
struct TemplateValue<V, std::enable_if_t<std::is_floating_point_v<V>>> {
    static bool Read(const nlohmann::json& in, V& out, TemplateReader&) {
        if (!in.is_number()) return false;
        const double value = in.get<double>();
        if (!std::isfinite(value)) return false;
        out = static_cast<V>(value);
        return true;
    }
    static nlohmann::json Write(V value, TemplateWriter&) { return value; }
};

template <>
struct TemplateValue<std::string> {
    static bool Read(const nlohmann::json& in, std::string& out, TemplateReader&) {
        if (!in.is_string()) return false;
        out = in.get<std::string>();
        return true;
    }
    static nlohmann::json Write(const std::string& value, TemplateWriter&) { return value; }
};

// Enums: the number, or a name from EnumNames<E>.
template <typename E>
struct TemplateValue<E, std::enable_if_t<std::is_enum_v<E>>> {
    using Underlying = std::underlying_type_t<E>;
    static bool Read(const nlohmann::json& in, E& out, TemplateReader& reader) {
        if (in.is_string()) {
            const auto name = in.get<std::string>();
            for (const auto& [text, value] : EnumNames<E>::kValues) {
                if (text == name) {
                    out = value;
                    return true;
                }
            }
            return false;
        }
        Underlying raw{};
        if (!TemplateValue<Underlying>::Read(in, raw, reader)) return false;
        out = static_cast<E>(raw);
        return true;
    }
    static nlohmann::json Write(E value, TemplateWriter&) {
        for (const auto& [text, named] : EnumNames<E>::kValues)
            if (named == value) return std::string(text);
        return static_cast<Underlying>(value);
    }
};

// Vectors: [x, y] or {"x": .., "y": ..}; a single number sets every component.
namespace detail {
bool ReadFloats(const nlohmann::json& in, float* out, int count, const char* const* names);
}

template <>
struct TemplateValue<Vector2> {
    static bool Read(const nlohmann::json& in, Vector2& out, TemplateReader&) {
        static constexpr const char* kNames[] = {"x", "y"};
        float v[2] = {out.x, out.y};
        if (!detail::ReadFloats(in, v, 2, kNames)) return false;
        out = {v[0], v[1]};
        return true;
    }
    static nlohmann::json Write(Vector2 value, TemplateWriter&) { return nlohmann::json::array({value.x, value.y}); }
};

template <>
struct TemplateValue<Vector3> {
    static bool Read(const nlohmann::json& in, Vector3& out, TemplateReader&) {
        static constexpr const char* kNames[] = {"x", "y", "z"};
        float v[3] = {out.x, out.y, out.z};
        if (!detail::ReadFloats(in, v, 3, kNames)) return false;
        out = {v[0], v[1], v[2]};
        return true;
    }
    static nlohmann::json Write(Vector3 value, TemplateWriter&) {
        return nlohmann::json::array({value.x, value.y, value.z});
    }
};

template <>
struct TemplateValue<Vector2Int> {
    static bool Read(const nlohmann::json& in, Vector2Int& out, TemplateReader& reader) {
        if (in.is_array() && in.size() == 2) {
            Vector2Int v;
            if (!TemplateValue<int>::Read(in[0], v.x, reader) || !TemplateValue<int>::Read(in[1], v.y, reader))
                return false;
            out = v;
            return true;
        }
        if (in.is_object() && in.contains("x") && in.contains("y")) {
            Vector2Int v;
            if (!TemplateValue<int>::Read(in["x"], v.x, reader) || !TemplateValue<int>::Read(in["y"], v.y, reader))
                return false;
            out = v;
            return true;
        }
        return false;
    }
    static nlohmann::json Write(Vector2Int value, TemplateWriter&) { return nlohmann::json::array({value.x, value.y}); }
};

template <>
struct TemplateValue<Rect> {
    static bool Read(const nlohmann::json& in, Rect& out, TemplateReader&) {
        static constexpr const char* kNames[] = {"x", "y", "width", "height"};
        float v[4] = {out.x, out.y, out.width, out.height};
        if (!detail::ReadFloats(in, v, 4, kNames)) return false;
        out = {v[0], v[1], v[2], v[3]};
        return true;
    }
    static nlohmann::json Write(Rect value, TemplateWriter&) {
        return nlohmann::json::array({value.x, value.y, value.width, value.height});
    }
};

// Colours: "RRGGBB" / "RRGGBBAA" (a leading '#' allowed), or [r, g, b] / [r, g, b, a] in 0..1.
namespace detail {
bool ParseHexColor(std::string_view text, Color& out);
}

template <>
struct TemplateValue<Color> {
    static bool Read(const nlohmann::json& in, Color& out, TemplateReader&) {
        if (in.is_string()) return detail::ParseHexColor(in.get<std::string>(), out);
        if (!in.is_array() || (in.size() != 3 && in.size() != 4)) return false;
        float v[4] = {1, 1, 1, 1};
        for (std::size_t i = 0; i < in.size(); ++i) {
            if (!in[i].is_number()) return false;
            v[i] = in[i].get<float>();
            if (!std::isfinite(v[i])) return false;
        }
        out = {v[0], v[1], v[2], v[3]};
        return true;
    }
    static nlohmann::json Write(Color value, TemplateWriter&) {
        return nlohmann::json::array({value.r, value.g, value.b, value.a});
    }
};

// Raw JSON, for properties that parse their own data (animator controllers, tables).
template <>
struct TemplateValue<nlohmann::json> {
    static bool Read(const nlohmann::json& in, nlohmann::json& out, TemplateReader&) {
        out = in;
        return true;
    }
    static nlohmann::json Write(const nlohmann::json& value, TemplateWriter&) { return value; }
};

// ---- Containers ----------------------------------------------------------------------------------------------

template <typename V>
struct TemplateValue<std::vector<V>> {
    static constexpr bool kReference = IsTemplateReference<V>();
    static bool Read(const nlohmann::json& in, std::vector<V>& out, TemplateReader& reader) {
        if (!in.is_array()) return false;
        std::vector<V> values;
        values.reserve(in.size());
        for (const auto& item : in) {
            V value{};
            if (!TemplateValue<V>::Read(item, value, reader)) return false;
            values.push_back(std::move(value));
        }
        out = std::move(values);
        return true;
    }
    static nlohmann::json Write(const std::vector<V>& values, TemplateWriter& writer) {
        nlohmann::json out = nlohmann::json::array();
        for (const auto& value : values) out.push_back(TemplateValue<V>::Write(value, writer));
        return out;
    }
};

template <typename V>
struct TemplateValue<std::map<std::string, V>> {
    static constexpr bool kReference = IsTemplateReference<V>();
    static bool Read(const nlohmann::json& in, std::map<std::string, V>& out, TemplateReader& reader) {
        if (!in.is_object()) return false;
        std::map<std::string, V> values;
        for (const auto& [key, item] : in.items()) {
            V value{};
            if (!TemplateValue<V>::Read(item, value, reader)) return false;
            values.emplace(key, std::move(value));
        }
        out = std::move(values);
        return true;
    }
    static nlohmann::json Write(const std::map<std::string, V>& values, TemplateWriter& writer) {
        nlohmann::json out = nlohmann::json::object();
        for (const auto& [key, value] : values) out[key] = TemplateValue<V>::Write(value, writer);
        return out;
    }
};

// ---- References ----------------------------------------------------------------------------------------------
// A node or a component of the same template, named by its path from the template's root ("Buttons/Pass"; "" is
// the root). For a component, the first one of the field's type on that node, or {"path": .., "index": k} for
// the k-th. null clears the reference. Read in the second pass, when the whole tree exists.

template <>
struct TemplateValue<Handle<Node>> {
    static constexpr bool kReference = true;
    static bool Read(const nlohmann::json& in, Handle<Node>& out, TemplateReader& reader) {
        if (in.is_null()) {
            out.Reset();
            return true;
        }
        Node* node = reader.ResolveNode(in);
        if (!node) return false;
        out = Handle<Node>(node);
        return true;
    }
    static nlohmann::json Write(const Handle<Node>& value, TemplateWriter& writer) {
        return writer.NodeRef(value.Get());
    }
};

template <typename T>
struct TemplateValue<Handle<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static constexpr bool kReference = true;
    static bool Read(const nlohmann::json& in, Handle<T>& out, TemplateReader& reader) {
        if (in.is_null()) {
            out.Reset();
            return true;
        }
        T* component = reader.ResolveComponent<T>(in);
        if (!component) return false;
        out = Handle<T>(component);
        return true;
    }
    static nlohmann::json Write(const Handle<T>& value, TemplateWriter& writer) {
        return writer.ComponentRef<T>(value.Get());
    }
};

}  // namespace engine
