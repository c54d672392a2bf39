// vantle_langpack: packs the language table, a readable XML property list, into "Data/Lang": the document
// (comments dropped) as one zlib stream. The build fails, naming the language and key, when the document is not
// well-formed, is not a table of languages of texts, gives a key twice, or when a required language lacks a key
// another one has or fills other placeholders ("%name%", "{0}") than it.
//
//   vantle_langpack assets/lang/Lang.plist res/Data/Lang --languages ENGLISH,CHINESESIMPLIFIED

#include <pugixml.hpp>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace {

struct Language {
    std::string name;
    std::vector<std::pair<std::string, std::string>> texts;  // file order
};

// Prints each problem as it is found and counts it, so one run can report many. The checks do not
// stop the program themselves: Pack must look at errors() once they are done and before it writes
// anything.
class Checker {
public:
    explicit Checker(std::string file) : file_(std::move(file)) {}

    void Error(const std::string& message) {
        std::fprintf(stderr, "vantle_langpack: %s: %s\n", file_.c_str(), message.c_str());
        ++errors_;
    }
    int errors() const { return errors_; }

private:
    std::string file_;
    int errors_ = 0;
};

// Skips the nodes that are not elements, such as text, so that keys and values alternate strictly
// by index in the result.
std::vector<pugi::xml_node> Elements(const pugi::xml_node& node) {
    std::vector<pugi::xml_node> out;
    for (pugi::xml_node child : node.children())
        if (child.type() == pugi::node_element) out.push_back(child);
    return out;
}

// The placeholders a text fills: "%name%" and "{0}"-style items, sorted.
std::multiset<std::string> Placeholders(const std::string& text) {
    // Matches "%name%" and also "{0}" or "{0:00}", but not the lone sign in "100%". Callers
    // compare the multisets, so word order may differ between languages while the number of uses
    // may not: "{0} {0}" is not equal to "{0}".
    static const std::regex kItem(R"(%[A-Za-z0-9_]+%|\{[0-9]+[^}]*\})");
    std::multiset<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), kItem); it != std::sregex_iterator(); ++it)
        found.insert(it->str());
    return found;
}

// Reads the table as alternating key and value elements on two levels. A wrong root ends the
// reading at once; a bad pair is reported and skipped, so later ones are still checked. The result
// may therefore be partial, and is complete only if check has counted no errors.
std::vector<Language> ReadLanguages(const pugi::xml_document& xml, Checker& check) {
    std::vector<Language> languages;
    pugi::xml_node plist = xml.child("plist");
    if (!plist) {
        check.Error("the document is not a <plist>");
        return languages;
    }
    std::vector<pugi::xml_node> top = Elements(plist);
    if (top.size() != 1 || std::string_view(top[0].name()) != "dict") {
        check.Error("<plist> must hold exactly one <dict>");
        return languages;
    }
    std::vector<pugi::xml_node> pairs = Elements(top[0]);
    if (pairs.size() % 2) check.Error("the top <dict> has a key without a value");
    std::set<std::string> names;
    // The bound i + 1 leaves out a last key without a value, already reported above: with three
    // elements only the pair at 0 and 1 is read.
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
        Language language{pairs[i].text().get(), {}};
        if (std::string_view(pairs[i].name()) != "key" || language.name.empty()) {
            check.Error("element " + std::to_string(i + 1) + " of the top <dict> must be a non-empty <key>");
            continue;
        }
        // A repeated language is reported but still read, so problems inside it show up in the
        // same run.
        if (!names.insert(language.name).second) check.Error("language " + language.name + " is given twice");
        if (std::string_view(pairs[i + 1].name()) != "dict") {
            check.Error("language " + language.name + " must be a <dict>");
            continue;
        }
        std::vector<pugi::xml_node> entries = Elements(pairs[i + 1]);
        if (entries.size() % 2) check.Error(language.name + ": a key without a value at the end");
        std::set<std::string> keys;
        for (std::size_t k = 0; k + 1 < entries.size(); k += 2) {
            std::string key = entries[k].text().get();
            if (std::string_view(entries[k].name()) != "key" || key.empty()) {
                check.Error(language.name + ": element " + std::to_string(k + 1) + " must be a non-empty <key>");
                continue;
            }
            if (!keys.insert(key).second) check.Error(language.name + ": key \"" + key + "\" is given twice");
            // Child elements are refused because text().get() below returns a single run of text,
            // not the text of nested elements. An empty <string> is accepted.
            if (std::string_view(entries[k + 1].name()) != "string" || !Elements(entries[k + 1]).empty()) {
                check.Error(language.name + ": \"" + key + "\" must be a plain <string>");
                continue;
            }
            language.texts.emplace_back(key, entries[k + 1].text().get());
        }
        languages.push_back(std::move(language));
    }
    return languages;
}

