#pragma once
// The game's shared state back to how a fresh run finds it, for fixtures that run the game in one test process
// after another: every singleton, the message bus's listeners, the main-thread queue, the run state and score,
// the configuration tables, the stores' memory, the switches and the providers that code installs (toast sink,
// game flow, native-ad slots, backend overrides). One list, so no fixture resets less than another.
//
// What belongs to a host (the engine, its data and resource folders, the log levels) stays with the fixture
// that made it. The toast shower and the component registrations are wiring made once per process and stay;
// a fixture that needs the game's run state manager as the flow installs it after the reset
// (GlobalGameManager::InstallGameFlow).
//
// Linked from vantle_test_state (tests/support/CMakeLists.txt): programs that include this header link the game
// up to the UI framework and the backend client.

namespace testsupport {

void ResetGameState();

}  // namespace testsupport
