#pragma once

#include "core/Node.h"

// Marks objects built from JSON content (assets, scenarios, conversation parts).
// It has no type bit and no facet pointer.
class NodeContent : public virtual Node {};
