#pragma once
// Event parameters and the texts they become.

#include <any>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>

// Parameters as callers give them: any value, turned into text on the way out.
using AnalyticsParams = std::map<std::string, std::any>;
// Parameters as the analytics services get them.
using AnalyticsTexts = std::map<std::string, std::string>;

namespace analytics_text {

// The text form of a value: texts as they are, integers in decimal, floating point in the shortest form that
// reads back the same, bool as "True"/"False", an empty value as "", anything else as its type's name.
std::string ValueText(const std::any& value);
// Every value of `params` as text; an absent map gives an empty one.
AnalyticsTexts Texts(const AnalyticsParams* params);
// Length in UTF-16 code units of UTF-8 text (a byte that is not UTF-8 counts as one unit).
std::size_t Utf16Length(std::string_view text);
// The longest prefix of at most `units` UTF-16 code units; a character is never split.
std::string Utf16Prefix(std::string_view text, std::size_t units);

}  // namespace analytics_text
