#pragma once
// PNG screenshots of what a renderer has drawn this frame: call before it presents (the host presents at the
// end of the Render phase, after every render hook).

#include <filesystem>
#include <functional>

struct SDL_Renderer;
struct SDL_Surface;

namespace engine {

// Reads the renderer's output into a new ARGB8888 surface (the caller frees it); nullptr on failure (logged).
SDL_Surface* ReadRendererPixels(SDL_Renderer* renderer);
// Writes the renderer's output to a PNG file (parent folders are made). False on failure (logged).
bool SaveScreenshot(SDL_Renderer* renderer, const std::filesystem::path& path);
// Writes any surface to a PNG file. False on failure (logged).
bool SaveSurfacePng(SDL_Surface* surface, const std::filesystem::path& path);

class Engine;
// Writes a screenshot of the first frame drawn once `seconds` of real engine time have passed; `done` gets
// whether it was written (then, for example, the caller quits).
void ScheduleScreenshot(Engine& engine, double seconds, std::filesystem::path path, std::function<void(bool)> done = {});

}  // namespace engine
