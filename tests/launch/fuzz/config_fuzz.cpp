// libFuzzer target: any bytes as a packed game configuration ("Data/GameConfig"), read the way the game reads
// it: inflate, then parse one GameConfigAll and check its required fields.
// Built only in a clang build with -DVANTLE_FUZZ=ON (tests/launch/CMakeLists.txt):
//   fuzz_config -max_total_time=60 corpus/

#include "config/GameConfig.pb.h"
#include "config/ZlibData.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::optional<std::string> content =
        corvan::InflateZlib(std::string_view(reinterpret_cast<const char*>(data), size), nullptr, 1u << 20);
    if (!content || content->size() > INT_MAX) return 0;
    corvan::GameConfigAll config;
    if (config.ParsePartialFromArray(content->data(), static_cast<int>(content->size())) && !config.IsInitialized())
        (void)config.InitializationErrorString();
    return 0;
}
