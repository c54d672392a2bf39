/*
 * Ties a component to its node and, through it, to the engine that does the real work. The
 * constructor takes its node from a per-thread slot; later calls go from that node to the engine,
 * enabling to its reconcile step and routines to its scheduler. The handle allocated in the
 * constructor is released in the destructor.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/RoutineScheduler.h"

namespace engine {

namespace detail {
// Must hold the node before a component's constructor runs, as the base constructor reads it
// there.
Node*& ConstructingNode() {
    thread_local Node* node = nullptr;
    return node;
}

HandleId IdOf(const Component* component) { return component->id_; }
}  // namespace detail

Component::Component() : node_(detail::ConstructingNode()) {
    // The handle exists from the constructor on, so a component may hand it out while it is being built.
    id_ = HandleTable::Allocate(HandleKind::Component, this);
    if (!node_) Log::Error("a component must be created with Node::AddComponent");
}

Component::~Component() { HandleTable::Release(id_); }

Engine& Component::GetEngine() const { return node_->GetEngine(); }

RectTransform& Component::Transform() const { return node_->Transform(); }

const std::string& Component::Name() const { return node_->Name(); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    Engine& engine = GetEngine();
    engine.ReconcileComponent(*this);
    engine.MarkChanged();
}

bool Component::IsBeingDestroyed() const { return destroying_ || node_->IsBeingDestroyed(); }

RoutineHandle Component::StartRoutine(Routine routine) {
    return GetEngine().scheduler_->Start(std::move(routine), this);
}

bool Component::StopRoutine(RoutineHandle routine) {
    detail::RoutineScheduler& scheduler = *GetEngine().scheduler_;
    // An ended routine is answered with false first, without the warning about a wrong owner.
    if (!routine.IsRunning()) return false;
    if (scheduler.OwnerOf(routine) != this) {
        Log::Warning("StopRoutine: the routine does not belong to '" + node_->Path() + "'");
        return false;
    }
    return scheduler.Stop(routine);
}

void Component::StopAllRoutines() {
    // The count spares the scheduler a call when nothing runs.
    if (routines_ > 0) GetEngine().scheduler_->StopOwnedBy(id_);
}

void Destroy(Component* component) {
    if (component) component->GetEngine().Destroy(component);
}

}  // namespace engine
