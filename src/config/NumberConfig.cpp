/*
 * Keeps the process's one number configuration and builds it from JSON text. Init replaces the
 * whole object, falling back to defaults when parsing throws, and Instance creates defaults on
 * demand. The inst() accessors go through Instance and fill in a missing sub-record. Pointers
 * taken before a replacement keep the old object alive and don't see the new values.
 */
#include "config/NumberConfig.h"

#include "engine/core/Log.h"
#include "util/StackTrace.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <utility>

namespace corvan {

namespace {

std::shared_ptr<NumberConfig>& Current() {
    static std::shared_ptr<NumberConfig> current;
    return current;
}

std::function<void(const std::exception&)>& Reporter() {
    static std::function<void(const std::exception&)> reporter;
    return reporter;
}

// The sub-record `member` of the current configuration, made with its defaults when missing.
template <class T>
std::shared_ptr<T> SubRecord(std::shared_ptr<T> NumberConfig::*member) {
    // This local copy keeps the configuration alive while the reference below points into it.
    std::shared_ptr<NumberConfig> config = NumberConfig::Instance();
    std::shared_ptr<T>& record = (*config).*member;
    // The default is stored in the configuration itself, so later calls return this same object
    // and see changes made to it.
    if (!record) record = std::make_shared<T>();
    return record;
}

// Reports failure by throwing, which Init catches. The object being filled is local, so an
// exception halfway leaves the current configuration untouched.
std::shared_ptr<NumberConfig> Parse(std::string_view json) {
    nlohmann::json root = nlohmann::json::parse(json.begin(), json.end());
    if (root.is_null()) return std::make_shared<NumberConfig>();  // the text "null": no configuration
    if (!root.is_object()) throw std::invalid_argument("the number configuration is not a JSON object");
    auto config = std::make_shared<NumberConfig>();
    from_json(root, *config);
    return config;
}

}  // namespace

std::shared_ptr<VeskoConfig> VeskoConfig::inst() { return SubRecord(&NumberConfig::veskoConfig); }
std::shared_ptr<AdConfig> AdConfig::inst() { return SubRecord(&NumberConfig::adConfig); }
std::shared_ptr<BattleConfig> BattleConfig::inst() { return SubRecord(&NumberConfig::battleConfig); }
std::shared_ptr<RateConfig> RateConfig::inst() { return SubRecord(&NumberConfig::rateConfig); }
std::shared_ptr<GameConfig> GameConfig::inst() { return SubRecord(&NumberConfig::gameConfig); }

std::shared_ptr<NumberConfig> NumberConfig::Instance() {
    std::shared_ptr<NumberConfig>& current = Current();
    if (!current) current = std::make_shared<NumberConfig>();
    return current;
}

// A null pointer is accepted: the next Instance call then makes a default configuration.
void NumberConfig::SetInstance(std::shared_ptr<NumberConfig> config) { Current() = std::move(config); }

void NumberConfig::Init(std::string_view json) {
    // Empty text counts as having no configuration, so it gives defaults without an error line or
    // a report.
    if (json.empty()) {
        SetInstance(std::make_shared<NumberConfig>());
        return;
    }
    try {
        SetInstance(Parse(json));
    } catch (const std::exception& error) {
        engine::Log::Error(std::string(error.what()) + "\n" + CurrentStackTrace());
        // Defaults go in before the reporter runs, so a reporter that calls Instance sees them and
        // not the previous configuration.
        SetInstance(std::make_shared<NumberConfig>());
        if (auto& report = Reporter()) {
            // Whatever the reporter throws stops here, so a failing reporter can't make Init fail.
            try {
                report(error);
            } catch (...) {
                engine::Log::Error("NumberConfig: the exception reporter failed");
            }
        }
    }
}

// Set it before Init to hear of a failure there; an empty function turns reporting off.
void NumberConfig::SetExceptionReporter(std::function<void(const std::exception&)> reporter) {
    Reporter() = std::move(reporter);
}

}  // namespace corvan
