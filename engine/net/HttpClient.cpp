/*
 * Runs HTTPS requests on one libcurl multi handle without blocking the frame. Send checks the
 * request, sets up an easy handle and puts the transfer in a list; Pump, called from the Input
 * hook, drives the transfers and passes completed ones to Finish, which fills in the result and
 * marks it finished. The transfer is shared between that list and the operations, so its reference
 * count tells whether somebody still waits. Discard releases the libcurl side on success, failure
 * and cancellation alike.
 */
#include "engine/net/HttpClient.h"

#include "engine/core/Log.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

namespace engine {

namespace detail {

// What one request needs while libcurl works on it; shared with the operations that wait for it.
struct HttpTransfer {
    HttpRequest request;
    HttpResult result;
    bool finished = false;
    // Copied from the options at Send, so a later SetMaxReplyBytes leaves requests in flight
    // alone.
    std::size_t maxReplyBytes = 0;
    // Set by WriteReply so that Finish can name the size limit instead of libcurl's general write
    // error.
    bool tooLarge = false;
    CURL* easy = nullptr;
    // libcurl keeps only a pointer to this list, so it must outlive the easy handle's use of it.
    curl_slist* headers = nullptr;
    // libcurl writes here while the easy handle lives. It starts empty, which lets Finish see that
    // no text was given.
    char errorText[CURL_ERROR_SIZE] = {};
};

}  // namespace detail

namespace {

using detail::HttpTransfer;

CURLM* Multi(void* multi) { return static_cast<CURLM*>(multi); }

// libcurl, and the two dozen libraries it brings (TLS, Kerberos, LDAP, SSH...), is loaded when the first request
// is made rather than at start: a game without a backend never loads it, and the launch art shows sooner.
struct CurlApi {
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_slist_append) slist_append = nullptr;
    decltype(&curl_slist_free_all) slist_free_all = nullptr;
    decltype(&curl_multi_init) multi_init = nullptr;
    decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&curl_multi_perform) multi_perform = nullptr;
    decltype(&curl_multi_info_read) multi_info_read = nullptr;
    decltype(&curl_multi_strerror) multi_strerror = nullptr;
    decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
};

// The loaded library (started once), or null when it cannot be loaded (logged once).
const CurlApi* Curl() {
    // The static initialiser runs once, so a failed load is remembered as null and not tried again
    // by later requests.
    static const CurlApi* const api = []() -> const CurlApi* {
        void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            Log::Error(std::string("HttpClient: libcurl cannot be loaded (") + dlerror() + "); every request will fail");
            return nullptr;
        }
        static CurlApi loaded;
        bool complete = true;
        // Copies the symbol's bytes into the typed slot, since a void pointer does not portably
        // convert to a function pointer. One missing symbol leaves `complete` false for good.
        const auto bind = [&](auto& slot, const char* name) {
            void* symbol = dlsym(library, name);
            static_assert(sizeof slot == sizeof symbol);
            std::memcpy(&slot, &symbol, sizeof slot);
            complete = complete && symbol;
        };
        bind(loaded.global_init, "curl_global_init");
        bind(loaded.easy_init, "curl_easy_init");
        bind(loaded.easy_setopt, "curl_easy_setopt");
        bind(loaded.easy_getinfo, "curl_easy_getinfo");
        bind(loaded.easy_strerror, "curl_easy_strerror");
        bind(loaded.easy_cleanup, "curl_easy_cleanup");
        bind(loaded.slist_append, "curl_slist_append");
        bind(loaded.slist_free_all, "curl_slist_free_all");
        bind(loaded.multi_init, "curl_multi_init");
        bind(loaded.multi_add_handle, "curl_multi_add_handle");
        bind(loaded.multi_remove_handle, "curl_multi_remove_handle");
        bind(loaded.multi_perform, "curl_multi_perform");
        bind(loaded.multi_info_read, "curl_multi_info_read");
        bind(loaded.multi_strerror, "curl_multi_strerror");
        bind(loaded.multi_cleanup, "curl_multi_cleanup");
        if (!complete) {
            Log::Error("HttpClient: the libcurl found lacks functions the client needs; every request will fail");
            return nullptr;
        }
        // Has to come before any easy or multi handle is made.
        loaded.global_init(CURL_GLOBAL_DEFAULT);
        return &loaded;
    }();
    return api;
}

