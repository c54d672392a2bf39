/*
 * Expands placeholders in one left-to-right pass: Expand copies literal text, cuts each
 * placeholder at '|' into a name and its filters, looks the name up and passes its value through
 * ApplyFilter once per filter. Values travel between filters as strings, so a filter parses its
 * input and formats its result again. Errors raised below Expand carry no position; Expand adds
 * the source and line. The views made by Split and Trim point into the caller's text, which must
 * outlive them.
 */
#include "Template.h"

#include "Colour.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace art {

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Gives at least one part even for empty text, because the end of the text closes a part too;
// callers rely on this when they read element 0. Empty parts are kept: "a||b" cut at '|' gives
// "a", "" and "b".
std::vector<std::string_view> Split(std::string_view s, char sep) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s[i] == sep) {
            parts.push_back(Trim(s.substr(start, i - start)));
            start = i + 1;
        }
    }
    return parts;
}

double Number(std::string_view text) {
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed, so "0.5x" is refused, as are "+1" and an empty text.
    if (ec != std::errc() || end != text.data() + text.size()) {
        throw std::runtime_error("not a number: '" + std::string(text) + "'");
    }
    return value;
}

// Keeps four significant digits. Rounding builds up along a chain: 1 through mul:0.33333 and mul:3
// gives 0.3333, then 0.9999.
std::string FormatNumber(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.4g", v);
    return buffer;
}

std::string ApplyFilter(const std::string& value, std::string_view filter, const Vars& vars) {
    std::vector<std::string_view> parts = Split(filter, ':');
    for (std::size_t i = 1; i < parts.size(); ++i) {
        if (parts[i].empty() || parts[i][0] != '$') continue;
        const auto found = vars.find(parts[i].substr(1));
        if (found == vars.end()) throw std::runtime_error("unknown name '" + std::string(parts[i].substr(1)) + "'");
        // The value goes in after the cut at ':', so a colon inside it cannot add arguments.
        parts[i] = found->second;
    }
    const std::string_view name = parts[0];
    auto want = [&](std::size_t args) {
        if (parts.size() != args + 1) {
            throw std::runtime_error("filter '" + std::string(name) + "' takes " + std::to_string(args) +
                                     " argument(s)");
        }
    };
    if (name == "lighten" || name == "darken") {
        want(1);
        const Colour target = name == "lighten" ? Colour{1, 1, 1, 1} : Colour{0, 0, 0, 1};
        Colour c = ParseColour(value);
        // Both targets are opaque, so the colour's own alpha is put back after the mix.
        const double alpha = c.a;
        c = Mix(c, target, Number(parts[1]));
        c.a = alpha;
        return FormatColour(c);
    }
    if (name == "mix") {
        want(2);
        return FormatColour(Mix(ParseColour(value), ParseColour(parts[1]), Number(parts[2])));
    }
    if (name == "alpha") {
        want(1);
        Colour c = ParseColour(value);
        c.a = Number(parts[1]);
        return FormatColour(c);
    }
    if (name == "add") {
        want(1);
        return FormatNumber(Number(value) + Number(parts[1]));
    }
    if (name == "mul") {
        want(1);
        return FormatNumber(Number(value) * Number(parts[1]));
    }
    throw std::runtime_error("unknown filter '" + std::string(name) + "'");
}

}  // namespace

std::string Expand(std::string_view text, const Vars& vars, std::string_view source) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t open = text.find("{{", pos);
        if (open == std::string_view::npos) {
            out.append(text.substr(pos));
            break;
        }
        out.append(text.substr(pos, open - pos));
        const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(open), '\n');
        const std::string where = std::string(source) + ":" + std::to_string(line) + ": ";
        const std::size_t close = text.find("}}", open + 2);
        if (close == std::string_view::npos) throw std::runtime_error(where + "placeholder is not closed");
        const std::vector<std::string_view> steps = Split(text.substr(open + 2, close - open - 2), '|');
        const auto found = vars.find(steps[0]);
        if (found == vars.end()) throw std::runtime_error(where + "unknown name '" + std::string(steps[0]) + "'");
        std::string value = found->second;
        try {
            for (std::size_t i = 1; i < steps.size(); ++i) value = ApplyFilter(value, steps[i], vars);
        } catch (const std::runtime_error& e) {
            throw std::runtime_error(where + e.what());
        }
        out.append(value);
        // Scanning goes on in the template, so a "{{" inside a value is copied out unexpanded. For
        // "a{{x}}b", open is 1, close is 4 and pos becomes 6.
        pos = close + 2;
    }
    return out;
}

}  // namespace art
