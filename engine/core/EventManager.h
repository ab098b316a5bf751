#pragma once

#include "core/Event.h"
#include "core/NodeUpdatable.h"

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace orva {

// Queues the events raised on it and hands them to their listeners at its next
// update, never at once. Queued events belong to the manager.
class EventManager : public virtual NodeUpdatable {
public:
    using Listener = std::function<void(Event*)>;

    std::deque<Event*> queue;
    std::map<std::string, std::vector<Listener>> listeners;

    EventManager();
    EventManager(const EventManager&) = delete;
    EventManager& operator=(const EventManager&) = delete;
    ~EventManager() override;

    void addEventListener(const std::string& name, Listener listener);
    // Drops the listener of name added last; false when name has none.
    bool removeLastEventListener(const std::string& name);
    void triggerEvent(const std::string& name);
    // Delivers e now; the caller keeps it.
    void dispatchEvent(Event* e);
    // Delivers and deletes every queued event, including those raised meanwhile.
    void update(Step* step) override;
};

} // namespace orva
