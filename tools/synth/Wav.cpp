/*
 * Writes samples as a mono WAV file: a header of fixed size, then two bytes for each sample. The
 * data goes to a temporary file beside the target, which is renamed onto it once the stream has
 * been checked and closed. An error before the rename leaves a file already at the target as it
 * was.
 */
#include "Wav.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace synth {

namespace {

// WAV stores the low byte first; splitting by shifts gives that order on any machine, so 0x1234 is
// written as 34 12.
void Put16(std::ofstream& out, std::uint16_t v) {
    const char bytes[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    out.write(bytes, 2);
}

void Put32(std::ofstream& out, std::uint32_t v) {
    const char bytes[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                           static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
    out.write(bytes, 4);
}

}  // namespace

void WriteWav(const std::filesystem::path& path, const std::vector<float>& samples, int rate) {
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) throw std::runtime_error("cannot create " + path.parent_path().string() + ": " + ec.message());
    const std::filesystem::path temporary = path.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error("cannot write " + temporary.string());
        out.write("RIFF", 4);
        // This size counts what follows it: 4 bytes for "WAVE", 24 for the format chunk, 8 for the
        // data chunk's header, then the samples.
        Put32(out, 36 + dataBytes);
        out.write("WAVE", 4);
        out.write("fmt ", 4);
        Put32(out, 16);                                   // PCM format chunk size
        Put16(out, 1);                                    // PCM
        Put16(out, 1);                                    // mono
        Put32(out, static_cast<std::uint32_t>(rate));
        Put32(out, static_cast<std::uint32_t>(rate) * 2); // bytes per second
        Put16(out, 2);                                    // block align
        Put16(out, 16);                                   // bits per sample
        out.write("data", 4);
        Put32(out, dataBytes);
        for (float s : samples) {
            // Without the clamp, a louder sample would not fit 16 bits and would wrap to the
            // opposite sign.
            const long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
            Put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
        }
        // Flushing brings out write errors still waiting in the buffer before the check. The
        // enclosing block then closes the file ahead of the rename.
        out.flush();
        if (!out) throw std::runtime_error("cannot write " + temporary.string());
    }
    std::filesystem::rename(temporary, path, ec);
    if (ec) throw std::runtime_error("cannot rename onto " + path.string() + ": " + ec.message());
}

}  // namespace synth
