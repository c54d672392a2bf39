/*
 * Sends enciphered requests to the backend and routes the replies. SendPost starts PostRoutine,
 * which enciphers the body, posts it and passes the outcome to OnReply or OnNetFail; OnReply
 * deciphers the envelope and calls the operation's handler or OnServerFail. Init must have filled
 * the handler table before a reply arrives. Transport failures, refusals by the server and a
 * failed encipherment are broadcast as null, so listeners can tell that the request failed; an
 * unreadable envelope is only logged.
 */
#include "backend/VeskoHttp.h"

#include "analytics/AnalyticsTool.h"
#include "backend/SecretMask.h"
#include "backend/UserSetting.h"
#include "backend/protocol/AesUtil.h"
#include "backend/protocol/HttpPackage.h"
#include "backend/protocol/VeskoDefine.h"
#include "engine/core/Log.h"
#include "lang/PlayerTips.h"
#include "bus/Message.h"
#include "util/GameUtil.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>
#include <vector>

namespace ThirdInnerSdk {
namespace {

// One set of overrides for the process. The mutex guards each field, and the getters return
// copies, so no reference to a guarded text leaves the lock.
struct Overrides {
    std::mutex mutex;
    std::string root;
    std::string caFile;
    double timeoutSeconds = VeskoHttp::kTimeoutSeconds;
};

Overrides& TheOverrides() {
    static Overrides overrides;
    return overrides;
}

std::string OpName(OPERATION op) { return std::string(OperationName(op)); }

void Event(const std::string& name, const std::vector<std::string>& params) {
    AnalyticsTool::inst().EventBuild(name, params);
}

}  // namespace

// ---- Settings --------------------------------------------------------------------------------------------------

void VeskoHttp::SetRootOverride(std::string root) {
    // URL appends the path directly to the root, so the root must end in a slash. An empty root
    // stays empty and means no override.
    if (!root.empty() && root.back() != '/') root += '/';
    Overrides& overrides = TheOverrides();
    std::lock_guard lock(overrides.mutex);
    overrides.root = std::move(root);
}

void VeskoHttp::SetCaFileOverride(std::string caFile) {
    Overrides& overrides = TheOverrides();
    std::lock_guard lock(overrides.mutex);
    overrides.caFile = std::move(caFile);
}

void VeskoHttp::SetTimeoutSeconds(double seconds) {
    Overrides& overrides = TheOverrides();
    std::lock_guard lock(overrides.mutex);
    // Zero, negative, infinite and NaN values bring back the default.
    overrides.timeoutSeconds = std::isfinite(seconds) && seconds > 0 ? seconds : kTimeoutSeconds;
}

std::string VeskoHttp::Root() {
    {
        Overrides& overrides = TheOverrides();
        std::lock_guard lock(overrides.mutex);
        // The override wins when set; the block releases the lock before VeskoDefine is asked.
        if (!overrides.root.empty()) return overrides.root;
    }
    return VeskoDefine::Root();
}

std::string VeskoHttp::CaFile() {
    {
        Overrides& overrides = TheOverrides();
        std::lock_guard lock(overrides.mutex);
        if (!overrides.caFile.empty()) return overrides.caFile;
    }
    return VeskoDefine::CaFile();
}

double VeskoHttp::TimeoutSeconds() {
    Overrides& overrides = TheOverrides();
    std::lock_guard lock(overrides.mutex);
    return overrides.timeoutSeconds;
}

// Empty when there is no root or the operation has no path; PostRoutine then sends nothing.
std::string VeskoHttp::URL(OPERATION op) {
    const std::string root = Root();
    if (root.empty()) return {};
    const std::map<OPERATION, std::string> paths = VeskoDefine::mURLs();
    auto path = paths.find(op);
    if (path == paths.end()) return {};
    return root + std::string(kApiPath) + path->second;
}

// ---- Lifecycle -------------------------------------------------------------------------------------------------

void VeskoHttp::onAwake() { client_ = std::make_unique<engine::HttpClient>(GetEngine()); }

// The client was made with the engine, so it is released together with this component.
void VeskoHttp::OnDestroy() { client_.reset(); }

void VeskoHttp::Init() {
    // Cleared first, so a repeated Init builds the table afresh.
    handers.clear();
    accountHander.RegisterMsg(handers);
}

// The address is fixed here, so a root override made later affects only later requests. The
// routine takes its texts by value because it outlives this call, and references would dangle
// after the first wait.
void VeskoHttp::SendPost(OPERATION op, std::string postData) { StartRoutine(PostRoutine(this, op, URL(op), std::move(postData))); }

// ---- One request -----------------------------------------------------------------------------------------------

engine::Routine VeskoHttp::PostRoutine(VeskoHttp* self, OPERATION op, std::string url, std::string postData) {
    const std::string name = OpName(op);
    if (url.empty()) {
        engine::Log::Warning("VeskoHttp: no backend root is configured; " + name + " is not sent");
        co_return;
    }
    // The event takes the masked text, while the enciphered body below is made from the full text.
    Event(name + "_SEND", {"data", MaskSecrets(op, postData)});

    std::optional<std::string> body = AesUtil::encryptWithAES(VeskoDefine::KEY(), postData);
    if (!body) {
        engine::Log::Error("VeskoHttp: the request of " + name + " cannot be enciphered (check KEY and IV)");
        // Nothing was sent, but the listeners still get the failure signal, as they do after a
        // network error.
        GameUtil::TryCatchAction([&] { UI::Message::Send(op, nullptr); });
        co_return;
    }
    url += "?" + std::to_string(GameUtil::Time::GetMillisecondsByUtcNow());
    // The token is read now: a request built before the account start has been answered carries
    // the token held at that moment.
    engine::HttpHeaders headers = {
        {"User-Agent", "Android Client"},
        {"Content-Type", "application/json;charset=utf-8"},
        {"token", UserSetting::Token()},
        {"salt", ""},
    };

    co_await engine::EndOfFrame();
    // Applied to each request, so a changed CA file counts from the next one on.
    self->client_->SetCaFile(CaFile());
    engine::HttpResult result = co_await self->client_->Post(url, std::move(*body), std::move(headers), TimeoutSeconds());
    // Only the transport is judged here. The HTTP status is not looked at; the server's verdict is
    // the code inside the envelope, which OnReply reads.
    if (!result.isDone || !result.error.empty()) {
        self->OnNetFail(op, url, result.error);
        co_return;
    }
    self->OnReply(op, url, result.text);
}

void VeskoHttp::OnReply(OPERATION op, const std::string& url, const std::string& replyText) {
    const std::string name = OpName(op);
    std::string cipherText = replyText;
    // Quotes around the cipher text are no part of it: "abc" in quotes is deciphered as abc.
    std::erase(cipherText, '"');
    std::optional<std::string> plain = AesUtil::decryptWithAES(VeskoDefine::KEY(), cipherText);
    if (!plain) {
        engine::Log::Error(GameUtil::Format("Http 回复无法解密: {0} url:{1}", name, url));
        return;
    }
    // A history envelope may carry a member without a value, which no JSON reader takes.
    if (VeskoHandler::IsHistory(op)) *plain = VeskoHandler::RepairHistoryText(std::move(*plain));
    std::string error;
    std::optional<HttpPackage> package = ParseRecord<HttpPackage>(*plain, &error);
    if (!package) {
        engine::Log::Error(GameUtil::Format("Http 回复无法解析: {0} url:{1} {2}", name, url, error));
        return;
    }

    // The _SUCC event means that an envelope was read, whatever its code. A refused request
    // therefore raises _SUCC here and then _SERVER_FAIL.
    const std::string code = std::to_string(package->code);
    if (op == OPERATION::START_USER_ACCOUNT)
        Event(name + "_SUCC", {"code", code});  // its data carries the access token
    else
        Event(name + "_SUCC", {"code", code, "data", MaskSecrets(op, *plain)});

    if (!package->IsSuccess()) {
        OnServerFail(op, url, package->code, package->msg);
        return;
    }
    // A success without data is logged and goes no further, since the handlers need a text to
    // parse.
    if (!package->HasData()) {
        engine::Log::Error(GameUtil::Format("Http 回复没有数据: {0} url:{1}", name, url));
        return;
    }
    // find leaves the table as it is, where operator[] would add an empty handler for an unknown
    // operation.
    auto handler = handers.find(op);
    if (handler == handers.end() || !handler->second) {
        engine::Log::Error("VeskoHttp: no reply handler for " + name + " (Init has not run)");
        return;
    }
    // A listener that throws must not take the transport down with it.
    GameUtil::TryCatchAction([&] { handler->second(package->DataText()); });
}

void VeskoHttp::OnNetFail(OPERATION op, const std::string& url, const std::string& error) {
    // An unfinished request may bring no error text, so the player's hint and the event get a
    // fixed one.
    const std::string text = error.empty() ? std::string("the request did not finish") : error;
    Event(OpName(op) + "_NET_FAIL", {"error", text, "url", url});
    engine::Log::Error(GameUtil::Format("Http 请求失败: {0} url:{1}", text, url));
    PlayerTips::HintNetError(text);
    GameUtil::TryCatchAction([&] { UI::Message::Send(op, nullptr); });
}

void VeskoHttp::OnServerFail(OPERATION op, const std::string& url, int code, const std::string& msg) {
    // The player's hint and the log share this text: code 7 with "busy" reads "[7]: busy ". The
    // event keeps code and message as separate parameters.
    const std::string text = GameUtil::Format("[{0}]: {1} ", code, msg);
    engine::Log::Error(GameUtil::Format("Http 请求失败: {0} url:{1}", text, url));
    Event(OpName(op) + "_SERVER_FAIL", {"code", std::to_string(code), "error", msg});
    PlayerTips::HintNetError(text);
    // Guarded like the other broadcasts, so a throwing listener does not end the routine that is
    // still running this call.
    GameUtil::TryCatchAction([&] { UI::Message::Send(op, nullptr); });
}

}  // namespace ThirdInnerSdk
