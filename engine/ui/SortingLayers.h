#pragma once
// Named sorting layers: the draw order among canvases (and particle renderers) goes by sorting layer first,
// then sorting order. Later layers draw above earlier ones: "Default", then the layers the program adds at
// start-up, in the order added.

#include <string>
#include <string_view>

namespace engine {

class SortingLayers {
public:
    // Position of a layer in the draw order; unknown names count as "Default" (0).
    static int IndexOf(std::string_view name);
    static bool Exists(std::string_view name);
    // Adds a layer above every existing one (for the process); an existing name is left where it is.
    static void Add(std::string name);
};

}  // namespace engine
