/*
 * Reads XML property lists into nested PlistDict tables. TrimPlistFiller cuts a raw buffer down to
 * its document. ParsePlist has pugixml build the tree and gives the first dict to Reader, whose
 * Dict and Value call each other down the nesting. Leaf texts pass through DecodePlistText, while
 * keys are stored without it.
 */
#include "lang/PropertyList.h"

#include <pugixml.hpp>

#include <algorithm>

// The index maps a key to its position in entries_, so entries must not be removed or reordered.
// The returned pointer refers into entries_, and a later Put may grow that vector and leave it
// dangling.
const PlistValue* PlistDict::Find(std::string_view key) const {
    auto it = index_.find(std::string(key));
    return it == index_.end() ? nullptr : &entries_[it->second].second;
}

bool PlistDict::Put(std::string key, PlistValue value) {
    if (auto it = index_.find(key); it != index_.end()) {
        entries_[it->second].second = std::move(value);
        return false;
    }
    // The size before the append is the new entry's position. The key is copied here first because
    // the next line moves it away.
    index_.emplace(key, entries_.size());
    entries_.emplace_back(std::move(key), std::move(value));
    return true;
}

namespace {

// One pass from left to right that does not rescan what it has written: with two blanks → one,
// four blanks become two. `from` must not be empty, or the search would never advance.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    std::size_t at = text.find(from);
    if (at == std::string::npos) return;
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    for (; at != std::string::npos; at = text.find(from, start)) {
        out.append(text, start, at - start);
        out.append(to);
        start = at + from.size();
    }
    out.append(text, start, std::string::npos);
    text = std::move(out);
}

// All the character data below `node`, in document order (walked without recursion: nesting is unbounded).
std::string InnerText(const pugi::xml_node& node) {
    // Goes down to a first child, otherwise on to the next sibling, climbing until there is one
    // and stopping at `node` itself. "A<b>B</b>C" gives "ABC".
    std::string text;
    pugi::xml_node at = node.first_child();
    while (at) {
        if (at.type() == pugi::node_pcdata || at.type() == pugi::node_cdata) text += at.value();
        if (at.type() == pugi::node_element && at.first_child()) {
            at = at.first_child();
            continue;
        }
        while (at && at != node && !at.next_sibling()) at = at.parent();
        if (!at || at == node) break;
        at = at.next_sibling();
    }
    return text;
}

class Reader {
public:
    explicit Reader(std::vector<std::string>* warnings) : warnings_(warnings) {}

    // Any element that is not a dict or array ends up as text, so <integer>5</integer> becomes "5"
    // and an empty element an empty string.
    PlistValue Value(const pugi::xml_node& node, int depth) {
        std::string_view name = node.name();
        // A table nested beyond any sensible depth is read as text rather than risking the stack.
        if (depth < kMaxDepth) {
            if (name == "dict") return PlistValue{std::make_shared<const PlistDict>(Dict(node, depth + 1))};
            if (name == "array") {
                std::vector<PlistValue> items;
                for (pugi::xml_node child = FirstElement(node); child; child = NextElement(child))
                    items.push_back(Value(child, depth + 1));
                return PlistValue{std::move(items)};
            }
        }
        return PlistValue{DecodePlistText(InnerText(node))};
    }

    PlistDict Dict(const pugi::xml_node& node, int depth) {
        PlistDict dict;
        // Pairing goes by position; the key element's own name is not checked. An odd element at
        // the end gets a warning, and the pairs read before it are kept.
        for (pugi::xml_node key = FirstElement(node); key;) {
            pugi::xml_node value = NextElement(key);
            std::string name = InnerText(key);
            if (!value) {
                Warn("key \"" + name + "\" has no value");
                break;
            }
            if (!dict.Put(name, Value(value, depth))) Warn("key \"" + name + "\" is given twice");
            key = NextElement(value);
        }
        return dict;
    }

private:
    // The top dict's values are at depth 0 and each dict or array adds one, so a container at
    // depth 32 is flattened to its text.
    static constexpr int kMaxDepth = 32;

    static pugi::xml_node FirstElement(const pugi::xml_node& node) {
        pugi::xml_node child = node.first_child();
        while (child && child.type() != pugi::node_element) child = child.next_sibling();
        return child;
    }
    static pugi::xml_node NextElement(const pugi::xml_node& node) {
        pugi::xml_node next = node.next_sibling();
        while (next && next.type() != pugi::node_element) next = next.next_sibling();
        return next;
    }
    void Warn(std::string text) {
        if (warnings_) warnings_->push_back(std::move(text));
    }

    // Not owned; null means warnings are dropped.
    std::vector<std::string>* warnings_;
};

}  // namespace

std::string DecodePlistText(std::string text) {
    // The order matters. pugixml has already resolved one level of escapes, so "&amp;lt;" in the
    // file arrives as "&lt;" and becomes "<" here. "<R>" must turn into "<r>" before "<r>" becomes
    // a line feed, and the brackets are decoded before both, so escaped tags break lines too.
    static constexpr std::pair<std::string_view, std::string_view> kReplacements[] = {
        {"&#39;", "'"}, {"&amp;", "&"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&lt;", "<"},
        {"&gt;", ">"},  {"<R>", "<r>"}, {"<r>", "\n"},    {"  ", " "},
    };
    for (const auto& [from, to] : kReplacements) ReplaceAll(text, from, to);
    return text;
}

std::optional<std::string> TrimPlistFiller(std::string_view buffer) {
    constexpr std::string_view kEnd = "plist>";
    std::size_t at = buffer.rfind(kEnd);
    if (at == std::string_view::npos) return std::nullopt;
    return std::string(buffer.substr(0, at + kEnd.size()));
}

std::optional<PlistDict> ParsePlist(std::string_view document, std::string* error,
                                    std::vector<std::string>* warnings) {
    pugi::xml_document xml;
    // load_buffer parses its own copy, leaving the caller's buffer untouched.
    pugi::xml_parse_result parsed =
        xml.load_buffer(document.data(), document.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) {
        if (error) {
            std::string_view before = document.substr(0, std::min<std::size_t>(parsed.offset, document.size()));
            std::size_t line = 1 + std::count(before.begin(), before.end(), '\n');
            *error = std::string(parsed.description()) + " at line " + std::to_string(line);
        }
        return std::nullopt;
    }
    // The search is depth-first with parents before children, so an outer dict is found before
    // those inside it.
    pugi::xml_node top = xml.find_node([](const pugi::xml_node& node) {
        return node.type() == pugi::node_element && std::string_view(node.name()) == "dict";
    });
    if (!top) {
        if (error) *error = "no <dict> element";
        return std::nullopt;
    }
    return Reader(warnings).Dict(top, 0);
}
