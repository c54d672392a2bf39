#pragma once
// How wire records map to JSON: members named like the fields; reading skips members a record does not
// have and leaves missing (or null) ones at their defaults; a member of the wrong type is an error.
// Every record has from_json/to_json found by nlohmann's lookup, so `json.get<T>()` works too (and throws);
// ParseRecord and WriteRecord are the non-throwing entry points.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ThirdInnerSdk {

// Thrown inside from_json for a member of the wrong type; ParseRecord turns it into an error text.
class RecordError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace record_json {

void Read(const nlohmann::json& value, int32_t& out);
void Read(const nlohmann::json& value, int64_t& out);
void Read(const nlohmann::json& value, bool& out);
void Read(const nlohmann::json& value, std::string& out);
void Read(const nlohmann::json& value, nlohmann::json& out);

template <class T>
void Read(const nlohmann::json& value, T& out) {
    if (!value.is_object()) throw RecordError("expected an object");
    from_json(value, out);
}

template <class T>
void Read(const nlohmann::json& value, std::vector<T>& out) {
    if (!value.is_array()) throw RecordError("expected an array");
    out.clear();
    out.reserve(value.size());
    for (const nlohmann::json& item : value) {
        T element{};
        if (!item.is_null()) Read(item, element);
        out.push_back(std::move(element));
    }
}

// Reads the members of one record: `in("credit", r.credit)` for each field.
class Reader {
public:
    explicit Reader(const nlohmann::json& object);

    template <class T>
    Reader& operator()(const char* name, T& field) {
        auto it = object_.find(name);
        if (it == object_.end() || it->is_null()) return *this;
        try {
            Read(*it, field);
        } catch (const RecordError& error) {
            throw RecordError(std::string("member '") + name + "': " + error.what());
        }
        return *this;
    }

private:
    const nlohmann::json& object_;
};

}  // namespace record_json

// Parses `text` as record T. nullopt, with `error` set when given, for text that is not JSON, not an object
// or has a member of the wrong type.
template <class T>
std::optional<T> ParseRecord(std::string_view text, std::string* error = nullptr) {
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        if (error) *error = "not JSON";
        return std::nullopt;
    }
    try {
        T record{};
        record_json::Read(doc, record);
        return record;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

// The compact JSON text of a JSON value; invalid UTF-8 in texts is replaced, never thrown.
std::string DumpJson(const nlohmann::json& value);

template <class T>
std::string WriteRecord(const T& record) {
    nlohmann::json doc;
    to_json(doc, record);
    return DumpJson(doc);
}

}  // namespace ThirdInnerSdk
