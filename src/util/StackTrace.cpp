/*
 * Captures the raw return addresses with backtrace, then turns each one into text: a demangled
 * symbol, else a module name, else a bare address.
 */
#include "util/StackTrace.h"

#include "util/TypeName.h"

#include <cstdint>
#include <cstdio>
#include <dlfcn.h>
#include <execinfo.h>

std::string CurrentStackTrace(int skip, int maxFrames) {
    constexpr int kCapacity = 64;
    void* frames[kCapacity];
    int count = ::backtrace(frames, kCapacity);
    std::string text;
    // Frame 0 is this function itself, so a skip of 2 starts at frame 3; a negative skip counts as
    // 0.
    int first = 1 + (skip > 0 ? skip : 0);
    for (int i = first; i < count && i < first + maxFrames; ++i) {
        if (!text.empty()) text += " <- ";
        Dl_info info{};
        auto address = reinterpret_cast<std::uintptr_t>(frames[i]);
        char offset[32];
        // dladdr can succeed without naming a symbol, so both fields are checked before the offset
        // is taken from them.
        if (::dladdr(frames[i], &info) && info.dli_sname && info.dli_saddr) {
            std::snprintf(offset, sizeof offset, "+0x%zx", std::size_t(address - reinterpret_cast<std::uintptr_t>(info.dli_saddr)));
            text += util_detail::Demangle(info.dli_sname) + offset;
        } else if (info.dli_fname) {
            std::string module = info.dli_fname;
            // With no slash, rfind gives npos, and npos + 1 wraps to 0, which keeps the whole
            // name.
            module = module.substr(module.rfind('/') + 1);
            std::snprintf(offset, sizeof offset, "+0x%zx", std::size_t(address - reinterpret_cast<std::uintptr_t>(info.dli_fbase)));
            text += module + offset;
        } else {
            std::snprintf(offset, sizeof offset, "0x%zx", std::size_t(address));
            text += offset;
        }
    }
    return text.empty() ? "unavailable" : text;
}
