// Fuzz target: any bytes as a script for --script (the e2e scripts' commands), parsed the way the game parses
// one before it runs. A parse that succeeds must give one command per line that carries one, each naming its
// own line.
#include "FuzzSupport.h"

#include "app/Script.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view source = fuzzsupport::Text(data, size);
    const ScriptParseResult result = ParseScript(source);
    if (!result.ok) {
        if (result.error.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    int previous = 0;
    for (const ScriptCommand& command : result.commands) {
        if (command.line <= previous) std::abort();  // in file order, one command per line
        previous = command.line;
        if (command.kind == ScriptCommand::Kind::Key) (void)ScriptKeyCode(command.name);
    }
    return 0;
}
