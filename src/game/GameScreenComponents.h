#pragma once
// The game screen's and the game dialogs' components in the template registry: "GameView", "GameOverView",
// "NewRecordView", "PauseView", "Pause", "ResurrectionView", "CompetedMergeView", "ContinueGameView", the
// magnet's "BtnUseItem" and the paged "ItemHintView", with
// the fields their templates set. Registers the UI framework's and the puzzle's components first (their bases
// and the controller the game screen carries). Call at start-up before the first of these views is made;
// safe to call again.

void RegisterGameScreenComponents();
