#include "core/EventManager.h"

#include "core/Log.h"

#include <memory>

namespace orva {

EventManager::EventManager() = default;

EventManager::~EventManager() {
    for (Event* e : queue) {
        delete e;
    }
}

void EventManager::addEventListener(const std::string& name, Listener listener) {
    // An empty function would only fail later, at dispatch, far from the mistake.
    if (!listener) {
        Log::error("Empty event listener for \"" + name + "\" ignored");
        return;
    }
    listeners[name].push_back(std::move(listener));
}

bool EventManager::removeLastEventListener(const std::string& name) {
    auto found = listeners.find(name);
    if (found == listeners.end() || found->second.empty()) {
        return false;
    }
    found->second.pop_back();
    return true;
}

void EventManager::triggerEvent(const std::string& name) {
    Event* e = new Event(name);
    e->manager = this;
    queue.push_back(e);
}

void EventManager::dispatchEvent(Event* e) {
    auto found = listeners.find(e->type);
    if (found == listeners.end()) {
        return;
    }
    // A copy, so listeners may add or remove listeners while we walk it.
    const std::vector<Listener> current = found->second;
    for (const Listener& listener : current) {
        e->dispatcher = this;
        listener(e);
    }
}

void EventManager::update(Step*) {
    while (!queue.empty()) {
        // Owned before dispatch, so a throwing listener cannot leak it.
        std::unique_ptr<Event> e(queue.front());
        queue.pop_front();
        dispatchEvent(e.get());
    }
}

} // namespace orva
