#pragma once
// Registers every media widget (AutoToggle, SfxButton, UIEffect, ...) by type name for templates. Call it at
// start-up, before the first template that names one is built; safe to call twice.

void RegisterMediaComponents();
