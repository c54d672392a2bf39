#pragma once
// Dictionary helpers over std::map and std::unordered_map (any map with find/emplace/insert_or_assign).

#include <type_traits>
#include <utility>

// The value for `key`, or the value type's default when the map is missing (null), empty or lacks it.
template <class Map, class Key>
typename Map::mapped_type TryGet(const Map* dictionary, const Key& key) {
    if (!dictionary || dictionary->empty()) return typename Map::mapped_type{};
    auto found = dictionary->find(key);
    return found == dictionary->end() ? typename Map::mapped_type{} : found->second;
}

template <class Map, class Key>
    requires(!std::is_pointer_v<Map>)
typename Map::mapped_type TryGet(const Map& dictionary, const Key& key) {
    return TryGet(&dictionary, key);
}

// The value for `key` if present, else `defaultValue`.
template <class Map, class Key, class Value>
typename Map::mapped_type TryGet(const Map& dictionary, const Key& key, const Value& defaultValue) {
    auto found = dictionary.find(key);
    return found == dictionary.end() ? typename Map::mapped_type(defaultValue) : found->second;
}

// Adds the entry only when `key` is absent; answers whether it was added.
template <class Map, class Key, class Value>
bool TryAdd(Map& dictionary, Key&& key, Value&& value) {
    return dictionary.try_emplace(std::forward<Key>(key), std::forward<Value>(value)).second;
}

// Sets the entry for `key` and answers the same dictionary.
template <class Map, class Key, class Value>
Map& AddOrReplace(Map& dictionary, Key&& key, Value&& value) {
    dictionary.insert_or_assign(std::forward<Key>(key), std::forward<Value>(value));
    return dictionary;
}
