#pragma once
// The kinds of resource Resources can load. Each kind is a specialisation of ResourceKind<T> that names the file
// extensions tried, in order, after the resource path, and turns the file's bytes into a T:
//
//   template <> struct engine::ResourceKind<Sprite> {
//       static constexpr std::string_view kName = "sprite";
//       static constexpr std::array<std::string_view, 1> kExtensions{".png"};
//       // nullptr when the bytes are not a T (log an error: a broken file is not a missing one).
//       static std::shared_ptr<const Sprite> Decode(std::shared_ptr<const Bytes> bytes, const std::string& path);
//   };
//
// An empty extension ("") tries the path as it is. Loaded objects are shared by every caller for the whole run,
// hence const.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A file's contents.
using Bytes = std::vector<std::uint8_t>;

template <typename T>
struct ResourceKind;  // specialise for each loadable type


// Raw bytes: "<path>.bytes", "<path>.bin", then the path as it is ("Data/Lang", "Data/notes.txt").
template <>
struct ResourceKind<Bytes> {
    static constexpr std::string_view kName = "bytes";
    static constexpr std::array<std::string_view, 3> kExtensions{".bytes", ".bin", ""};
    static std::shared_ptr<const Bytes> Decode(std::shared_ptr<const Bytes> bytes, const std::string&) {
        return bytes;
    }
};

}  // namespace engine
