#pragma once
// The XML property lists of the language table: a dict of language name → dict of text key → text.
//
//   <plist version="1.0"><dict>
//     <key>ENGLISH</key><dict><key>LB_GAME_TIP</key><string>Tap matching neighbours</string></dict>
//   </dict></plist>
//
// The first <dict> of the document is the top level. A dict's element children are taken in pairs, a key
// element (its text is the key) and a value element: <dict> a nested table, <array> a list, anything else a
// text, decoded by DecodePlistText. Pure; any thread.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

class PlistDict;

// A text, a table or a list. Tables are shared and never change once read.
struct PlistValue {
    std::variant<std::string, std::shared_ptr<const PlistDict>, std::vector<PlistValue>> value;

    const std::string* AsString() const { return std::get_if<std::string>(&value); }
    const PlistDict* AsDict() const {
        const auto* dict = std::get_if<std::shared_ptr<const PlistDict>>(&value);
        return dict ? dict->get() : nullptr;
    }
    const std::vector<PlistValue>* AsArray() const { return std::get_if<std::vector<PlistValue>>(&value); }
};

// Keys in file order, with a look-up by key. A key that appears twice keeps its first place and its last value.
class PlistDict {
public:
    const PlistValue* Find(std::string_view key) const;
    bool Contains(std::string_view key) const { return Find(key) != nullptr; }
    // The entries in file order.
    const std::vector<std::pair<std::string, PlistValue>>& Entries() const { return entries_; }
    std::size_t Size() const { return entries_.size(); }
    // Adds or replaces `key`; false when it replaced an earlier value.
    bool Put(std::string key, PlistValue value);

private:
    std::vector<std::pair<std::string, PlistValue>> entries_;
    std::unordered_map<std::string, std::size_t> index_;
};

// A stored text as shown: "&#39;" → ', "&amp;" → &, "&quot;" → ", "&apos;" → ', "&lt;" → <, "&gt;" → >,
// "<R>" → "<r>", "<r>" → line feed, then every pair of blanks → one blank (one pass), in that order.
std::string DecodePlistText(std::string text);

// The language document inside an inflated buffer: everything after the last "plist>" is filler and goes, and
// "plist>" is put back. Nothing when the buffer has no "plist>" at all.
std::optional<std::string> TrimPlistFiller(std::string_view buffer);

// The top-level dict of `document`, or nothing when it is not well-formed XML or has no <dict> (`error` then says
// where). Also gives `warnings` (a key without a value, a key given twice) when asked.
std::optional<PlistDict> ParsePlist(std::string_view document, std::string* error = nullptr,
                                    std::vector<std::string>* warnings = nullptr);
