// libFuzzer target: any bytes as a packed language table ("Data/Lang"), read the way the game reads it:
// inflate, drop the filler, parse the property list, decode every text.
// Built only in a clang build with -DVANTLE_FUZZ=ON (tests/launch/CMakeLists.txt):
//   fuzz_lang -max_total_time=60 corpus/

#include "config/ZlibData.h"
#include "lang/PropertyList.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {
void Visit(const PlistValue& value) {
    if (const PlistDict* dict = value.AsDict()) {
        for (const auto& [key, item] : dict->Entries()) {
            (void)dict->Find(key);
            Visit(item);
        }
    } else if (const auto* list = value.AsArray()) {
        for (const PlistValue& item : *list) Visit(item);
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The raw bytes as a document too, so the reader is reached without a valid stream.
    for (std::optional<std::string> text : {corvan::InflateZlib(bytes), std::optional<std::string>(bytes)}) {
        if (!text) continue;
        std::optional<std::string> document = TrimPlistFiller(*text);
        if (!document) continue;
        std::vector<std::string> warnings;
        if (std::optional<PlistDict> top = ParsePlist(*document, nullptr, &warnings)) Visit(PlistValue{std::make_shared<const PlistDict>(std::move(*top))});
        (void)DecodePlistText(*document);
    }
    return 0;
}
