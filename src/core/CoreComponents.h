#pragma once
// The puzzle's components in the template registry: "Brick", "NumberedBrick", "BrickLight",
// "BaseGameController", "GameController_Vantle". Bases are registered before the types built on them.
// Runs at start-up whenever the controller is linked in; idempotent, so a program may call it again first.

void RegisterCoreComponents();

// One registration per component type, called in order by RegisterCoreComponents.
void RegisterBrickType();
void RegisterNumberedBrickType();
void RegisterBrickLightType();
void RegisterBaseGameControllerType();
void RegisterGameControllerType();
