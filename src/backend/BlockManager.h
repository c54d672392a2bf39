#pragma once
// The player account's send entry point: requests go to the backend only while the backend client is enabled
// (the remote configuration switches it). The account itself (login, balance, red packets) builds on this.
// Main thread only.

#include "backend/VeskoHttp.h"
#include "backend/protocol/Operation.h"
#include "backend/protocol/RecordJson.h"
#include "util/Singleton.h"

class BlockManager : public Singleton<BlockManager> {
public:
    static BlockManager& inst() { return Instance(); }

    // The backend client is enabled.
    bool isEnable = false;
    // The account start has succeeded in this run; never cleared.
    bool isLogin = false;

    bool isWorking() const { return isEnable; }

    // Writes `record` as JSON and sends it under `op` when enabled; does nothing (no request, no broadcast)
    // when disabled.
    template <class T>
    void SendHttpPost(ThirdInnerSdk::OPERATION op, const T& record) {
        if (!isEnable) return;
        ThirdInnerSdk::VeskoHttp* http = ThirdInnerSdk::VeskoHttp::GetSingleton();
        if (!http) return;  // no engine, or the game is quitting
        http->SendPost(op, ThirdInnerSdk::WriteRecord(record));
    }
};
