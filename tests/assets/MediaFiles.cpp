/*
 * Decodes PNG and WAV files from their raw bytes so that tests can inspect the contents. Both
 * readers load the whole file, walk its chunks and report a fault through `error` instead of
 * throwing. A PNG takes two steps: ReadPng checks and inflates the image data but leaves it
 * filtered, and Pixels then undoes the filters. Look at `error` first, since sizes read from the
 * header stay filled in when a later check fails.
 */
#include "MediaFiles.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace assets_test {

namespace {

// A file that cannot be opened yields no bytes, so callers report it as a missing signature or
// header.
std::vector<unsigned char> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// PNG stores numbers high byte first, WAV low byte first: the bytes 00 00 01 00 are 256 here and
// 65536 in Le32. Each byte is widened before its shift, because a byte of 0x80 or more shifted by
// 24 would not fit a signed int.
std::uint32_t Be32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
std::uint32_t Le32(const unsigned char* p) {
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}
std::uint16_t Le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

Png ReadPng(const std::filesystem::path& path) {
    Png png;
    const std::vector<unsigned char> bytes = ReadBytes(path);
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() < 8 || !std::equal(kSignature, kSignature + 8, bytes.begin())) {
        png.error = "no PNG signature";
        return png;
    }
    std::vector<unsigned char> compressed;
    bool header = false, end = false;
    std::size_t at = 8;
    // 12 bytes are the least a chunk takes: length, type and CRC, four each, around empty data.
    while (at + 12 <= bytes.size() && !end) {
        const std::uint32_t length = Be32(&bytes[at]);
        // A chunk cut short ends the walk with `end` still false, so it is reported below as a
        // missing IEND, or IHDR if none was read.
        if (at + 12 + length > bytes.size()) break;
        const unsigned char* type = &bytes[at + 4];
        const unsigned char* data = &bytes[at + 8];
        // The CRC covers the type and the data but not the length field, hence the start at `type`
        // and the 4 extra bytes.
        const uLong crc = crc32(crc32(0, nullptr, 0), type, length + 4);
        if (crc != Be32(data + length)) {
            png.error = "bad CRC in chunk " + std::string(type, type + 4);
            return png;
        }
        const std::string name(type, type + 4);
        if (name == "IHDR" && length == 13) {
            header = true;
            png.width = static_cast<int>(Be32(data));
            png.height = static_cast<int>(Be32(data + 4));
            png.channels = data[9] == 6 ? 4 : data[9] == 2 ? 3 : 0;
            // The row size worked out below holds only for one byte per channel and a single pass
            // over the picture.
            if (data[8] != 8 || png.channels == 0 || data[12] != 0) {
                png.error = "not 8-bit RGB or RGBA without interlacing";
                return png;
            }
        } else if (name == "IDAT") {
            // The image data may be split over several IDAT chunks that form one zlib stream, so
            // they are joined before inflating.
            compressed.insert(compressed.end(), data, data + length);
        } else if (name == "IEND") {
            end = true;
        }
        at += 12 + length;
    }
    if (!header || !end) {
        png.error = header ? "no IEND (truncated?)" : "no IHDR";
        return png;
    }
    // One filter byte leads each row: an RGBA picture 100 wide has rows of 401 bytes.
    const std::size_t row = 1 + static_cast<std::size_t>(png.channels) * static_cast<std::size_t>(png.width);
    const std::size_t expected = static_cast<std::size_t>(png.height) * row;
    png.scanlines.resize(expected + 1);  // one spare byte shows up extra data
    uLongf size = static_cast<uLongf>(png.scanlines.size());
    const int status =
        uncompress(png.scanlines.data(), &size, compressed.data(), static_cast<uLong>(compressed.size()));
    // Too little data leaves `size` short; too much either fills the spare byte or makes
    // uncompress fail.
    if (status != Z_OK || size != expected) {
        png.error = "image data does not inflate to " + std::to_string(expected) + " bytes";
        return png;
    }
    png.scanlines.resize(expected);
    return png;
}

Wav ReadWav(const std::filesystem::path& path) {
    Wav wav;
    const std::vector<unsigned char> b = ReadBytes(path);
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
        std::string(b.begin() + 8, b.begin() + 12) != "WAVE") {
        wav.error = "no RIFF/WAVE header";
        return wav;
    }
    // The RIFF size leaves out its own first 8 bytes: a 44-byte file must say 36.
    if (Le32(&b[4]) + 8 != b.size()) {
        wav.error = "RIFF size does not match the file";
        return wav;
    }
    bool format = false;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::string id(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4);
        const std::uint32_t size = Le32(&b[at + 4]);
        if (at + 8 + size > b.size()) {
            wav.error = "chunk " + id + " runs past the end";
            return wav;
        }
        const unsigned char* data = &b[at + 8];
        if (id == "fmt " && size >= 16) {
            format = Le16(data) == 1;  // PCM
            wav.channels = Le16(data + 2);
            wav.rate = static_cast<int>(Le32(data + 4));
            wav.bits = Le16(data + 14);
        } else if (id == "data") {
            for (std::uint32_t i = 0; i + 1 < size; i += 2)
                wav.samples.push_back(static_cast<std::int16_t>(Le16(data + i)));
        }
        // Chunks start at even offsets, so an odd size is followed by a pad byte: size 5 moves on
        // by 14.
        at += 8 + size + (size & 1);
    }
    if (!format) wav.error = "no PCM format chunk";
    return wav;
}

std::vector<unsigned char> Pixels(const Png& png) {
    if (!png.error.empty() || png.width <= 0 || png.height <= 0) return {};
    const std::size_t bpp = static_cast<std::size_t>(png.channels);
    const std::size_t stride = static_cast<std::size_t>(png.width) * bpp;
    // The indexing below trusts this exact size, which ReadPng ensures by trimming its spare byte.
    if (png.scanlines.size() != (stride + 1) * static_cast<std::size_t>(png.height)) return {};
    std::vector<unsigned char> out(stride * static_cast<std::size_t>(png.height));
    for (std::size_t y = 0; y < static_cast<std::size_t>(png.height); ++y) {
        const unsigned char filter = png.scanlines[y * (stride + 1)];
        const unsigned char* in = &png.scanlines[y * (stride + 1) + 1];
        unsigned char* row = &out[y * stride];
        // Points into `out`, not the scanlines: predictions use bytes already decoded, so rows
        // must go top down and bytes left to right.
        const unsigned char* up = y ? row - stride : nullptr;
        for (std::size_t i = 0; i < stride; ++i) {
            // The same channel of the pixel to the left, above, and above left; neighbours outside
            // the picture count as 0.
            const int a = i >= bpp ? row[i - bpp] : 0;
            const int b = up ? up[i] : 0;
            const int c = up && i >= bpp ? up[i - bpp] : 0;
            int predicted = 0;
            switch (filter) {
                case 0: predicted = 0; break;
                case 1: predicted = a; break;
                case 2: predicted = b; break;
                case 3: predicted = (a + b) / 2; break;
                case 4: {
                    // Picks the neighbour closest to a + b - c, ties going to a, then b. With a
                    // 10, b 20 and c 12, p is 18 and the distances are 8, 2 and 6, so b is taken.
                    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                    predicted = pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
                    break;
                }
                default: return {};
            }
            // The sum wraps at 256 by design of the format: 250 + 10 gives 4.
            row[i] = static_cast<unsigned char>(in[i] + predicted);
        }
    }
    return out;
}

}  // namespace assets_test
