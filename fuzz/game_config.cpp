// Fuzz target: the packed game configuration ("Data/GameConfig"). The first byte chooses the form of the rest:
// bit 0 clear, the packed file itself (a zlib stream of one GameConfigAll); set, the message bytes, packed here
// first so that the reader gets past the stream's checksum. Read as the game reads it at launch, then every
// table it has is walked.
#include "FuzzSupport.h"

#include "config/CorvanConfig.h"
#include "config/GameConfig.pb.h"
#include "config/ZlibData.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (fuzzsupport::QuietLog(), true);
    (void)quiet;
    if (size == 0) return 0;
    const std::string_view rest = fuzzsupport::Text(data + 1, size - 1);
    const std::string packed = (data[0] & 1) ? corvan::DeflateZlib(rest) : std::string(rest);
    std::string error;
    std::shared_ptr<const corvan::GameConfigAll> config = corvan::CorvanConfig::Parse(packed, &error);
    if (!config) return 0;
    (void)config->DebugString();
    (void)config->SerializeAsString();
    if (corvan::CorvanConfig::LoadData(packed)) (void)corvan::CorvanConfig::Const();
    return 0;
}
