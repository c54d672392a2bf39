/*
 * Picks the language, loads the packed text table and answers text look-ups from it. Init chooses
 * the language first, because LoadText then fits currentLang to the languages the table really
 * has. Loading runs in stages (inflate, decode, trim, parse), and isInited becomes true only when
 * all have succeeded. Each text request goes through Lookup and CurrentTable, which can itself
 * change currentLang, so even reading a text may alter the state.
 */
#include "lang/LangProxy.h"

#include "config/Res.h"
#include "config/SaveFileStore.h"
#include "config/ZlibData.h"
#include "engine/core/Log.h"
#include "lang/DeviceLanguage.h"
#include "bus/Message.h"
#include "bus/MsgType.h"
#include "util/GameUtil.h"

#include <algorithm>

namespace {

// Invalid UTF-8 sequences become U+FFFD, as a text decoder does.
std::string DecodeUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        // The high bits of the first byte give the sequence length. A continuation byte (0x80 to
        // 0xBF) cannot start a sequence and gives 0, which counts as invalid.
        std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        bool valid = length > 0 && i + length <= bytes.size();
        for (std::size_t k = 1; valid && k < length; ++k)
            valid = (static_cast<unsigned char>(bytes[i + k]) & 0xC0) == 0x80;
        if (valid && length > 1) {
            // Overlong forms, surrogates and values past U+10FFFF are invalid too.
            std::uint32_t cp = c & (0x7F >> length);
            // The mask above leaves the payload bits of the first byte, and each further byte adds
            // six. E2 82 AC: 0x2, then 0x82, then 0x20AC.
            for (std::size_t k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
            // Smallest code point for each length, indexed by length; C0 80 decodes to 0, below
            // 0x80, and is rejected as overlong.
            static constexpr std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
            valid = cp >= kMin[length] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        }
        if (!valid) {
            out += "\xEF\xBF\xBD";
            // Only one byte is skipped, so a valid character right after a broken one survives. A
            // sequence cut off after E2 82 gives two replacement characters.
            ++i;
            continue;
        }
        out.append(bytes.substr(i, length));
        i += length;
    }
    return out;
}

