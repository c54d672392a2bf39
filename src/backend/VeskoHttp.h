#pragma once
// The backend transport: every request is one enciphered HTTPS POST run as a routine of its own; the reply is
// deciphered, unwrapped and handed to its operation's handler (VeskoHandler), which broadcasts the record on the
// message bus under the operation. A failed request broadcasts null once; there are no retries.
//
// The backend root and CA file come from the client settings (VeskoDefine) unless overridden here (the host's
// --backend-root / --ca-file). An engine-component singleton, kept across scene loads. Main thread only.

#include "backend/VeskoHandler.h"
#include "backend/protocol/Operation.h"
#include "engine/core/Routine.h"
#include "engine/net/HttpClient.h"
#include "util/ComponentSingleton.h"

#include <memory>
#include <string>

namespace ThirdInnerSdk {

class VeskoHttp : public ComponentSingleton<VeskoHttp> {
public:
    static constexpr double kTimeoutSeconds = 20.0;

    // Fills the handler table anew (VeskoHandler::RegisterMsg). The account manager calls it at its Init.
    void Init();
    // Starts one request routine: `postData` (request JSON) to the operation's URL. Nothing is sent when no
    // backend root is configured.
    void SendPost(OPERATION op, std::string postData);

    // Backend root to use instead of the settings' ("" goes back to the settings); a "/" is appended if missing.
    static void SetRootOverride(std::string root);
    // CA file to use instead of the settings' ("" goes back to the settings).
    static void SetCaFileOverride(std::string caFile);
    // Request time-out, 20 s in the game; tests shorten it. Not above 0: back to 20 s.
    static void SetTimeoutSeconds(double seconds);
    static std::string Root();
    static std::string CaFile();
    static double TimeoutSeconds();
    // Root + "api/app/fc/" + the operation's path; "" without a root.
    static std::string URL(OPERATION op);

    ReplyHandlerTable handers;
    VeskoHandler accountHander;

protected:
    void onAwake() override;
    void OnDestroy() override;

private:
    static engine::Routine PostRoutine(VeskoHttp* self, OPERATION op, std::string url, std::string postData);
    void OnReply(OPERATION op, const std::string& url, const std::string& replyText);
    void OnNetFail(OPERATION op, const std::string& url, const std::string& error);
    void OnServerFail(OPERATION op, const std::string& url, int code, const std::string& msg);

    std::unique_ptr<engine::HttpClient> client_;
};

}  // namespace ThirdInnerSdk
