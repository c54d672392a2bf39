#pragma once
// The component registry: component type names ("Image", "Button", "GameView", ...) → how to add one to a node
// and how to read and write its properties. Templates name components by these names; copies of node trees
// (Instantiate(node, parent)) copy every registered property through the same table.
//
// Declare a type once, in the .cpp that defines the component (so that using the type pulls the registration in):
//
//   [[maybe_unused]] static const auto& kImageType = engine::RegisterComponent<Image>("Image")
//       .Base<Graphic>()                                        // the properties registered for Graphic
//       .Field("fillAmount", &Image::fillAmount)                // a member, read and written as is
//       .Property("sprite", &Image::GetSprite, &Image::SetSprite)  // a getter and a setter
//       .Custom("clips", ReadClips, WriteClips)                 // anything else
//       .OnLoaded([](Image& image, engine::TemplateReader&) { image.Refresh(); });
//
// A type that templates use but no code names is never linked in from a static library: register it from a
// function the program calls at start-up instead (the registry is process-wide and registration is idempotent).
// Property values convert through TemplateValue<V> (TemplateValue.h). References to nodes and components
// (Handle<Node>, Handle<T>) are read in a second pass, when the whole tree exists.

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/template/TemplateContext.h"
#include "engine/template/TemplateValue.h"

#include <nlohmann/json.hpp>

#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

// Which properties a read applies: plain values first, references once the whole tree exists.
enum class PropertyPass : int { Values = 0, References = 1 };

// One registered component type, without its C++ type: what the template builder works with.
class ComponentTypeInfo {
public:
    struct Property {
        std::string name;
        bool reference = false;  // read in the reference pass
        // False when the value cannot be taken (the old value stays; the caller warns for plain values, while
        // reference readers warn through the reader themselves).
        std::function<bool(Component&, const nlohmann::json&, TemplateReader&)> read;
        // The current value as JSON; empty for a property that is never written (read-only data).
        std::function<nlohmann::json(const Component&, TemplateWriter&)> write;
    };

    ComponentTypeInfo(std::string name, std::type_index type) : name_(std::move(name)), type_(type) {}
    virtual ~ComponentTypeInfo() = default;
    ComponentTypeInfo(const ComponentTypeInfo&) = delete;
    ComponentTypeInfo& operator=(const ComponentTypeInfo&) = delete;

    const std::string& Name() const { return name_; }
    std::type_index Type() const { return type_; }
    // False for abstract or not default-constructible types without a factory (usable only as a Base).
    bool CanCreate() const { return static_cast<bool>(create_); }
    // Adds a new component of this type to `node` (nullptr when it cannot be made).
    Component* Create(Node& node) const { return create_ ? create_(node) : nullptr; }
    // True when `component` is of this type (or derived from it).
    bool Matches(const Component& component) const { return isA_ && isA_(component); }

    const std::vector<Property>& Properties() const { return properties_; }
    const Property* FindProperty(std::string_view name) const;

    // Applies the members of `entry` (a component entry of a template) that belong to `pass`, then those of its
    // "props" object (where properties named "type", "enabled" or "props" must be written). Unknown members are
    // warned about in the values pass.
    void Read(Component& component, const nlohmann::json& entry, PropertyPass pass, TemplateReader& reader) const;
    // Every writable property of `component`, as a component entry without "type".
    nlohmann::json Write(const Component& component, TemplateWriter& writer) const;
    // Runs the OnLoaded hooks (after every property and reference of the whole tree is in place).
    void Loaded(Component& component, TemplateReader& reader) const;
    const std::vector<std::function<void(Component&, TemplateReader&)>>& LoadedHooks() const { return loaded_; }

protected:
    std::string name_;
    std::type_index type_;
    std::function<Component*(Node&)> create_;
    std::function<bool(const Component&)> isA_;
    std::vector<Property> properties_;
    std::vector<std::function<void(Component&, TemplateReader&)>> loaded_;

