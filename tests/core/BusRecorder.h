#pragma once
// Listens to one message of the bus while it lives and keeps every payload it got.

#include "bus/Message.h"

#include <any>
#include <cstddef>
#include <vector>

namespace puzzletest {

class BusRecorder {
public:
    explicit BusRecorder(UI::MessageKey type)
        : type_(type), listener_([this](const std::any& payload) { payloads_.push_back(payload); }) {
        UI::Message::AddListener(type_, listener_);
    }
    ~BusRecorder() { UI::Message::RemoveListener(type_, listener_); }
    BusRecorder(const BusRecorder&) = delete;
    BusRecorder& operator=(const BusRecorder&) = delete;

    std::size_t Count() const { return payloads_.size(); }
    const std::vector<std::any>& Payloads() const { return payloads_; }

private:
    UI::MessageKey type_;
    UI::Message::Listener listener_;
    std::vector<std::any> payloads_;
};

}  // namespace puzzletest
