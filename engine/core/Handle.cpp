/*
 * Turns object pointers into ids, a slot index plus a generation, that can be checked later.
 * Resolve gives the pointer back only while index, generation and kind all match; Release empties
 * the slot and raises its generation before the slot is reused. One table without a lock serves
 * the whole process.
 */
#include "engine/core/Handle.h"

#include <limits>
#include <vector>

namespace engine {
namespace {

struct Slot {
    void* object = nullptr;
    std::uint32_t generation = 1;
    HandleKind kind = HandleKind::None;
};

struct Table {
    std::vector<Slot> slots;
    std::vector<std::uint32_t> free;  // reused last-in first-out
    std::size_t live = 0;
};

Table& TheTable() {
    static Table table;
    return table;
}

}  // namespace

HandleId HandleTable::Allocate(HandleKind kind, void* object) {
    Table& table = TheTable();
    std::uint32_t index;
    if (!table.free.empty()) {
        index = table.free.back();
        table.free.pop_back();
    } else {
        index = static_cast<std::uint32_t>(table.slots.size());
        table.slots.emplace_back();
    }
    Slot& slot = table.slots[index];
    slot.object = object;
    slot.kind = kind;
    ++table.live;
    return {index, slot.generation};
}

void HandleTable::Release(HandleId id) {
    Table& table = TheTable();
    if (id.IsNull() || id.index >= table.slots.size()) return;
    Slot& slot = table.slots[id.index];
    // A second Release of the same id ends here, so a slot cannot enter the free list twice. The
    // object is checked too because a retired slot keeps its generation.
    if (slot.generation != id.generation || !slot.object) return;
    slot.object = nullptr;
    slot.kind = HandleKind::None;
    --table.live;
    // A slot whose generation would wrap is retired, so no old handle can ever match it again.
    if (slot.generation == std::numeric_limits<std::uint32_t>::max()) return;
    // If slot 5 was handed out as {5, 1}, its next user gets {5, 2} and the old id no longer
    // resolves.
    ++slot.generation;
    table.free.push_back(id.index);
}

void* HandleTable::Resolve(HandleId id, HandleKind kind) {
    const Table& table = TheTable();
    if (id.IsNull() || id.index >= table.slots.size()) return nullptr;
    const Slot& slot = table.slots[id.index];
    if (slot.generation != id.generation || slot.kind != kind) return nullptr;
    return slot.object;
}

std::size_t HandleTable::LiveCount() { return TheTable().live; }

}  // namespace engine