    void AddProperty(Property property);

private:
    void ReadObject(Component& component, const nlohmann::json& object, bool entryLevel, PropertyPass pass,
                    TemplateReader& reader) const;
};

class ComponentRegistry;

// The typed view of a registered type, for declaring its properties. Every call returns *this.
template <typename T>
class ComponentType : public ComponentTypeInfo {
public:
    explicit ComponentType(std::string name);

    // A member of T (or of a base of T), read and written through TemplateValue<V>.
    template <typename V, typename B>
        requires std::is_base_of_v<B, T>
    ComponentType& Field(std::string name, V B::*member);

    // A getter and a setter (member functions of T or a base, or callables taking T).
    template <typename Getter, typename Setter>
    ComponentType& Property(std::string name, Getter getter, Setter setter);

    // A property with its own conversion. `write` may be empty (the property is then never written out, and so
    // not copied by Instantiate(node)). `reference` reads it in the second pass.
    ComponentType& Custom(std::string name, std::function<bool(T&, const nlohmann::json&, TemplateReader&)> read,
                          std::function<nlohmann::json(const T&, TemplateWriter&)> write = {},
                          bool reference = false);

    // The properties registered so far for the base type B (registered earlier), and its OnLoaded hooks.
    template <typename B>
        requires std::is_base_of_v<B, T>
    ComponentType& Base();

    // How to add a T to a node when `node.AddComponent<T>()` will not do (constructor arguments).
    ComponentType& Factory(std::function<T*(Node&)> make);

    // Runs once the whole tree is built and every reference resolved, before the tree is activated.
    ComponentType& OnLoaded(std::function<void(T&, TemplateReader&)> hook);
};

class ComponentRegistry {
public:
    // The one process-wide registry.
    static ComponentRegistry& Global();

    // Registers (or, for the same name and type, returns the existing entry of) T under `name`. A second
    // registration of the name with another type replaces it, with a warning.
    template <typename T>
    ComponentType<T>& Register(std::string name);

    // The type registered under `name`, or nullptr.
    const ComponentTypeInfo* Find(std::string_view name) const;
    // The entry for exactly this C++ type, or nullptr.
    const ComponentTypeInfo* FindType(std::type_index type) const;
    template <typename T>
    const ComponentTypeInfo* FindType() const {
        return FindType(std::type_index(typeid(T)));
    }
    // The entry for a component's dynamic type (nullptr when that type is not registered).
    const ComponentTypeInfo* TypeOf(const Component& component) const;
    // Registered names, sorted.
    std::vector<std::string> Names() const;

private:
    ComponentTypeInfo& Insert(std::unique_ptr<ComponentTypeInfo> info);

    std::unordered_map<std::string, std::unique_ptr<ComponentTypeInfo>> byName_;
    std::unordered_map<std::type_index, ComponentTypeInfo*> byType_;
};

// Shorthand for ComponentRegistry::Global().Register<T>(name).
template <typename T>
ComponentType<T>& RegisterComponent(std::string name) {
    return ComponentRegistry::Global().Register<T>(std::move(name));
}

// ---- Template members ------------------------------------------------------------------------------------------

template <typename T>
ComponentType<T>::ComponentType(std::string name) : ComponentTypeInfo(std::move(name), std::type_index(typeid(T))) {
    static_assert(std::is_base_of_v<Component, T>, "RegisterComponent<T> needs a Component type");
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
        create_ = [](Node& node) -> Component* { return node.AddComponent<T>(); };
    isA_ = [](const Component& component) { return dynamic_cast<const T*>(&component) != nullptr; };
}

template <typename T>
template <typename V, typename B>
    requires std::is_base_of_v<B, T>
