#pragma once
// BattleManager, as the rest of the game calls it today. The battle mode (counters, opponent groups, the
// heartbeat to the backend) comes with the battle work, which replaces this implementation, not the call
// sites: for now a heartbeat start is logged and counted, and no request is sent.
// Reached through GetSingleton() (made on first use, kept across scene loads). Main thread only.

#include "util/ComponentSingleton.h"

class BattleManager : public ComponentSingleton<BattleManager> {
public:
    // Starts the heartbeats (entering home after launch).
    void StartHeart();

    // How many times the heartbeats were asked to start.
    int StartHeartCount() const { return startHeartCount_; }

private:
    int startHeartCount_ = 0;
};
