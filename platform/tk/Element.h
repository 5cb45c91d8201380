// Toolkit elements and their renderers.
//
// An `Element` is the platform-neutral half of something on a page: it holds
// its bindable properties in a store and tells its listeners when one
// changes. A `Renderer` is the platform half: the toolkit makes one for each
// element it places on a page, from the factory registered for the element's
// type (`Renderers::add`), hands it the element (`OnElementChanged` with the
// old and the new element) and shows the renderer's platform view
// (`nativeView`) where the element stands. An element type without a
// renderer gets an empty view.
//
// Bindable properties hold a text or none (`PropertyValue`), described once
// per process by a `BindableProperty`; setting a different value calls the
// descriptor's change callback with the old and the new value, then the
// element's listeners (its renderer among them) with the property's name.
// Setting the value a property already holds notifies no one.
//
// Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "core/Runtime.h"

namespace plat {
class View;
}

namespace plat::tk {

class Element;

// A property's value: a text, or none (which differs from the empty text).
using PropertyValue = std::optional<std::string>;

enum class BindingMode { Default = 0, TwoWay = 1, OneWay = 2, OneWayToSource = 3, OneTime = 4 };

class BindableProperty {
public:
    using ChangedCallback = std::function<void(Element& element, const PropertyValue& oldValue,
                                               const PropertyValue& newValue)>;
    // `declaringType` names the element type that declares the property.
    static std::shared_ptr<const BindableProperty> Create(std::string name, std::string declaringType,
                                                          PropertyValue defaultValue, BindingMode mode,
                                                          ChangedCallback changed);

    const std::string& name() const { return m_name; }
    const std::string& declaringType() const { return m_declaringType; }
    const PropertyValue& defaultValue() const { return m_default; }
    BindingMode defaultBindingMode() const { return m_mode; }
    const ChangedCallback& changedCallback() const { return m_changed; }

private:
    BindableProperty() = default;
    std::string m_name, m_declaringType;
    PropertyValue m_default;
    BindingMode m_mode = BindingMode::OneWay;
    ChangedCallback m_changed;
};

class Renderer;

class Element : public Object {
public:
    Element();
    ~Element() override;
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    // The property's value in this element's store, its default when unset.
    PropertyValue GetValue(const BindableProperty& property) const;
    void SetValue(const BindableProperty& property, PropertyValue value);

    // Listeners of property changes, called with the property's name; the
    // token removes one.
    uint64_t addPropertyChanged(std::function<void(const std::string& propertyName)> listener);
    void removePropertyChanged(uint64_t token);

    // The name the page gave the element ("" when it has none).
    const std::string& name() const { return m_name; }
    // The renderer the toolkit made for the element, while it is placed.
    Renderer* renderer() const { return m_renderer.get(); }
    // Makes the element's renderer (once) and answers its platform view.
    std::shared_ptr<View> realize();
    // Takes the renderer off the element (the renderer gets the element
    // changed to none); a later `realize` makes a new one.
    void unrealize();

private:
    friend class Page;
    void changed(const BindableProperty& property, const PropertyValue& oldValue, const PropertyValue& newValue);
    std::map<const BindableProperty*, PropertyValue> m_values;
    std::vector<std::pair<uint64_t, std::function<void(const std::string&)>>> m_listeners;
    uint64_t m_nextToken = 1;
    std::string m_name;
    std::shared_ptr<Renderer> m_renderer;
};

// The platform half of an element.
class Renderer : public Object {
public:
    Renderer();
    ~Renderer() override;

    // The bound element (held weakly: the element holds its renderer).
    std::shared_ptr<Element> element() const { return m_element.lock(); }
    // The platform view the renderer shows; an empty view until the renderer
    // sets its own.
    std::shared_ptr<View> nativeView();

    // Binds the renderer to `element` (none unbinds); calls
    // OnElementChanged(old, new) and routes the element's property changes
    // to OnElementPropertyChanged while bound.
    void SetElement(std::shared_ptr<Element> element);

protected:
    virtual void OnElementChanged(std::shared_ptr<Element> oldElement, std::shared_ptr<Element> newElement) {}
    virtual void OnElementPropertyChanged(const std::string& propertyName) {}
    // Makes `view` the renderer's platform view.
    void SetNativeControl(std::shared_ptr<View> view);

private:
    std::weak_ptr<Element> m_element;
    uint64_t m_listenToken = 0;
    std::shared_ptr<View> m_view;
};

// The renderer factories by element type. Process-wide; the harness empties
// it between tests.
class Renderers {
public:
    template <class TElement, class TRenderer>
    static void add() {
        put(typeid(TElement), [] { return std::static_pointer_cast<Renderer>(std::make_shared<TRenderer>()); });
    }
    template <class TElement>
    static void remove() {
        put(typeid(TElement), nullptr);
    }
    // A new renderer for `element`'s dynamic type, or none when no factory
    // is registered for it.
    static std::shared_ptr<Renderer> make(const Element& element);
    static void clear();

private:
    static void put(std::type_index type, std::function<std::shared_ptr<Renderer>()> factory);
};

}  // namespace plat::tk
