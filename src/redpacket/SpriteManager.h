#pragma once
// SpriteManager (the red-packet trigger), as the rest of the game calls it today. The trigger itself (offers
// after merges and from the button, the player-account login) comes with the red-packet work, which replaces
// this implementation, not the call sites: for now each call is logged and counted.
// Reached through GetSingleton() (made on first use, kept across scene loads). Main thread only.

#include "engine/core/Handle.h"
#include "engine/core/Node.h"
#include "util/ComponentSingleton.h"

class SpriteManager : public ComponentSingleton<SpriteManager> {
public:
    // Starts the player-account login when it is needed.
    void Init();

    int InitCount() const { return initCount_; }

    // Red packets can be offered (the backend client is on). Never, until the red-packet flow is built.
    bool IsRedPacketWorking() const { return false; }
    // Adopts a screen's red-packet button and shows it exactly when red packets are working.
    void OnRedPacketResumeUi(engine::Node* button);
    // Play has started on the game screen; the adopted button hides when red packets are not working.
    void OnStageStart();

    engine::Handle<engine::Node> redPacketButton;
    bool isStageStarted = false;

private:
    int initCount_ = 0;
};