// Called by libcurl for each piece of the body. With a limit of 10 and 8 bytes held, a piece of 2
// is kept, while a piece of 3 is refused whole and ends the transfer.
std::size_t WriteReply(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<HttpTransfer*>(user);
    const std::size_t bytes = size * count;
    if (transfer->result.text.size() + bytes > transfer->maxReplyBytes) {
        transfer->tooLarge = true;
        return 0;  // libcurl ends the transfer with a write error
    }
    transfer->result.text.append(data, bytes);
    return bytes;
}

// The length 3 is given explicitly so that the NUL is searched for too; a NUL would cut the header
// line short, as it is passed on as a C string.
bool HasLineBreak(std::string_view text) { return text.find_first_of(std::string_view("\r\n\0", 3)) != text.npos; }

// "" when every header can go on the wire as it is; otherwise why not.
std::string CheckHeaders(const HttpHeaders& headers) {
    for (const auto& [name, value] : headers) {
        // A colon inside the name would move the border between name and value.
        if (name.empty() || HasLineBreak(name) || name.find(':') != std::string::npos || name.find(' ') != name.npos)
            return "the header name '" + name + "' is not a header name";
        if (HasLineBreak(value)) return "the value of header '" + name + "' holds a line break";
    }
    return {};
}

// Converts to the whole milliseconds libcurl expects, with a ceiling of one day: 1.5 gives 1500,
// -1 or NaN gives 20000, and 1e9 gives 86400000.
long TimeoutMilliseconds(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0.0) seconds = kHttpDefaultTimeoutSeconds;
    return static_cast<long>(std::min(seconds, 86400.0) * 1000.0);
}

// Sets an option; false (with the reason in `error`) when libcurl refuses it.
template <class Value>
bool Set(CURL* easy, CURLoption option, Value value, std::string& error) {
    // easy_setopt is variadic, so Value must be exactly the type the option reads: long,
    // curl_off_t or a pointer. That is why callers write 1L and cast sizes.
    const CURLcode code = Curl()->easy_setopt(easy, option, value);
    if (code == CURLE_OK) return true;
    error = std::string("the HTTP client could not be set up: ") + Curl()->easy_strerror(code);
    return false;
}

}  // namespace

// ---- HttpOperation ---------------------------------------------------------------------------------------------

HttpOperation::HttpOperation(std::shared_ptr<detail::HttpTransfer> transfer)
    : UntilAwaiter{[transfer] { return transfer->finished; }}, transfer_(std::move(transfer)) {}

bool HttpOperation::IsFinished() const { return transfer_->finished; }

const HttpResult& HttpOperation::Result() const { return transfer_->result; }

// ---- HttpClient ------------------------------------------------------------------------------------------------

HttpClient::HttpClient(Engine& engine, HttpClientOptions options) : engine_(engine), options_(std::move(options)) {
    // libcurl's multi handle is made with the first request. Input phase: a transfer that finishes in this pump resumes its routine in this frame's Routines phase.
    hook_ = engine_.AddFrameHook(FramePhase::Input, [this] { Pump(); });
}

// The hook goes first so that Pump cannot run on a dying client. The easy handles are then
// released before the multi handle they belong to. Operations still held elsewhere keep their
// transfer alive and see it finished, with any partial reply dropped.
HttpClient::~HttpClient() {
    if (hook_) engine_.RemoveFrameHook(hook_);
    for (auto& transfer : transfers_) {
        Discard(*transfer);
        transfer->result = HttpResult{};
        transfer->result.error = "the request was cancelled";
        transfer->finished = true;
    }
    transfers_.clear();
    if (multi_) Curl()->multi_cleanup(Multi(multi_));
}

HttpOperation HttpClient::Post(std::string url, std::string body, HttpHeaders headers, double timeoutSeconds) {
    HttpRequest request;
    request.method = HttpMethod::Post;
    request.url = std::move(url);
    request.body = std::move(body);
    request.headers = std::move(headers);
    request.timeoutSeconds = timeoutSeconds;
    return Send(std::move(request));
}

