// Elements, their property store and renderers.
#include "tk/Element.h"

#include <algorithm>
#include <mutex>

#include "core/Assert.h"
#include "core/Env.h"
#include "ui/View.h"

namespace plat::tk {

// The returned object is const, and its address is what identifies the property in an element's
// store: two properties created with the same name keep separate values.
std::shared_ptr<const BindableProperty> BindableProperty::Create(std::string name, std::string declaringType,
                                                                 PropertyValue defaultValue, BindingMode mode,
                                                                 ChangedCallback changed) {
    std::shared_ptr<BindableProperty> property(new BindableProperty());
    property->m_name = std::move(name);
    property->m_declaringType = std::move(declaringType);
    property->m_default = std::move(defaultValue);
    property->m_mode = mode;
    property->m_changed = std::move(changed);
    return property;
}

Element::Element() = default;

Element::~Element() = default;

// Only values that were set are stored, so an element without one reads the property's default.
PropertyValue Element::GetValue(const BindableProperty& property) const {
    auto found = m_values.find(&property);
    return found == m_values.end() ? property.defaultValue() : found->second;
}

void Element::SetValue(const BindableProperty& property, PropertyValue value) {
    PLAT_ASSERT_MAIN();
    // Read before the store, so the first change reports the default as the old value.
    PropertyValue old = GetValue(property);
    // Stored before anyone is told, so a callback or listener that calls GetValue gets the new
    // value. Setting an equal value still stores it but notifies nobody.
    m_values[&property] = value;
    if (old != value) changed(property, old, value);
}

void Element::changed(const BindableProperty& property, const PropertyValue& oldValue,
                      const PropertyValue& newValue) {
    // The property's own callback runs before the listeners, so they see whatever it adjusted on
    // the element.
    if (property.changedCallback()) property.changedCallback()(*this, oldValue, newValue);
    // A copy: a listener may add or remove listeners.
    auto listeners = m_listeners;
    for (const auto& [token, listener] : listeners) {
        // Looks the token up in the live list, so a listener removed by an earlier one in this
        // round is not called. One added during the round is first called at the next change.
        bool still = std::any_of(m_listeners.begin(), m_listeners.end(),
                                 [token = token](const auto& entry) { return entry.first == token; });
        if (still) listener(property.name());
    }
}

uint64_t Element::addPropertyChanged(std::function<void(const std::string&)> listener) {
    PLAT_ASSERT_MAIN();
    uint64_t token = m_nextToken++;
    m_listeners.emplace_back(token, std::move(listener));
    return token;
}

void Element::removePropertyChanged(uint64_t token) {
    PLAT_ASSERT_MAIN();
    std::erase_if(m_listeners, [token](const auto& entry) { return entry.first == token; });
}

// Makes the renderer on first use and keeps it, so later calls give the view of the same renderer
// until unrealize().
std::shared_ptr<View> Element::realize() {
    PLAT_ASSERT_MAIN();
    if (!m_renderer) {
        auto renderer = Renderers::make(*this);
        // A type without a factory gets a plain Renderer, whose native view is an empty one.
        if (!renderer) renderer = std::make_shared<Renderer>();
        // Stored before SetElement, so that a renderer calling realize() from OnElementChanged
        // finds itself here instead of causing a second one to be made.
        m_renderer = renderer;
        renderer->SetElement(std::static_pointer_cast<Element>(shared_from_this()));
    }
    return m_renderer->nativeView();
}

void Element::unrealize() {
    PLAT_ASSERT_MAIN();
    // The move empties m_renderer before the renderer is detached, so the element already counts
    // as unrealized while OnElementChanged runs. The next realize() makes a new renderer.
    if (auto renderer = std::move(m_renderer)) renderer->SetElement(nullptr);
}

Renderer::Renderer() = default;

Renderer::~Renderer() = default;

// Falls back to an empty view when none was given, and keeps it, so repeated calls answer the same
// view until SetNativeControl replaces it.
std::shared_ptr<View> Renderer::nativeView() {
    if (!m_view) m_view = View::make(Rect());
    return m_view;
}

void Renderer::SetNativeControl(std::shared_ptr<View> view) { m_view = std::move(view); }

// Moves the renderer from one element to another; null detaches it. The old listener is removed
// before the new one is added, so changes to the former element no longer arrive here.
void Renderer::SetElement(std::shared_ptr<Element> element) {
    PLAT_ASSERT_MAIN();
    auto old = m_element.lock();
    if (element == old) return;
    if (old && m_listenToken) old->removePropertyChanged(m_listenToken);
    // Zero stands for not listening, which is also the state left after a detach.
    m_listenToken = 0;
    m_element = element;
    if (element) {
        // Weak: the element holds its renderer.
        std::weak_ptr<Object> self = weak_from_this();
        m_listenToken = element->addPropertyChanged([self](const std::string& name) {
            if (auto renderer = std::static_pointer_cast<Renderer>(self.lock())) renderer->OnElementPropertyChanged(name);
        });
    }
    // Comes last, when the new element is stored and listened to, so property changes made inside
    // OnElementChanged are reported as well.
    OnElementChanged(std::move(old), std::move(element));
}

namespace {

struct RendererTable {
    std::mutex mutex;
    std::map<std::type_index, std::function<std::shared_ptr<Renderer>()>> factories;
};

RendererTable& Factories() {
    static auto* table = new RendererTable();  // lives for the process
    static std::once_flag registered;
    std::call_once(registered, [] { SingletonRegistry::add("Renderers", [] { Renderers::clear(); }); });
    return *table;
}

}  // namespace

// Looks up the element's exact dynamic type. A class derived from a registered one does not
// inherit its factory and gets null here.
std::shared_ptr<Renderer> Renderers::make(const Element& element) {
    std::function<std::shared_ptr<Renderer>()> factory;
    {
        auto& table = Factories();
        std::lock_guard<std::mutex> hold(table.mutex);
        auto found = table.factories.find(std::type_index(typeid(element)));
        if (found == table.factories.end()) return nullptr;
        // Copied out so that the factory runs after the lock is released; one that calls back into
        // Renderers would otherwise block on the mutex its own thread holds.
        factory = found->second;
    }
    return factory();
}

void Renderers::put(std::type_index type, std::function<std::shared_ptr<Renderer>()> factory) {
    auto& table = Factories();
    std::lock_guard<std::mutex> hold(table.mutex);
    // An empty function removes the type's entry, and a set one replaces any earlier factory.
    // Renderers already made are not touched.
    if (factory) table.factories[type] = std::move(factory);
    else table.factories.erase(type);
}

void Renderers::clear() {
    auto& table = Factories();
    std::lock_guard<std::mutex> hold(table.mutex);
    table.factories.clear();
}

}  // namespace plat::tk
