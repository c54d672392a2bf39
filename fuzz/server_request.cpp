// Fuzz target: a request to the reference server, as its HTTP layer hands one to the protocol edge. The first
// byte picks the operation path and whether the rest is enciphered here first (bit 7; clear, the raw bytes reach
// the Base64 and AES layers); what remains is the request body, sent with a logged-in account's token. No
// request may break the server's storage (an answer 500).
#include "FuzzSupport.h"

#include "backend/protocol/AesUtil.h"
#include "engine/core/Log.h"
#include "server/ApiEndpoint.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

struct Harness {
    refserver::ServerConfig config;
    std::unique_ptr<refserver::Storage> storage;
    std::unique_ptr<refserver::Random> random;
    std::unique_ptr<refserver::Service> service;
    std::unique_ptr<refserver::ApiEndpoint> endpoint;
    std::string token;

    Harness() {
        fuzzsupport::QuietLog();
        config.KEY = "VantlePuzzle14";
        config.IV = "VantleVeskoIV016";
        config.database = fuzzsupport::ScratchDir() / "server.db";
        config.economy.battle.robChance = 0.5;
        config.economy.battle.robMinIntervalS = 0;
        config.economy.redraw.threshold = 100;
        storage = std::make_unique<refserver::Storage>(config.database, 1);
        random = std::make_unique<refserver::Random>(1);
        service = std::make_unique<refserver::Service>(*storage, config.economy, *random, refserver::Service::SystemClock,
                                                       false);
        endpoint = std::make_unique<refserver::ApiEndpoint>(config, *service);
        refserver::HttpReply start = endpoint->Handle(
            "user/start", "", *ThirdInnerSdk::AesUtil::encryptWithAES(config.KEY, config.IV, R"({"uuid":"fuzz"})"));
        std::optional<std::string> plain = ThirdInnerSdk::AesUtil::decryptWithAES(config.KEY, config.IV, start.body);
        std::string text = plain.value_or("");
        auto at = text.find("\"token\":\"");
        if (at != std::string::npos) token = text.substr(at + 9, 64);
    }
    ~Harness() {
        endpoint.reset();
        service.reset();
        storage.reset();
    }
};

const char* const kPaths[] = {"user/start",  "award/wheel", "credit/wheel",  "user/redraw", "user/history",
                              "world/heart", "world/user",  "world/history", "world/add",   "nothing"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness harness;
    if (size == 0) return 0;
    uint8_t pick = data[0];
    std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
    if (pick & 0x80) body = *ThirdInnerSdk::AesUtil::encryptWithAES(harness.config.KEY, harness.config.IV, body);
    refserver::HttpReply reply = harness.endpoint->Handle(kPaths[(pick & 0x7F) % 10], harness.token, body);
    if (reply.status == 500) std::abort();  // a request must never break the server's storage
    return 0;
}
