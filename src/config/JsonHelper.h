#pragma once
// The game's one JSON text utility: records (declared with JSON_RECORD, see JsonRecord.h) to text and back.
//
// DeserializeObject keeps every object it parsed for the whole run and hands the very same object to every
// later request for the same text as the same type. So the returned object is shared: a change made to it
// is seen by the next caller that parses that text. Copy it (`auto mine = *obj;`) to own a private one.
// Main thread only.

#include "config/JsonRecord.h"
#include "util/DateTime.h"
#include "util/TypeName.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

class JsonHelper {
public:
    // One object parsed from `json` as `type` (a null object when the text was "null").
    struct CacheEntry {
        std::string json;
        std::type_index type;
        std::shared_ptr<void> object;
    };

    // The compact JSON text of `obj`: members in declaration order, an unset optional or empty pointer as null,
    // invalid UTF-8 in texts replaced rather than failing.
    template <class T>
    static std::string SerializeObject(const T& obj) {
        nlohmann::ordered_json json;
        json_record::Codec<T>::Write(json, obj);
        return Dump(json);
    }

    // The object `json` describes, as a T. Equal texts asked as the same type give the very same object
    // (see above); the text "null" gives nullptr (and is remembered too). Text that is not JSON, or JSON
    // that is not a T (an array for a record), gives nullptr and an error line; the line never quotes the
    // text, which may hold the access token. Every call stamps the local time under the text's key in
    // cachesActiveTime().
    template <class T>
    static std::shared_ptr<T> DeserializeObject(const std::string& json) {
        static_assert(!std::is_const_v<T> && !std::is_reference_v<T>, "ask for the plain record type");
        static_assert(std::is_default_constructible_v<T>, "records are made with their default constructor");
        const std::uint32_t key = CacheKey<T>(json);
        Touch(key);
        if (const CacheEntry* hit = Find(key, json, typeid(T))) return std::static_pointer_cast<T>(hit->object);
        std::optional<nlohmann::ordered_json> root = Parse(json, TypeName<T>());
        if (!root) return nullptr;
        std::shared_ptr<T> object;
        if (!root->is_null()) {
            object = std::make_shared<T>();
            if (!json_record::Codec<T>::Read(*root, *object)) {
                ReportNotA(TypeName<T>(), *root);
                return nullptr;
            }
        }
        Remember(key, json, typeid(T), TypeName<T>(), object);
        return object;
    }

    // The cache: a 32-bit key to the objects parsed for it. A key normally holds one entry; two texts (or two
    // types) whose keys collide each get an entry of their own, so no caller gets an object parsed from other
    // text or of another type; so there is no invalid-cast failure: a key already holding another type's
    // object only logs a warning and the text is parsed as asked. Never cleared while the game runs.
    static const std::unordered_map<std::uint32_t, std::vector<CacheEntry>>& caches();
    // The local time of the last request for each key; written on every request, read by nothing in the game.
    static const std::unordered_map<std::uint32_t, DateTime>& cachesActiveTime();

    // The cache key of `json` asked as T: hash of the text + hash of the type, adding with wrap-around.
    template <class T>
    static std::uint32_t CacheKey(std::string_view json) {
        return HashText(json) + HashType(typeid(T));
    }
    // 32-bit FNV-1a of the bytes.
    static std::uint32_t HashText(std::string_view text);
    // 32-bit FNV-1a of the type's mangled name: the same in every run of the same build.
    static std::uint32_t HashType(const std::type_info& type);

    // Tests only: forget every cached object and time stamp.
    static void ResetCacheForTests();

    // The compact text of a JSON value (UTF-8 kept, invalid sequences replaced).
    static std::string Dump(const nlohmann::ordered_json& json);

private:
    static void Touch(std::uint32_t key);
    static const CacheEntry* Find(std::uint32_t key, std::string_view json, std::type_index type);
    static void Remember(std::uint32_t key, const std::string& json, std::type_index type, const std::string& typeName,
                         std::shared_ptr<void> object);
    static std::optional<nlohmann::ordered_json> Parse(const std::string& json, const std::string& typeName);
    static void ReportNotA(const std::string& typeName, const nlohmann::ordered_json& root);
};
