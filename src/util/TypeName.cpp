#include "util/TypeName.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace util_detail {
namespace {

// std::string spelled in full is unreadable in a log line.
void Shorten(std::string& name, const std::string& from, const std::string& to) {
    for (std::size_t at = name.find(from); at != std::string::npos; at = name.find(from, at + to.size()))
        name.replace(at, from.size(), to);
}

}  // namespace

std::string Demangle(const char* mangled) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> text(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && text ? std::string(text.get()) : std::string(mangled);
    Shorten(name, "std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >", "std::string");
    Shorten(name, "std::__cxx11::", "std::");
    return name;
}

std::string ShortName(const std::string& qualified) {
    // Cut template arguments first, then everything up to the last "::" outside them.
    std::string name = qualified.substr(0, qualified.find('<'));
    std::size_t colon = name.rfind("::");
    if (colon != std::string::npos) name = name.substr(colon + 2);
    return name;
}

}  // namespace util_detail
