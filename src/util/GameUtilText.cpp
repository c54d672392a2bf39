/*
 * Turns flat key and value lists into JSON text and copies streams in pieces through a stack
 * buffer.
 */
#include "util/GameUtil.h"

#include "engine/core/Log.h"

#include <istream>
#include <nlohmann/json.hpp>
#include <ostream>

std::string GameUtil::ConvertKeyValue2Json(const std::vector<std::string>& infos) {
    if (infos.empty() || infos.size() % 2 != 0) return {};
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (std::size_t i = 0; i < infos.size(); i += 2) {
        if (object.contains(infos[i])) engine::Log::Warning("ConvertKeyValue2Json: repeated key " + infos[i]);
        // Assigning to an existing key changes its value in place: a, 1, b, 2, a, 3 gives
        // {"a":"3","b":"2"}.
        object[infos[i]] = infos[i + 1];
    }
    // Broken UTF-8 in a value becomes U+FFFD rather than an exception.
    return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::int64_t GameUtil::CopyStream(std::istream& input, std::ostream& output, int totalLength) {
    constexpr std::streamsize kChunk = 2000;
    char chunk[kChunk];
    std::int64_t copied = 0;
    bool all = totalLength < 0;
    while (all || copied < totalLength) {
        // A total of 4500 is read as 2000, 2000 and 500, so nothing past the requested length is
        // taken from the input.
        std::streamsize want = all ? kChunk : std::min<std::streamsize>(kChunk, totalLength - copied);
        input.read(chunk, want);
        std::streamsize got = input.gcount();
        if (got <= 0) break;
        output.write(chunk, got);
        // A chunk whose write failed is left out of the count.
        if (!output) break;
        copied += got;
        if (got < want) break;  // the input ended
    }
    output.flush();
    return copied;
}
