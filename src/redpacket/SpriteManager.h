#pragma once
// SpriteManager (the red-packet trigger), as the rest of the game calls it today. The trigger itself (offers
// after merges and from the button, the player-account login) comes with the red-packet work, which replaces
// this implementation, not the call sites: for now each call is logged and counted.
// Reached through GetSingleton() (made on first use, kept across scene loads). Main thread only.

#include "util/ComponentSingleton.h"

class SpriteManager : public ComponentSingleton<SpriteManager> {
public:
    // Starts the player-account login when it is needed.
    void Init();

    int InitCount() const { return initCount_; }

private:
    int initCount_ = 0;
};
