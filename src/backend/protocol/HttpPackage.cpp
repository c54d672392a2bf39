/*
 * Maps the reply envelope to and from JSON and builds error envelopes, whose data stays null, so
 * HasData is false for them.
 */
#include "backend/protocol/HttpPackage.h"

namespace ThirdInnerSdk {

void from_json(const nlohmann::json& j, HttpPackage& r) {
    record_json::Reader{j}("msg", r.msg)("code", r.code)("data", r.data);
}

void to_json(nlohmann::json& j, const HttpPackage& r) { j = {{"msg", r.msg}, {"code", r.code}, {"data", r.data}}; }

HttpPackage ErrorPackage(int32_t code, std::string msg) {
    HttpPackage package;
    package.code = code;
    package.msg = std::move(msg);
    return package;
}

}  // namespace ThirdInnerSdk
