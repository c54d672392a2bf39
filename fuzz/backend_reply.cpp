// Fuzz target: a backend reply as the game takes it. The first byte picks the operation (low bits) and whether
// the rest is enciphered here first (bit 7: then it reaches the envelope reader; clear: the raw text goes to the
// Base64 and AES layers as it came). As the transport does: quotes removed, deciphered, the history repair,
// the envelope read, the secrets masked for the log, the data handed to the operation's reply handler. Every
// reply record also reads the plain text directly, and what it read must write, read and write again to the
// same text.
#include "FuzzSupport.h"

#include "backend/SecretMask.h"
#include "backend/VeskoHandler.h"
#include "backend/protocol/AesUtil.h"
#include "backend/protocol/Base64.h"
#include "backend/protocol/HttpPackage.h"
#include "backend/protocol/OperationTable.h"
#include "backend/protocol/RecordJson.h"
#include "backend/protocol/VeskoDefine.h"

#include <algorithm>
#include <cstdlib>

namespace {
using namespace ThirdInnerSdk;

constexpr const char* kKey = "VantlePuzzle14";
constexpr const char* kIv = "VantleVeskoIV016";

template <class Record>
void RoundTrip(std::string_view text) {
    std::optional<Record> record = ParseRecord<Record>(text);
    if (!record) return;
    // Through nlohmann::json, which also writes the lists of records some replies are.
    const std::string written = DumpJson(nlohmann::json(*record));
    std::optional<Record> again = ParseRecord<Record>(written);
    if (!again || DumpJson(nlohmann::json(*again)) != written) std::abort();
}

ReplyHandlerTable& Handlers() {
    static ReplyHandlerTable table = [] {
        ReplyHandlerTable made;
        VeskoHandler().RegisterMsg(made);
        return made;
    }();
    return table;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        fuzzsupport::QuietLog();
        VeskoSettings settings;
        settings.KEY = kKey;
        settings.IV = kIv;
        VeskoDefine::Set(settings);
        return true;
    }();
    (void)ready;
    if (size == 0) return 0;
    const OPERATION op = kAllOperations[(data[0] & 0x7F) % kAllOperations.size()];
    const std::string rest(fuzzsupport::Text(data + 1, size - 1));

    // The record readers on the text itself.
    ForEachOperation([&](auto row) { RoundTrip<typename decltype(row)::Reply>(rest); });
    RoundTrip<HttpPackage>(rest);
    (void)Base64Decode(rest);

    std::string cipherText = rest;
    if (data[0] & 0x80) cipherText = AesUtil::encryptWithAES(kKey, kIv, rest).value_or("");
    std::erase(cipherText, '"');
    std::optional<std::string> plain = AesUtil::decryptWithAES(VeskoDefine::KEY(), cipherText);
    if (!plain) return 0;
    // What was enciphered comes back exactly (Base64 has no quotes to lose).
    if ((data[0] & 0x80) && *plain != rest) std::abort();
    if (VeskoHandler::IsHistory(op)) *plain = VeskoHandler::RepairHistoryText(std::move(*plain));
    std::optional<HttpPackage> package = ParseRecord<HttpPackage>(*plain);
    if (!package) return 0;
    (void)MaskSecrets(op, *plain);
    if (!package->IsSuccess() || !package->HasData()) return 0;
    try {
        Handlers().at(op)(package->DataText());
    } catch (const std::exception&) {
        // The transport guards the handler the same way (GameUtil::TryCatchAction).
    }
    return 0;
}
