// Fuzz target: the language table. The first byte chooses the form of the rest: bit 0 clear, the bytes are the
// packed file itself ("Data/Lang", a zlib stream); set, they are the property list's text, packed here first so
// that the reader gets past the stream's checksum. The table is loaded as the game loads it and texts are looked
// up with replacements; the property list reader also gets the bytes as a document of its own.
#include "FuzzSupport.h"

#include "config/ZlibData.h"
#include "lang/LangProxy.h"
#include "lang/PropertyList.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {
void Visit(const PlistValue& value, int depth) {
    if (depth > 64) return;
    if (const PlistDict* dict = value.AsDict()) {
        for (const auto& [key, item] : dict->Entries()) {
            (void)dict->Find(key);
            Visit(item, depth + 1);
        }
    } else if (const auto* list = value.AsArray()) {
        for (const PlistValue& item : *list) Visit(item, depth + 1);
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (fuzzsupport::QuietLog(), true);
    (void)quiet;
    if (size == 0) return 0;
    const std::string_view rest = fuzzsupport::Text(data + 1, size - 1);
    const bool plain = (data[0] & 1) != 0;

    if (plain) {
        if (std::optional<std::string> document = TrimPlistFiller(rest)) {
            std::vector<std::string> warnings;
            if (std::optional<PlistDict> top = ParsePlist(*document, nullptr, &warnings))
                Visit(PlistValue{std::make_shared<const PlistDict>(std::move(*top))}, 0);
            (void)DecodePlistText(*document);
        }
    }

    LangProxy& lang = LangProxy::Instance();
    lang.currentLang = (data[0] & 2) ? "CHINESESIMPLIFIED" : "ENGLISH";
    if (!lang.LoadText(plain ? corvan::DeflateZlib(rest) : std::string(rest))) return 0;
    for (const std::string& language : lang.getAllKey()) (void)language;
    for (const char* key : {LangProxy::LB_GAME_TIP, LangProxy::LB_GUIDE_1, LangProxy::DIALOG_EXITAFFIRM_TITLE, "",
                            "%date%", "LB_"}) {
        (void)lang.getText(std::string_view(key), std::map<std::string, std::string>{{"date", "2024/05/01"}, {"", "x"}});
        (void)lang.getText(std::string_view(key), std::vector<std::string>{"date", LangProxy::LB_GAME_TIP, "odd"});
        (void)lang.getTexts(key);
        (void)lang.IsLangKey(key);
    }
    (void)lang.IsChinese();
    return 0;
}