HttpOperation HttpClient::Get(std::string url, double timeoutSeconds) {
    HttpRequest request;
    request.url = std::move(url);
    request.timeoutSeconds = timeoutSeconds;
    return Send(std::move(request));
}

// The operation is made before anything can fail, so errors reach the caller through the same
// awaitable as replies.
HttpOperation HttpClient::Send(HttpRequest request) {
    auto transfer = std::make_shared<HttpTransfer>();
    transfer->request = std::move(request);
    transfer->maxReplyBytes = options_.maxReplyBytes;
    HttpOperation operation(transfer);

    // Usable at any stage of the setup, because Discard skips whatever has not been made yet.
    auto fail = [&](std::string error) {
        Discard(*transfer);
        transfer->result.error = std::move(error);
        transfer->finished = true;
        return operation;
    };
    // Refers to the copy inside the heap-allocated transfer, so pointers taken from it stay valid
    // after Send returns.
    const HttpRequest& req = transfer->request;
    if (req.url.empty()) return fail("no URL");
    if (std::string bad = CheckHeaders(req.headers); !bad.empty()) return fail(bad);
    // If only the multi handle could not be made, the next Send tries again.
    if (!multi_) {
        const CurlApi* curl = Curl();
        multi_ = curl ? curl->multi_init() : nullptr;
        if (curl && !multi_) Log::Error("HttpClient: libcurl could not make a multi handle");
    }
    if (!multi_) return fail("the HTTP client is not available");
    const CurlApi& curl = *Curl();
    CURL* easy = curl.easy_init();
    if (!easy) return fail("the HTTP client could not make a request");
    transfer->easy = easy;

    for (const auto& [name, value] : req.headers) {
        // libcurl drops "Name:"; "Name;" is how an empty value is sent.
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        // A failed append returns null and leaves the old list intact, so the old pointer is kept
        // until success for Discard to free.
        curl_slist* grown = curl.slist_append(transfer->headers, line.c_str());
        if (!grown) return fail("out of memory for the request headers");
        transfer->headers = grown;
    }
    if (req.method == HttpMethod::Post) {
        // No 100-continue round trip before the body.
        curl_slist* grown = curl.slist_append(transfer->headers, "Expect:");
        if (!grown) return fail("out of memory for the request headers");
        transfer->headers = grown;
    }

    std::string error;
    // The chain stops at the first refused option and keeps its reason, so a libcurl that does not
    // know a restriction fails the request instead of running without it. MAXFILESIZE stops a
    // reply that announces too great a length; WriteReply catches those that do not announce it.
    // PRIVATE lets Pump get from an easy handle back to its transfer.
    const bool ready =
        Set(easy, CURLOPT_URL, req.url.c_str(), error) && Set(easy, CURLOPT_PROTOCOLS_STR, "https", error) &&
        Set(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https", error) && Set(easy, CURLOPT_FOLLOWLOCATION, 1L, error) &&
        Set(easy, CURLOPT_MAXREDIRS, 5L, error) && Set(easy, CURLOPT_SSL_VERIFYPEER, 1L, error) &&
        Set(easy, CURLOPT_SSL_VERIFYHOST, 2L, error) &&
        Set(easy, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2), error) &&
        (options_.caFile.empty() || Set(easy, CURLOPT_CAINFO, options_.caFile.c_str(), error)) &&
        Set(easy, CURLOPT_NOSIGNAL, 1L, error) &&
        Set(easy, CURLOPT_TIMEOUT_MS, TimeoutMilliseconds(req.timeoutSeconds), error) &&
        Set(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options_.maxReplyBytes), error) &&
        Set(easy, CURLOPT_WRITEFUNCTION, &WriteReply, error) &&
        Set(easy, CURLOPT_WRITEDATA, static_cast<void*>(transfer.get()), error) &&
        Set(easy, CURLOPT_PRIVATE, static_cast<void*>(transfer.get()), error) &&
        Set(easy, CURLOPT_ERRORBUFFER, transfer->errorText, error) &&
        Set(easy, CURLOPT_HTTPHEADER, transfer->headers, error);
    if (!ready) return fail(error);
    if (req.method == HttpMethod::Post) {
        // The body stays in the transfer for as long as libcurl may read it.
        if (!Set(easy, CURLOPT_POST, 1L, error) ||
            !Set(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req.body.size()), error) ||
            !Set(easy, CURLOPT_POSTFIELDS, req.body.data(), error))
            return fail(error);
    } else if (!Set(easy, CURLOPT_HTTPGET, 1L, error)) {
        return fail(error);
    }
    if (CURLMcode code = curl.multi_add_handle(Multi(multi_), easy); code != CURLM_OK)
        return fail(std::string("the request could not be started: ") + curl.multi_strerror(code));

    transfers_.push_back(std::move(transfer));
    engine_.KeepWorking();
    return operation;
}

