// vantle_jsoncopy: copies a JSON template into the resource folder after checking that it parses, so a broken
// template fails the build with its line and column instead of failing in the game.
//
//   vantle_jsoncopy assets/templates/View/GameView.json res/View/GameView.json

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: vantle_jsoncopy SOURCE.json DESTINATION.json\n", stderr);
        return 2;
    }
    const std::filesystem::path source = argv[1], destination = argv[2];
    std::ifstream in(source, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "vantle_jsoncopy: cannot open %s\n", source.c_str());
        return EXIT_FAILURE;
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    try {
        [[maybe_unused]] const nlohmann::json parsed = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        std::fprintf(stderr, "vantle_jsoncopy: %s: %s\n", source.c_str(), e.what());
        return EXIT_FAILURE;
    }
    std::error_code ec;
    std::filesystem::create_directories(destination.parent_path(), ec);
    const std::filesystem::path temporary = destination.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out) {
            std::fprintf(stderr, "vantle_jsoncopy: cannot write %s\n", temporary.c_str());
            return EXIT_FAILURE;
        }
    }
    std::filesystem::rename(temporary, destination, ec);
    if (ec) {
        std::fprintf(stderr, "vantle_jsoncopy: cannot rename onto %s: %s\n", destination.c_str(), ec.message().c_str());
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