std::string Trim(std::string_view text) {
    constexpr std::string_view kBlank = " \t\r\n\v\f";
    std::size_t first = text.find_first_not_of(kBlank);
    if (first == std::string_view::npos) return {};
    std::size_t last = text.find_last_not_of(kBlank);
    return std::string(text.substr(first, last - first + 1));
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    // An empty pattern matches at every position, so the loop below would never end.
    if (from.empty()) return;
    // The search goes on behind the inserted text, so a value that contains its own placeholder is
    // not expanded again and again.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

// Each source overwrites the one before, so the order of the steps is the priority. With device
// CHINESE, stored "ENGLISH" and no override the result is ENGLISH.
void LangProxy::ChooseLanguage() {
    currentLang = deviceLanguage_ ? deviceLanguage_() : DeviceLanguage();
    if (currentLang == "CHINESE") currentLang = "CHINESESIMPLIFIED";

    // The launch reads the language before it opens the save file for the player record: open it now (opening
    // again later reads the same file) so that the player's choice is not lost on the way.
    SaveFileStore& store = SaveFileStore::Instance();
    if (!store.IsInitialised()) store.Init();
    std::string stored = store.Get<std::string>(KEY_LANG, "");
    if (!stored.empty()) currentLang = stored;

    if (!override_.empty()) currentLang = override_;
}

namespace {
// One line for the log instead of the whole document: "2 languages (ENGLISH 212 texts, CHINESE 212 texts), 41830
// bytes".
std::string Summary(const PlistDict& table, std::size_t bytes) {
    std::string languages;
    for (const auto& [name, value] : table.Entries()) {
        if (!languages.empty()) languages += ", ";
        const PlistDict* texts = value.AsDict();
        languages += name + " " + std::to_string(texts ? texts->Size() : 0) + " texts";
    }
    return std::to_string(table.Size()) + (table.Size() == 1 ? " language (" : " languages (") + languages + "), " +
           std::to_string(bytes) + " bytes";
}
}  // namespace

void LangProxy::Init(std::function<void()> onComplete) {
    ChooseLanguage();
    corvan::Res::LoadAsync<engine::Bytes>(
        kResourcePath, corvan::LoadType::Bytes,
        [onComplete = std::move(onComplete)](std::shared_ptr<const engine::Bytes> asset) {
            if (asset) {
                Instance().LoadText(std::string_view(reinterpret_cast<const char*>(asset->data()), asset->size()));
            } else {
                engine::Log::Error("Lang Asset is null!");
            }
            if (onComplete) GameUtil::TryCatchAction(onComplete);
        },
        corvan::Res::GROUP_DATA);
}

bool LangProxy::LoadText(std::string_view asset) {
    // Cleared first, so that every early return below leaves look-ups answering with the bare key.
    // texts keeps the previous table after a failure, and getAllKey still lists its languages.
    isInited = false;
    std::string error;
    std::optional<std::string> inflated = corvan::InflateZlib(asset, &error);
    if (!inflated) {
        engine::Log::Error("LoadText failed: " + error);
        return false;
    }
    std::optional<std::string> document = TrimPlistFiller(DecodeUtf8(*inflated));
    if (!document) {
        engine::Log::Error("LoadText failed: no closing plist tag");
        return false;
    }
    std::vector<std::string> warnings;
    std::optional<PlistDict> table = ParsePlist(*document, &error, &warnings);
    // Logged before the result is checked, so the warnings also appear when parsing fails.
    for (const std::string& warning : warnings) engine::Log::Warning("LoadText: " + warning);
    if (!table) {
        engine::Log::Error("LoadText failed: " + error);
        return false;
    }
    // Replaced only after a successful parse. Pointers obtained from CurrentTable lead into the
    // old table and end with it unless someone else shares it.
    texts = std::make_shared<const PlistDict>(std::move(*table));
    engine::Log::Info("LoadText: " + Summary(*texts, document->size()));
    const PlistValue* current = texts->Find(currentLang);
    if (!current || !current->AsDict()) {
        if (std::optional<std::string> contained = ContainedLanguage(currentLang)) currentLang = *contained;
    }
    isInited = true;
    return true;
}

// The file's name must be part of the wanted one, not the reverse: CHINESESIMPLIFIED finds
// CHINESE, but CHINESE does not find CHINESESIMPLIFIED. Among several matches the first in file
// order wins.
std::optional<std::string> LangProxy::ContainedLanguage(std::string_view language) const {
    if (!texts) return std::nullopt;
    for (const auto& [name, value] : texts->Entries())
        if (language.find(name) != std::string_view::npos) return name;
    return std::nullopt;
}

const PlistDict* LangProxy::CurrentTable() {
    if (!texts || !isInited) return nullptr;
    const PlistValue* current = texts->Find(currentLang);
    if (current && current->AsDict()) return current->AsDict();
    // LoadText has already narrowed once, but ChangeLanguage may since have set a name the table
    // lacks.
    if (!current) {
        if (std::optional<std::string> contained = ContainedLanguage(currentLang)) {
            currentLang = *contained;
            // Find cannot give null here, as the name was just taken from the table's own entries.
            if (const PlistDict* table = texts->Find(currentLang)->AsDict()) return table;
        }
    }
    // The default table is only borrowed: currentLang stays, so IsChinese still answers for the
    // chosen language.
    const PlistValue* fallback = texts->Find(DefaultLang);
    return fallback ? fallback->AsDict() : nullptr;
}

std::string LangProxy::Lookup(std::string_view key, const std::vector<std::pair<std::string, std::string>>& replaces) {
    // Nothing loaded: keys are shown exactly as they are.
    if (!texts || !isInited) return std::string(key);
    std::string result(key);
    if (const PlistDict* table = CurrentTable()) {
        const PlistValue* text = table->Find(key);
        if (text && text->AsString()) result = *text->AsString();
    }
    // Replacements run one after another on the same string, so a later one also acts on text an
    // earlier one put in: with a = "%b%" and b = "x", "%a%" ends as "x".
    for (const auto& [name, value] : replaces) ReplaceAll(result, "%" + name + "%", value);
    return result;
}

std::string LangProxy::getText(std::string_view key, const std::map<std::string, std::string>& replaces) {
    return Lookup(key, {replaces.begin(), replaces.end()});
}

std::string LangProxy::getText(const char* key, const std::map<std::string, std::string>& replaces) {
    // Building a string_view from a null pointer is undefined, so null has to be caught before the
    // other overload is called.
    if (!key) return {};
    return getText(std::string_view(key), replaces);
}

std::string LangProxy::getText(std::string_view key, const std::vector<std::string>& replaceParams) {
    std::vector<std::pair<std::string, std::string>> replaces;
    for (std::size_t i = 0; i + 1 < replaceParams.size(); i += 2)
        replaces.emplace_back(replaceParams[i], getText(std::string_view(replaceParams[i + 1])));
    return Lookup(key, replaces);
}

std::vector<std::string> LangProxy::getTexts(std::string_view key) {
    std::vector<std::string> found;
    const PlistDict* table = CurrentTable();
    if (!table) return found;
    // A blank key trims to an empty part, which every name contains, so all string texts of the
    // table are returned.
    std::string part = Trim(key);
    for (const auto& [name, value] : table->Entries())
        if (name.find(part) != std::string::npos && value.AsString()) found.push_back(*value.AsString());
    return found;
}

// Compares the result with the key, so a key whose text equals itself counts as having none, as
// does any key before a table is loaded.
bool LangProxy::IsLangKey(std::string_view key) { return getText(key) != key; }

bool LangProxy::IsChinese() const {
    return currentLang == "CHINESE" || currentLang == "CHINESESIMPLIFIED" || currentLang == "CHINESETRADITIONAL";
}

void LangProxy::ChangeLanguage(const std::string& language) {
    // Set before the message is sent, so that listeners fetching their texts in answer to it get
    // the new language.
    currentLang = language;
    SaveFileStore::Instance().Set<std::string>(KEY_LANG, language);
    UI::Message::Send(UI::MsgType::CHANGE_LANGUAGE);
}

std::vector<std::string> LangProxy::getAllKey() const {
    std::vector<std::string> names;
    if (!texts) return names;
    for (const auto& [name, value] : texts->Entries()) names.push_back(name);
    return names;
}

void LangProxy::SetLanguageOverride(std::string_view language) {
    // Takes effect only when ChooseLanguage next runs. An unrecognised locale becomes "UNKNOWN",
    // which is not empty and so still beats the other sources.
    override_ = LanguageFromName(language);
    if (override_ == "CHINESE") override_ = "CHINESESIMPLIFIED";
}

// An empty function brings back the locale of the environment.
void LangProxy::SetDeviceLanguageSource(std::function<std::string()> source) { deviceLanguage_ = std::move(source); }