// Abandoned transfers are dropped before libcurl runs, so no more work goes into them.
void HttpClient::Pump() {
    if (transfers_.empty() || !multi_) return;
    // Nobody waits for a request whose operations are all gone (its routine ended): drop it.
    for (auto it = transfers_.begin(); it != transfers_.end();) {
        // A count of 1 is the list's own pointer; every living HttpOperation holds at least one
        // more.
        if (it->use_count() == 1) {
            Discard(**it);
            it = transfers_.erase(it);
        } else {
            ++it;
        }
    }
    const CurlApi& curl = *Curl();
    int running = 0;
    if (CURLMcode code = curl.multi_perform(Multi(multi_), &running); code != CURLM_OK)
        Log::Error(std::string("HttpClient: ") + curl.multi_strerror(code));

    int left = 0;
    while (CURLMsg* message = curl.multi_info_read(Multi(multi_), &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        void* user = nullptr;
        curl.easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &user);
        auto* transfer = static_cast<HttpTransfer*>(user);
        if (!transfer) continue;
        // The result code is passed by value because Finish removes the easy handle, after which
        // the message is no longer valid.
        Finish(*transfer, static_cast<int>(message->data.result));
    }
    // Finished transfers leave the list only here, so the raw pointers used in the loop above stay
    // valid.
    std::erase_if(transfers_, [](const std::shared_ptr<HttpTransfer>& transfer) { return transfer->finished; });
    if (!transfers_.empty()) engine_.KeepWorking();
}

void HttpClient::Finish(HttpTransfer& transfer, int curlCode) {
    const auto code = static_cast<CURLcode>(curlCode);
    long status = 0;
    // Read before Discard destroys the easy handle.
    Curl()->easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    // CURLE_OK means the exchange completed, so a 404 also counts as done, with its body kept.
    if (code == CURLE_OK) {
        transfer.result.isDone = true;
        transfer.result.responseCode = status;
    } else {
        transfer.result.isDone = false;
        // Can be nonzero here, for instance when the time ran out in the middle of the body.
        transfer.result.responseCode = status;
        transfer.result.text.clear();
        // The size limit is tested first, since libcurl's own text would speak only of a failed
        // write. Its detailed text comes next, then the general one for the code.
        if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
            transfer.result.error = "the reply is larger than " + std::to_string(transfer.maxReplyBytes) + " bytes";
        else if (transfer.errorText[0] != '\0')
            transfer.result.error = transfer.errorText;
        else
            transfer.result.error = Curl()->easy_strerror(code);
    }
    Discard(transfer);
    transfer.finished = true;
}

// The easy handle leaves the multi handle before its cleanup, and the header list is freed after
// the handle that points to it. Clearing both pointers makes a second call do nothing.
void HttpClient::Discard(HttpTransfer& transfer) {
    // Either exists only once libcurl is loaded.
    if (transfer.easy) {
        if (multi_) Curl()->multi_remove_handle(Multi(multi_), transfer.easy);
        Curl()->easy_cleanup(transfer.easy);
        transfer.easy = nullptr;
    }
    if (transfer.headers) {
        Curl()->slist_free_all(transfer.headers);
        transfer.headers = nullptr;
    }
}

}  // namespace engine