// Compares the required languages with each other; other languages in the table are not compared,
// and an empty list checks nothing. The pointers refer to elements of languages, which must not be
// resized while they are in use.
void CheckRequired(const std::vector<Language>& languages, const std::vector<std::string>& required, Checker& check) {
    std::map<std::string, const Language*> byName;
    for (const Language& language : languages) byName[language.name] = &language;
    std::vector<const Language*> present;
    for (const std::string& name : required) {
        if (!byName.count(name)) check.Error("required language " + name + " is missing");
        else present.push_back(byName[name]);
    }
    for (const Language* a : present) {
        std::map<std::string, std::string> aTexts(a->texts.begin(), a->texts.end());
        // Both orders of a pair are visited, because a missing key shows only when the language
        // that has it is a.
        for (const Language* b : present) {
            if (a == b) continue;
            std::map<std::string, std::string> bTexts(b->texts.begin(), b->texts.end());
            for (const auto& [key, text] : aTexts) {
                auto other = bTexts.find(key);
                if (other == bTexts.end()) {
                    check.Error(b->name + " lacks \"" + key + "\" (" + a->name + " has it)");
                } else if (a < b && Placeholders(text) != Placeholders(other->second)) {
                    check.Error("\"" + key + "\" fills other placeholders in " + a->name + " than in " + b->name);
                }
            }
        }
    }
}

// Drops empty items but does not trim spaces: "A,,B," gives "A" and "B", while "A, B" gives "A"
// and " B".
std::vector<std::string> Split(const std::string& list) {
    std::vector<std::string> out;
    std::stringstream in(list);
    for (std::string item; std::getline(in, item, ',');)
        if (!item.empty()) out.push_back(item);
    return out;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "vantle_langpack: %s\n", message.c_str());
    return EXIT_FAILURE;
}

// Works strictly in the order parse, check, save, compress, write, rename, so the destination is
// not touched until the packed bytes are complete on disk under another name.
int Pack(const std::filesystem::path& source, const std::filesystem::path& destination,
         const std::vector<std::string>& required) {
    std::ifstream in(source, std::ios::binary);
    if (!in) return Fail("cannot open " + source.string());
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};

    pugi::xml_document xml;
    // parse_default already leaves comments out. The declaration and doctype must be asked for, or
    // they would be missing from the saved document.
    pugi::xml_parse_result parsed = xml.load_buffer(text.data(), text.size(),
                                                    pugi::parse_default | pugi::parse_declaration | pugi::parse_doctype,
                                                    pugi::encoding_utf8);
    if (!parsed) {
        // The parser gives a byte offset, so the line is one more than the newlines before it; the
        // min keeps the end of the count inside the text.
        std::size_t line = 1 + std::count(text.begin(), text.begin() + std::min<std::size_t>(parsed.offset, text.size()), '\n');
        return Fail(source.string() + ":" + std::to_string(line) + ": " + parsed.description());
    }
    Checker check(source.string());
    std::vector<Language> languages = ReadLanguages(xml, check);
    CheckRequired(languages, required, check);
    if (check.errors()) return Fail(std::to_string(check.errors()) + " problem(s) in " + source.string());

    // The document the game reads: comments gone, layout kept readable.
    std::ostringstream document;
    xml.save(document, "  ", pugi::format_indent, pugi::encoding_utf8);
    const std::string plain = document.str();

    // compressBound gives the worst-case length, so the buffer is large enough. compress2 then
    // sets size to the length really used, and the resize below cuts off the unused tail.
    uLongf size = compressBound(static_cast<uLong>(plain.size()));
    std::string packed(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(plain.data()),
                  static_cast<uLong>(plain.size()), Z_BEST_COMPRESSION) != Z_OK)
        return Fail("cannot compress");
    packed.resize(size);

    std::error_code ec;
    // The result is not looked at here: if the folder is really missing, opening the temporary
    // file fails and is reported. For a bare file name the parent path is empty and no folder is
    // needed.
    std::filesystem::create_directories(destination.parent_path(), ec);
    // Lies beside the destination, so the rename stays within one folder.
    const std::filesystem::path temporary = destination.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << packed;
        // Pushes buffered bytes out before the test, so a write error is seen. The stream is
        // closed at the end of this block, before the rename.
        out.flush();
        if (!out) return Fail("cannot write " + temporary.string());
    }
    std::filesystem::rename(temporary, destination, ec);
    if (ec) return Fail("cannot rename onto " + destination.string() + ": " + ec.message());
    return EXIT_SUCCESS;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> positional, required;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--languages" && i + 1 < argc) required = Split(argv[++i]);
        else positional.push_back(arg);
    }
    if (positional.size() != 2) {
        std::fputs("usage: vantle_langpack SOURCE.plist DESTINATION [--languages NAME,NAME...]\n", stderr);
        return 2;
    }
    int status = Pack(positional[0], positional[1], required);
    // A usage error has returned earlier, so the old output is removed only after a real attempt
    // to pack has failed.
    if (status != EXIT_SUCCESS) {
        std::error_code ignored;
        std::filesystem::remove(positional[1], ignored);  // no stale file from an older source
    }
    return status;
}
