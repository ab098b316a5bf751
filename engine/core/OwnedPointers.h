#pragma once

#include <vector>

namespace orva {

// Deletes every element of a list that owns them, the last first, and leaves
// the list empty. Each element leaves the list before it is deleted, so a
// destructor that looks at the list never meets a deleted one.
template <typename T>
void deleteFromLast(std::vector<T*>& items) {
    while (!items.empty()) {
        T* last = items.back();
        items.pop_back();
        delete last;
    }
}

} // namespace orva
