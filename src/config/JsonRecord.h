#pragma once
// How the game's records map to JSON: declare a record's members once, and JsonHelper (and nlohmann's own
// `json.get<T>()` and `json = record`) read and write it.
//
//   namespace prefs {
//   struct PrefsInfo {
//       int32_t version = 0;
//       bool hasFreeRedPack = true;
//       std::map<int32_t, int32_t> itemLists;   // {"0":3}
//       std::optional<std::string> note;        // a text that may be unset: null when unset
//   };
//   JSON_RECORD(PrefsInfo, version, hasFreeRedPack, itemLists, note)   // namespace scope, the record's namespace
//   }
//
// Writing gives an object with the listed members in the listed order. Reading skips members the record does
// not list; an absent or null member keeps the record's default (what its constructor gave); a member of the
// wrong type keeps its default too, with a warning line naming record and member.
//
// Member types: bool; integers (range-checked; 3.0 reads as 3); float and double (a float is written in its
// shortest form, 0.1 not 0.10000000149011612); enums (as their number); std::string (always a text);
// std::optional<T> (null when unset: use it for a text the game leaves unset); std::shared_ptr<T> (null when
// empty: a nested record that may be missing); std::vector<T>; std::map<K, V> with text, integer or enum keys
// (an object, integer keys in decimal); nlohmann::json (any value, kept as is); other JSON_RECORD records;
// records with nlohmann to_json/from_json of their own.

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <exception>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace json_record {

// The two JSON value types records are written to and read from.
template <class J>
concept Json = std::same_as<J, nlohmann::json> || std::same_as<J, nlohmann::ordered_json>;

// The double whose shortest text is the float's shortest text, so floats survive a text round trip unchanged.
double FloatToJson(float value);

// Logs that `member` of `record` had the wrong type and kept its default (and lists it in the innermost
// WrongTypeMembers of this thread, instead of logging, while one lives).
void WarnWrongType(const char* record, const char* member);

// While it lives, the members of the wrong type that reads on this thread come across are listed here
// ("PrefsInfo.bestScore") rather than logged: for a caller that treats them as unreadable.
class WrongTypeMembers {
public:
    WrongTypeMembers();
    ~WrongTypeMembers();
    WrongTypeMembers(const WrongTypeMembers&) = delete;
    WrongTypeMembers& operator=(const WrongTypeMembers&) = delete;

    const std::vector<std::string>& Members() const { return members_; }

private:
    friend void WarnWrongType(const char* record, const char* member);
    WrongTypeMembers* outer_;
    std::vector<std::string> members_;
};

template <class T>
inline constexpr bool kUnsupported = false;

// Codec<T>::Write(json, value) puts value into json; Codec<T>::Read(json, value) fills value and answers false
// (leaving value as it was) when json has the wrong type. Null reads as "keep the default".
// The primary template serves records.
template <class T>
struct Codec {
    template <Json J>
    static void Write(J& json, const T& value) {
        if constexpr (requires { to_json(json, value); }) {
            to_json(json, value);
        } else if constexpr (requires(nlohmann::json& other) { to_json(other, value); }) {
            nlohmann::json other;
            to_json(other, value);
            json = J(other);
        } else {
            static_assert(kUnsupported<T>, "declare the record's members with JSON_RECORD");
        }
    }
    template <Json J>
    static bool Read(const J& json, T& value) {
        if (json.is_null()) return true;
        if (!json.is_object()) return false;
        try {
            if constexpr (requires { from_json(json, value); }) {
                from_json(json, value);
            } else {
                nlohmann::json other(json);
                from_json(other, value);
            }
        } catch (const std::exception&) {
            return false;  // a record with a strict from_json of its own
        }
        return true;
    }
};

template <>
struct Codec<bool> {
    template <Json J>
    static void Write(J& json, bool value) { json = value; }
    template <Json J>
    static bool Read(const J& json, bool& value) {
        if (json.is_null()) return true;
        if (!json.is_boolean()) return false;
        value = json.template get<bool>();
        return true;
    }
};

template <class T>
    requires(std::is_integral_v<T> && !std::same_as<T, bool>)
struct Codec<T> {
    template <Json J>
    static void Write(J& json, T value) { json = value; }
    template <Json J>
    static bool Read(const J& json, T& value) {
        if (json.is_null()) return true;
        if (json.is_number_unsigned()) return Take(json.template get<std::uint64_t>(), value);
        if (json.is_number_integer()) return Take(json.template get<std::int64_t>(), value);
        if (json.is_number_float()) {
            // Some writers put whole numbers as 3.0.
            double d = json.template get<double>();
            double top = std::ldexp(1.0, std::numeric_limits<T>::digits);
            if (!std::isfinite(d) || d != std::floor(d) || d < double(std::numeric_limits<T>::min()) || d >= top)
                return false;
            value = T(d);
            return true;
        }
        return false;
    }

private:
    template <class N>
    static bool Take(N n, T& value) {
        if (!std::in_range<T>(n)) return false;
        value = T(n);
        return true;
    }
};

template <class T>
    requires std::is_floating_point_v<T>
struct Codec<T> {
    template <Json J>
    static void Write(J& json, T value) {
        if constexpr (std::same_as<T, float>) json = FloatToJson(value);
        else json = value;
    }
    template <Json J>
    static bool Read(const J& json, T& value) {
        if (json.is_null()) return true;
        if (!json.is_number()) return false;
        double d = json.template get<double>();
        if (!std::isfinite(d)) return false;
        if constexpr (std::same_as<T, float>) {
            // The shortest text of the largest float reads as a double a little above it; anything from
            // halfway to the next power of two up would round to infinity.
            constexpr double kRoundsToInfinity = 0x1.ffffffp127;
            if (std::fabs(d) >= kRoundsToInfinity) return false;
            if (std::fabs(d) > double(std::numeric_limits<float>::max())) d = std::copysign(double(std::numeric_limits<float>::max()), d);
        }
        value = T(d);
        return true;
    }
};

template <class T>
    requires std::is_enum_v<T>
struct Codec<T> {
    using Number = std::underlying_type_t<T>;
    template <Json J>
    static void Write(J& json, T value) { Codec<Number>::Write(json, Number(value)); }
    template <Json J>
    static bool Read(const J& json, T& value) {
        Number n = Number(value);
        if (!Codec<Number>::Read(json, n)) return false;
        value = T(n);
        return true;
    }
};

template <>
struct Codec<std::string> {
    template <Json J>
    static void Write(J& json, const std::string& value) { json = value; }
    template <Json J>
    static bool Read(const J& json, std::string& value) {
        if (json.is_null()) return true;
        if (!json.is_string()) return false;
        value = json.template get_ref<const std::string&>();
        return true;
    }
};

template <Json V>
struct Codec<V> {
    template <Json J>
    static void Write(J& json, const V& value) { json = J(value); }
    template <Json J>
    static bool Read(const J& json, V& value) {
        value = V(json);
        return true;
    }
};

template <class T>
struct Codec<std::optional<T>> {
    template <Json J>
    static void Write(J& json, const std::optional<T>& value) {
        if (value) Codec<T>::Write(json, *value);
        else json = nullptr;
    }
    template <Json J>
    static bool Read(const J& json, std::optional<T>& value) {
        if (json.is_null()) {
            value.reset();
            return true;
        }
        T read = value.value_or(T{});
        if (!Codec<T>::Read(json, read)) return false;
        value = std::move(read);
        return true;
    }
};

template <class T>
struct Codec<std::shared_ptr<T>> {
    template <Json J>
    static void Write(J& json, const std::shared_ptr<T>& value) {
        if (value) Codec<T>::Write(json, *value);
        else json = nullptr;
    }
    template <Json J>
    static bool Read(const J& json, std::shared_ptr<T>& value) {
        if (json.is_null()) {
            value.reset();
            return true;
        }
        auto read = std::make_shared<T>();
        if (!Codec<T>::Read(json, *read)) return false;
        value = std::move(read);
        return true;
    }
};

template <class T>
struct Codec<std::vector<T>> {
    template <Json J>
    static void Write(J& json, const std::vector<T>& value) {
        json = J::array();
        for (const T& item : value) {
            J element;
            Codec<T>::Write(element, item);
            json.push_back(std::move(element));
        }
    }
    template <Json J>
    static bool Read(const J& json, std::vector<T>& value) {
        if (json.is_null()) return true;
        if (!json.is_array()) return false;
        std::vector<T> read;
        read.reserve(json.size());
        for (const J& element : json) {
            T item{};
            if (!Codec<T>::Read(element, item)) return false;
            read.push_back(std::move(item));
        }
        value = std::move(read);
        return true;
    }
};

// Map keys: texts as they are, integers and enums in decimal.
template <class K>
struct KeyText {
    static std::string Write(const K& key) {
        if constexpr (std::same_as<K, std::string>) {
            return key;
        } else if constexpr (std::is_enum_v<K>) {
            return KeyText<std::underlying_type_t<K>>::Write(std::underlying_type_t<K>(key));
        } else {
            static_assert(std::is_integral_v<K> && !std::same_as<K, bool>, "map keys are texts, integers or enums");
            return std::to_string(key);
        }
    }
    static bool Read(const std::string& text, K& key) {
        if constexpr (std::same_as<K, std::string>) {
            key = text;
            return true;
        } else if constexpr (std::is_enum_v<K>) {
            std::underlying_type_t<K> n{};
            if (!KeyText<std::underlying_type_t<K>>::Read(text, n)) return false;
            key = K(n);
            return true;
        } else {
            const char* end = text.data() + text.size();
            auto [at, error] = std::from_chars(text.data(), end, key);
            return error == std::errc() && at == end && !text.empty();
        }
    }
};

template <class K, class V>
struct Codec<std::map<K, V>> {
    template <Json J>
    static void Write(J& json, const std::map<K, V>& value) {
        json = J::object();
        for (const auto& [key, item] : value) {
            J element;
            Codec<V>::Write(element, item);
            json[KeyText<K>::Write(key)] = std::move(element);
        }
    }
    template <Json J>
    static bool Read(const J& json, std::map<K, V>& value) {
        if (json.is_null()) return true;
        if (!json.is_object()) return false;
        std::map<K, V> read;
        for (auto it = json.begin(); it != json.end(); ++it) {
            K key{};
            V item{};
            if (!KeyText<K>::Read(it.key(), key) || !Codec<V>::Read(it.value(), item)) return false;
            read[std::move(key)] = std::move(item);
        }
        value = std::move(read);
        return true;
    }
};

template <Json J, class T>
void WriteMember(J& object, const char* member, const T& field) {
    J element;
    Codec<T>::Write(element, field);
    object[member] = std::move(element);
}

template <Json J, class T>
void ReadMember(const J& object, const char* member, T& field, const char* record) {
    if (!object.is_object()) return;
    auto it = object.find(member);
    if (it == object.end()) return;
    if (!Codec<T>::Read(*it, field)) WarnWrongType(record, member);
}

}  // namespace json_record

#define JSON_RECORD_WRITE_MEMBER(member) ::json_record::WriteMember(json_record_json, #member, json_record_value.member);
#define JSON_RECORD_READ_MEMBER(member) \
    ::json_record::ReadMember(json_record_json, #member, json_record_value.member, json_record_name);

// Declares how record `Type` maps to JSON: its members, in the order they are written. Use it at namespace
// scope in the namespace of `Type`, after the record's definition.
#define JSON_RECORD(Type, ...)                                                                     \
    template <::json_record::Json JsonRecordJson>                                                  \
    inline void to_json(JsonRecordJson& json_record_json, const Type& json_record_value) {         \
        json_record_json = JsonRecordJson::object();                                               \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(JSON_RECORD_WRITE_MEMBER, __VA_ARGS__))           \
    }                                                                                              \
    template <::json_record::Json JsonRecordJson>                                                  \
    inline void from_json(const JsonRecordJson& json_record_json, Type& json_record_value) {       \
        [[maybe_unused]] const char* json_record_name = #Type;                                     \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(JSON_RECORD_READ_MEMBER, __VA_ARGS__))            \
    }
