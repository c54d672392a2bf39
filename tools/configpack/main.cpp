// vantle_configpack: packs the game configuration, a text-format GameConfigAll, into "Data/GameConfig": the
// encoded message as one zlib stream. The build fails, naming the line, on a syntax error, an unknown field or a
// missing required field; the encoded bytes are parsed back and the stream inflated back before anything is
// written, so a file the game cannot read never reaches the resource folder.
//
//   vantle_configpack assets/config/GameConfig.txtpb res/Data/GameConfig

#include "config/GameConfig.pb.h"

#include <google/protobuf/io/tokenizer.h>
#include <google/protobuf/stubs/common.h>
#include <google/protobuf/text_format.h>
#include <google/protobuf/util/message_differencer.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace {

class Errors : public google::protobuf::io::ErrorCollector {
public:
    explicit Errors(std::string file) : file_(std::move(file)) {}
    void AddError(int line, int column, const std::string& message) override { Print("error", line, column, message); }
    void AddWarning(int line, int column, const std::string& message) override {
        // A warning here is still a file the game should not ship.
        Print("warning", line, column, message);
        ++warnings_;
    }
    int warnings() const { return warnings_; }

private:
    void Print(const char* kind, int line, int column, const std::string& message) {
        if (line < 0) std::fprintf(stderr, "vantle_configpack: %s: %s: %s\n", file_.c_str(), kind, message.c_str());
        else std::fprintf(stderr, "vantle_configpack: %s:%d:%d: %s: %s\n", file_.c_str(), line + 1, column + 1, kind,
                          message.c_str());
    }
    std::string file_;
    int warnings_ = 0;
};

bool Deflate(const std::string& data, std::string& out) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    out.assign(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                  static_cast<uLong>(data.size()), Z_BEST_COMPRESSION) != Z_OK)
        return false;
    out.resize(size);
    return true;
}

bool Inflate(const std::string& packed, std::size_t expected, std::string& out) {
    out.assign(expected, '\0');
    uLongf size = static_cast<uLongf>(expected);
    return uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(packed.data()),
                      static_cast<uLong>(packed.size())) == Z_OK &&
           size == expected;
}

int Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "vantle_configpack: %s%s%s\n", what, detail.empty() ? "" : ": ", detail.c_str());
    return EXIT_FAILURE;
}

int Pack(const std::filesystem::path& source, const std::filesystem::path& destination) {
    std::ifstream in(source, std::ios::binary);
    if (!in) return Fail("cannot open", source.string());
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};

    corvan::GameConfigAll config;
    Errors errors(source.string());
    google::protobuf::TextFormat::Parser parser;
    parser.RecordErrorsTo(&errors);
    if (!parser.ParseFromString(text, &config) || errors.warnings() > 0)
        return Fail("not a complete GameConfigAll", source.string());

    std::string encoded;
    if (!config.SerializeToString(&encoded)) return Fail("cannot encode", config.InitializationErrorString());

    // Read the bytes back the way the game does.
    corvan::GameConfigAll reread;
    if (!reread.ParsePartialFromString(encoded)) return Fail("the encoded message does not parse", "");
    if (!reread.IsInitialized()) return Fail("the encoded message misses fields", reread.InitializationErrorString());
    if (!google::protobuf::util::MessageDifferencer::Equals(config, reread))
        return Fail("the encoded message reads back different", "");

    std::string packed, unpacked;
    if (!Deflate(encoded, packed)) return Fail("cannot compress", "");
    if (!Inflate(packed, encoded.size(), unpacked) || unpacked != encoded)
        return Fail("the compressed stream does not inflate back", "");

    std::error_code ec;
    std::filesystem::create_directories(destination.parent_path(), ec);
    const std::filesystem::path temporary = destination.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << packed;
        out.flush();
        if (!out) return Fail("cannot write", temporary.string());
    }
    std::filesystem::rename(temporary, destination, ec);
    if (ec) return Fail("cannot rename onto", destination.string() + ": " + ec.message());
    return EXIT_SUCCESS;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: vantle_configpack SOURCE.txtpb DESTINATION\n", stderr);
        return 2;
    }
    int status = Pack(argv[1], argv[2]);
    if (status != EXIT_SUCCESS) {
        std::error_code ignored;
        std::filesystem::remove(argv[2], ignored);  // no stale file from an older source
    }
    google::protobuf::ShutdownProtobufLibrary();
    return status;
}
