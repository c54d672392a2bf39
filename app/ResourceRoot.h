#pragma once
// Where the game's resource folder is, from the folder its program runs from: "res" beside the program (the build
// folder), else the installed layout bin/../share/vantle-puzzle. Both are relative to the program, so an installed
// prefix keeps working wherever it is moved.

#include <filesystem>

// The first of programDir/res and programDir/../share/vantle-puzzle that is a folder; programDir/res when neither
// is, so the missing files are named where the build puts them.
std::filesystem::path FindResourceRoot(const std::filesystem::path& programDir);
