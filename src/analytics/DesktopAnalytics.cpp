/*
 * Answers the vendor SDK calls locally by recording them. Each agent method fills an entry and
 * hands it to one shared log, which keeps it in memory and appends it to a file as a JSON line,
 * all under one mutex. The file is opened anew for each line and rotated when the next line would
 * take it past the size limit. The services in use live in one process-wide struct whose members
 * can be replaced.
 */
#include "analytics/DesktopAnalytics.h"

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "util/GameUtil.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ThirdInnerSdk {
namespace {

// Empty texts are left out, but params follows its own flag: an event sent with an empty map shows
// "params":{}, and one sent without a map shows no params at all.
std::string Line(const SentAnalytics& entry) {
    nlohmann::json line = {{"time", GameUtil::Time::GetMillisecondsByUtcNow()},
                           {"service", entry.service},
                           {"call", entry.call}};
    if (!entry.event.empty()) line["event"] = entry.event;
    if (!entry.label.empty()) line["label"] = entry.label;
    if (entry.hasParams) line["params"] = entry.params;
    if (!entry.account.empty()) line["account"] = entry.account;
    // The replace handler turns invalid UTF-8 into U+FFFD, where the default handler would throw.
    // Line breaks inside texts are escaped, so an entry stays on one line.
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

// Appends `text` to the file, made owner-only; "" or why not.
std::string Append(const std::filesystem::path& path, const std::string& text, bool mayRotate = true) {
    // The mode given here applies only when the file is created, so the fchmod that follows also
    // narrows a file that already exists. O_APPEND puts each write at the current end of the file.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return std::strerror(errno);
    ::fchmod(fd, 0600);
    // A full file moves to ".1" (see engine::RotateLogFiles) and this line starts a new one.
    struct stat status {};
    // With a limit of 1000 bytes and 990 in the file, a 10-byte line still fits and a 20-byte line
    // rotates first. An empty file is not rotated, so a line longer than the limit is still
    // written.
    if (mayRotate && ::fstat(fd, &status) == 0 && status.st_size > 0 &&
        std::uintmax_t(status.st_size) + text.size() > engine::LogRotationBytes()) {
        ::close(fd);
        // The descriptor is closed beforehand because it would follow the renamed file. Passing
        // false below stops the recursion after one step: if the rotation did not work, the line
        // goes into the full file.
        engine::RotateLogFiles(path);
        return Append(path, text, false);
    }
    std::string error;
    std::size_t written = 0;
    while (written < text.size()) {
        // write may take fewer bytes than asked, so the loop resumes after those already written;
        // a call interrupted by a signal is repeated.
        const ssize_t count = ::write(fd, text.data() + written, text.size() - written);
        if (count < 0) {
            if (errno == EINTR) continue;
            error = std::strerror(errno);
            break;
        }
        written += static_cast<std::size_t>(count);
    }
    ::close(fd);
    return error;
}

SentAnalytics Entry(const char* service, const char* call) {
    SentAnalytics entry;
    entry.service = service;
    entry.call = call;
    return entry;
}

}  // namespace

DesktopAnalyticsLog& DesktopAnalyticsLog::Instance() {
    static DesktopAnalyticsLog* log = new DesktopAnalyticsLog;  // never destroyed: events may come during exit
    return *log;
}

void DesktopAnalyticsLog::Write(const SentAnalytics& entry) {
    const std::filesystem::path path = engine::Paths::DataDir() / kFileName;
    // The lock covers the append as well as the list, so lines reach the file in the order of
    // sent_ and two threads cannot rotate at the same time.
    std::lock_guard lock(mutex_);
    sent_.push_back(entry);
    // Append runs for each entry, even after an earlier failure; the flag only silences further
    // warnings. The entry is already in sent_, so a failure here affects the file alone.
    if (std::string error = Append(path, Line(entry)); !error.empty() && !reportedFailure_) {
        reportedFailure_ = true;
        engine::Log::Warning("analytics: cannot write " + path.string() + ": " + error);
    }
}

std::vector<SentAnalytics> DesktopAnalyticsLog::Sent() const {
    // The copy is made under the lock, so later writes do not disturb the caller's list.
    std::lock_guard lock(mutex_);
    return sent_;
}

void DesktopAnalyticsLog::Clear() {
    std::lock_guard lock(mutex_);
    // Only the list in memory is emptied; the file and the failure flag stay as they are.
    sent_.clear();
}

void DesktopUMengAgent::Init(const std::string& /*appKey*/, const std::string& channel) {
    // The key stays out of the file: it is the operator's, not the player's.
    SentAnalytics entry = Entry("UMeng", "init");
    entry.hasParams = true;
    entry.params = {{"channel", channel}};
    DesktopAnalyticsLog::Instance().Write(entry);
}

void DesktopUMengAgent::SetLogEnabled(bool enabled) {
    SentAnalytics entry = Entry("UMeng", "setLogEnabled");
    entry.hasParams = true;
    entry.params = {{"enabled", enabled ? "True" : "False"}};
    DesktopAnalyticsLog::Instance().Write(entry);
}

void DesktopUMengAgent::OnEvent(const std::string& name) {
    SentAnalytics entry = Entry("UMeng", "onEvent");
    entry.event = name;
    DesktopAnalyticsLog::Instance().Write(entry);
}

void DesktopUMengAgent::OnEvent(const std::string& name, const AnalyticsTexts& params) {
    SentAnalytics entry = Entry("UMeng", "onEvent");
    entry.event = name;
    entry.hasParams = true;
    entry.params = params;
    DesktopAnalyticsLog::Instance().Write(entry);
}

void DesktopTalkingDataAgent::OnEvent(const std::string& eventId, const std::string& label,
                                      const AnalyticsTexts& params) {
    SentAnalytics entry = Entry("TalkingData", "onEvent");
    entry.event = eventId;
    entry.label = label;
    entry.hasParams = true;
    entry.params = params;
    DesktopAnalyticsLog::Instance().Write(entry);
}

void DesktopTalkingDataAgent::OnPause() { DesktopAnalyticsLog::Instance().Write(Entry("TalkingData", "onPause")); }

void DesktopReYunTracking::Register(const std::string& account) {
    SentAnalytics entry = Entry("ReYun", "register");
    entry.account = account;
    DesktopAnalyticsLog::Instance().Write(entry);
}

// ---- The services in use ---------------------------------------------------------------------------------------

namespace {

// Built on first use and never destroyed, so events reported during exit still find their
// services.
AnalyticsServices& Current() {
    static AnalyticsServices* services = new AnalyticsServices{std::make_shared<DesktopUMengAgent>(),
                                                               std::make_shared<DesktopTalkingDataAgent>(),
                                                               std::make_shared<DesktopReYunTracking>()};
    return *services;
}

}  // namespace

// The reference is to the live struct, so a later replacement shows through it.
const AnalyticsServices& GetAnalyticsServices() { return Current(); }

void SetAnalyticsServices(AnalyticsServices services) {
    AnalyticsServices& current = Current();
    // Each member is decided on its own, and an empty one gets a new desktop agent whatever was
    // installed before. Passing only umeng therefore puts the other two back to the desktop. The
    // pointers are never null after this, which the wrappers rely on when they call through them
    // unchecked.
    current.umeng = services.umeng ? services.umeng : std::make_shared<DesktopUMengAgent>();
    current.talkingData = services.talkingData ? services.talkingData : std::make_shared<DesktopTalkingDataAgent>();
    current.reYun = services.reYun ? services.reYun : std::make_shared<DesktopReYunTracking>();
}

}  // namespace ThirdInnerSdk
