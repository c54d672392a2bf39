/*
 * Converts between plain bytes and a single zlib stream, both held in memory. Inflating runs in
 * fixed-size chunks so that the size limit is enforced as output appears, and each failure ends as
 * an empty result with an optional reason. Deflating is one call into a buffer sized for the worst
 * case.
 */
#include "config/ZlibData.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace corvan {

std::optional<std::string> InflateZlib(std::string_view bytes, std::string* error, std::size_t maxBytes) {
    auto fail = [&](const std::string& why) -> std::optional<std::string> {
        if (error) *error = why;
        return std::nullopt;
    };
    // avail_in is a uInt, so a longer input would be cut by the cast below.
    if (bytes.size() > UINT_MAX) return fail("input too large");

    z_stream stream{};
    // windowBits 15 without +16/+32: a zlib header is required and the Adler-32 trailer is checked.
    if (inflateInit2(&stream, 15) != Z_OK) return fail("inflateInit failed");
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());

    std::string out;
    char chunk[16384];
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        status = inflate(&stream, Z_NO_FLUSH);
        std::size_t produced = sizeof chunk - stream.avail_out;
        // Tested before appending, so `out` never grows past the limit; content of exactly
        // maxBytes is still accepted.
        if (out.size() + produced > maxBytes) {
            inflateEnd(&stream);
            return fail("inflated content larger than " + std::to_string(maxBytes) + " bytes");
        }
        out.append(chunk, produced);
        // No progress with input used up: the stream was cut short.
        if (status == Z_BUF_ERROR || (status == Z_OK && stream.avail_in == 0 && produced == 0)) {
            inflateEnd(&stream);
            return fail("zlib stream is truncated");
        }
    }
    std::string why = stream.msg ? stream.msg : "";
    inflateEnd(&stream);
    // The loop also ends on errors such as Z_DATA_ERROR; only Z_STREAM_END means the stream was
    // complete and its checksum matched.
    if (status != Z_STREAM_END) return fail(why.empty() ? "zlib error " + std::to_string(status) : why);
    return out;
}

std::string DeflateZlib(std::string_view data) {
    // `size` goes in as the buffer's capacity and comes back as the compressed length, which the
    // resize then trims to.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
              static_cast<uLong>(data.size()), Z_BEST_COMPRESSION);
    out.resize(size);
    return out;
}

}  // namespace corvan
