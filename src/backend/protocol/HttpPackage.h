#pragma once
// The reply envelope: the deciphered reply text is its JSON.

#include "backend/protocol/RecordJson.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ThirdInnerSdk {

inline constexpr int32_t kCodeSuccess = 200;

struct HttpPackage {
    std::string msg;      // error text when code is not 200
    int32_t code = 0;     // 200 = success
    nlohmann::json data;  // the operation's reply record; null when absent

    bool IsSuccess() const { return code == kCodeSuccess; }
    // A success envelope without data cannot be handed to a reply handler.
    bool HasData() const { return !data.is_null() && !data.is_discarded(); }
    // The JSON text of `data`, as the reply handlers take it.
    std::string DataText() const { return DumpJson(data); }
};

void from_json(const nlohmann::json& j, HttpPackage& r);
void to_json(nlohmann::json& j, const HttpPackage& r);

// Wraps a reply record (or an array of them) in a success envelope.
template <class T>
HttpPackage SuccessPackage(const T& record) {
    HttpPackage package;
    package.code = kCodeSuccess;
    to_json(package.data, record);
    return package;
}

template <class T>
HttpPackage SuccessPackage(const std::vector<T>& records) {
    HttpPackage package;
    package.code = kCodeSuccess;
    package.data = nlohmann::json::array();
    for (const T& record : records) {
        nlohmann::json element;
        to_json(element, record);
        package.data.push_back(std::move(element));
    }
    return package;
}

HttpPackage ErrorPackage(int32_t code, std::string msg);

}  // namespace ThirdInnerSdk