ComponentType<T>& ComponentType<T>::Field(std::string name, V B::*member) {
    ComponentTypeInfo::Property property;
    property.name = std::move(name);
    property.reference = IsTemplateReference<V>();
    property.read = [member](Component& component, const nlohmann::json& in, TemplateReader& reader) {
        B& target = static_cast<B&>(static_cast<T&>(component));
        V value = target.*member;
        if (!TemplateValue<V>::Read(in, value, reader)) return false;
        target.*member = std::move(value);
        return true;
    };
    property.write = [member](const Component& component, TemplateWriter& writer) {
        const B& source = static_cast<const B&>(static_cast<const T&>(component));
        return TemplateValue<V>::Write(source.*member, writer);
    };
    AddProperty(std::move(property));
    return *this;
}

template <typename T>
template <typename Getter, typename Setter>
ComponentType<T>& ComponentType<T>::Property(std::string name, Getter getter, Setter setter) {
    using V = std::decay_t<std::invoke_result_t<Getter, const T&>>;
    ComponentTypeInfo::Property property;
    property.name = std::move(name);
    property.reference = IsTemplateReference<V>();
    property.read = [getter, setter](Component& component, const nlohmann::json& in, TemplateReader& reader) {
        T& target = static_cast<T&>(component);
        V value = std::invoke(getter, std::as_const(target));
        if (!TemplateValue<V>::Read(in, value, reader)) return false;
        std::invoke(setter, target, std::move(value));
        return true;
    };
    property.write = [getter](const Component& component, TemplateWriter& writer) {
        return TemplateValue<V>::Write(std::invoke(getter, static_cast<const T&>(component)), writer);
    };
    AddProperty(std::move(property));
    return *this;
}

template <typename T>
ComponentType<T>& ComponentType<T>::Custom(std::string name,
                                           std::function<bool(T&, const nlohmann::json&, TemplateReader&)> read,
                                           std::function<nlohmann::json(const T&, TemplateWriter&)> write,
                                           bool reference) {
    ComponentTypeInfo::Property property;
    property.name = std::move(name);
    property.reference = reference;
    if (read) {
        property.read = [read = std::move(read)](Component& component, const nlohmann::json& in,
                                                 TemplateReader& reader) {
            return read(static_cast<T&>(component), in, reader);
        };
    }
    if (write) {
        property.write = [write = std::move(write)](const Component& component, TemplateWriter& writer) {
            return write(static_cast<const T&>(component), writer);
        };
    }
    AddProperty(std::move(property));
    return *this;
}

template <typename T>
template <typename B>
    requires std::is_base_of_v<B, T>
ComponentType<T>& ComponentType<T>::Base() {
    const ComponentTypeInfo* base = ComponentRegistry::Global().FindType<B>();
    if (!base) {
        Log::Error("component type '" + name_ + "': its base type is not registered yet");
        return *this;
    }
    // The base's functions cast Component& to B&; a T is a B, so they apply unchanged.
    for (const auto& property : base->Properties()) AddProperty(property);
    for (const auto& hook : base->LoadedHooks()) loaded_.push_back(hook);
    return *this;
}

template <typename T>
ComponentType<T>& ComponentType<T>::Factory(std::function<T*(Node&)> make) {
    if (make) create_ = [make = std::move(make)](Node& node) -> Component* { return make(node); };
    return *this;
}

template <typename T>
ComponentType<T>& ComponentType<T>::OnLoaded(std::function<void(T&, TemplateReader&)> hook) {
    if (hook) {
        loaded_.push_back([hook = std::move(hook)](Component& component, TemplateReader& reader) {
            hook(static_cast<T&>(component), reader);
        });
    }
    return *this;
}

template <typename T>
ComponentType<T>& ComponentRegistry::Register(std::string name) {
    auto found = byName_.find(name);
    if (found != byName_.end() && found->second->Type() == std::type_index(typeid(T)))
        return static_cast<ComponentType<T>&>(*found->second);
    return static_cast<ComponentType<T>&>(Insert(std::make_unique<ComponentType<T>>(std::move(name))));
}

}  // namespace engine
