/*
 * Holds the table of component types and moves property values between components and template
 * JSON. Each type entry keeps an ordered property list; Read applies it in two passes, values then
 * references, Write produces an entry that Read accepts, and Loaded runs the hooks last. The
 * registry owns entries by name and indexes the same objects by C++ type. Exceptions from property
 * functions and hooks are turned into warnings, so one bad property does not stop the others.
 */
#include "engine/template/ComponentRegistry.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <exception>

namespace engine {

namespace {

// Keys of a component entry that belong to the builder, not to the component.
bool IsBuilderKey(std::string_view key) { return key == "type" || key == "enabled" || key == "props"; }

}  // namespace

// The result points into the property list, so it must not be kept across a later AddProperty.
const ComponentTypeInfo::Property* ComponentTypeInfo::FindProperty(std::string_view name) const {
    for (const auto& property : properties_)
        if (property.name == name) return &property;
    return nullptr;
}

void ComponentTypeInfo::AddProperty(Property property) {
    // A later declaration of the same name (a type overriding its base's) wins.
    for (auto& existing : properties_) {
        // The replacement keeps the old slot, so overriding a base's first property still applies
        // it first. Calling Base after a type's own declarations would let the base's versions
        // win.
        if (existing.name == property.name) {
            existing = std::move(property);
            return;
        }
    }
    properties_.push_back(std::move(property));
}

// Both passes get the same entry, so shape warnings are limited to the values pass to appear once.
// A property given both directly and in "props" is applied twice, and the "props" value stays.
void ComponentTypeInfo::Read(Component& component, const nlohmann::json& entry, PropertyPass pass,
                             TemplateReader& reader) const {
    if (!entry.is_object()) {
        if (pass == PropertyPass::Values) reader.Warn("'" + name_ + "' entry must be an object");
        return;
    }
    ReadObject(component, entry, true, pass, reader);
    auto props = entry.find("props");
    if (props == entry.end()) return;
    if (!props->is_object()) {
        if (pass == PropertyPass::Values) reader.Warn("'" + name_ + "' props must be an object");
        return;
    }
    ReadObject(component, *props, false, pass, reader);
}

void ComponentTypeInfo::ReadObject(Component& component, const nlohmann::json& object, bool entryLevel,
                                   PropertyPass pass, TemplateReader& reader) const {
    const bool references = pass == PropertyPass::References;
    // Properties apply in the order they were declared, so setters that depend on each other see a fixed order.
    for (const auto& property : properties_) {
        // A property without a reader is passed over here, yet its key still counts as known in
        // the check below.
        if (property.reference != references || !property.read) continue;
        if (entryLevel && IsBuilderKey(property.name)) continue;  // such names live in "props"
        auto it = object.find(property.name);
        if (it == object.end()) continue;
        try {
            // A reference that does not resolve has been warned about by the reader already.
            if (!property.read(component, *it, reader) && !references)
                reader.Warn("'" + name_ + "." + property.name + "' cannot take " + it->dump());
        } catch (const std::exception& error) {
            reader.Warn("'" + name_ + "." + property.name + "' failed: " + error.what());
        }
    }
    if (references) return;
    // Reference properties are found here too, so their keys raise no warning although this pass
    // does not apply them. Inside "props" the builder's names get no exemption.
    for (const auto& [key, value] : object.items()) {
        if (entryLevel && IsBuilderKey(key)) continue;
        if (!FindProperty(key)) reader.Warn("'" + name_ + "' has no property '" + key + "'");
    }
}

nlohmann::json ComponentTypeInfo::Write(const Component& component, TemplateWriter& writer) const {
    nlohmann::json entry = nlohmann::json::object();
    for (const auto& property : properties_) {
        if (!property.write) continue;
        nlohmann::json value;
        try {
            value = property.write(component, writer);
        } catch (const std::exception& error) {
            // A property that throws is left out of the entry, and the rest are still written.
            Log::Warning("'" + name_ + "." + property.name + "' could not be written: " + error.what());
            continue;
        }
        // A property whose name the builder owns goes into "props".
        if (IsBuilderKey(property.name)) entry["props"][property.name] = std::move(value);
        else entry[property.name] = std::move(value);
    }
    return entry;
}

// Hooks run in the order they were added, so a base's come first when Base is declared before
// OnLoaded.
void ComponentTypeInfo::Loaded(Component& component, TemplateReader& reader) const {
    for (const auto& hook : loaded_) {
        try {
            hook(component, reader);
        } catch (const std::exception& error) {
            reader.Warn("'" + name_ + "' OnLoaded failed: " + error.what());
        }
    }
}

ComponentRegistry& ComponentRegistry::Global() {
    // Built on first use, so registrations from static initialisers of other source files work
    // whatever order those run in.
    static ComponentRegistry registry;
    return registry;
}

ComponentTypeInfo& ComponentRegistry::Insert(std::unique_ptr<ComponentTypeInfo> info) {
    auto found = byName_.find(info->Name());
    if (found != byName_.end()) {
        Log::Warning("component type '" + info->Name() + "' registered again with another type; the new one wins");
        auto typeIt = byType_.find(found->second->Type());
        // byType_ holds plain pointers into entries owned by byName_, so this one must go before
        // its entry is replaced. If the type was since registered under a second name, the pointer
        // leads to that entry and stays.
        if (typeIt != byType_.end() && typeIt->second == found->second.get()) byType_.erase(typeIt);
    }
    // Taken before the move; the object stays at its heap address when ownership passes to the
    // map.
    ComponentTypeInfo& stored = *info;
    byType_[stored.Type()] = &stored;
    byName_[stored.Name()] = std::move(info);
    return stored;
}

const ComponentTypeInfo* ComponentRegistry::Find(std::string_view name) const {
    auto found = byName_.find(std::string(name));
    return found == byName_.end() ? nullptr : found->second.get();
}

const ComponentTypeInfo* ComponentRegistry::FindType(std::type_index type) const {
    auto found = byType_.find(type);
    return found == byType_.end() ? nullptr : found->second;
}

const ComponentTypeInfo* ComponentRegistry::TypeOf(const Component& component) const {
    // typeid gives the dynamic type and the match is exact: an unregistered class derived from a
    // registered one yields nullptr, not its base's entry.
    return FindType(std::type_index(typeid(component)));
}

std::vector<std::string> ComponentRegistry::Names() const {
    std::vector<std::string> names;
    names.reserve(byName_.size());
    for (const auto& [name, info] : byName_) names.push_back(name);
    // The map's iteration order is unspecified, so sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace engine
