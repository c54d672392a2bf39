#pragma once
// The engine's HTTPS client: libcurl's multi interface, pumped once per frame in the Input phase, so a request
// never blocks a frame. A request is an awaitable of a routine:
//
//   engine::Routine Fetch(engine::HttpClient* http, std::string url) {
//       engine::HttpResult result = co_await http->Get(url, 10.0);
//       if (!result.isDone) engine::Log::Warning("fetch failed: " + result.error);
//   }
//
// Only HTTPS is spoken (redirects too); certificates and host names are always verified; TLS 1.2 or newer.
// The reply is buffered whole, up to a maximum size. Main thread only. A client must be destroyed before its
// engine (own it from a component, or keep it in a narrower scope than the engine).

#include "engine/core/Engine.h"
#include "engine/core/Routine.h"

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

enum class HttpMethod { Get = 0, Post = 1 };

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

inline constexpr double kHttpDefaultTimeoutSeconds = 20.0;

struct HttpRequest {
    HttpMethod method = HttpMethod::Get;
    std::string url;      // https://host[:port]/path?query
    HttpHeaders headers;  // sent as given; an empty value is sent empty (not dropped)
    std::string body;     // POST: the raw bytes sent
    // The whole exchange, connection included; not above 0 or not finite: kHttpDefaultTimeoutSeconds.
    double timeoutSeconds = kHttpDefaultTimeoutSeconds;
};

struct HttpResult {
    bool isDone = false;    // an answer came, whatever its HTTP status
    long responseCode = 0;  // the HTTP status; 0 without an answer
    std::string text;       // the whole reply body
    std::string error;      // transport error text when not done; empty when done
};

struct HttpClientOptions {
    std::string caFile;                          // PEM certificates to trust instead of the system's ("" = system)
    std::size_t maxReplyBytes = 8 * 1024 * 1024;  // a longer reply fails with a transport error
};

namespace detail {
struct HttpTransfer;
}

// One request in flight. `co_await` it in a routine (resumes in the Routines phase of the frame whose pump saw it
// finish), or poll IsFinished() between frames. Dropping every copy before it finishes cancels the request.
class HttpOperation : public UntilAwaiter {
public:
    explicit HttpOperation(std::shared_ptr<detail::HttpTransfer> transfer);

    bool IsFinished() const;
    // Meaningful once finished.
    const HttpResult& Result() const;
    HttpResult await_resume() const { return Result(); }

private:
    std::shared_ptr<detail::HttpTransfer> transfer_;
};

class HttpClient {
public:
    explicit HttpClient(Engine& engine, HttpClientOptions options = {});
    // Cancels what is still in flight: those operations finish with an error text.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Applies to requests sent from now on.
    void SetCaFile(std::string caFile) { options_.caFile = std::move(caFile); }
    void SetMaxReplyBytes(std::size_t bytes) { options_.maxReplyBytes = bytes; }
    const HttpClientOptions& Options() const { return options_; }

    // Starts a request; the transfer begins at the next pump. A request that cannot be made (no URL, a header
    // with a line break) is finished at once with an error text.
    HttpOperation Send(HttpRequest request);
    HttpOperation Post(std::string url, std::string body, HttpHeaders headers,
                       double timeoutSeconds = kHttpDefaultTimeoutSeconds);
    HttpOperation Get(std::string url, double timeoutSeconds = kHttpDefaultTimeoutSeconds);

    // Requests started and not yet finished or cancelled.
    std::size_t InFlight() const { return transfers_.size(); }

private:
    void Pump();
    void Finish(detail::HttpTransfer& transfer, int curlCode);
    void Discard(detail::HttpTransfer& transfer);

    Engine& engine_;
    HttpClientOptions options_;
    void* multi_ = nullptr;  // CURLM*
    FrameHookId hook_ = 0;
    std::vector<std::shared_ptr<detail::HttpTransfer>> transfers_;  // in start order
};

}  // namespace engine
