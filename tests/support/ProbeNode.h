#pragma once

#include "core/NodeChild.h"
#include "core/NodeLoadable.h"
#include "core/NodeRenderable.h"
#include "core/NodeUpdatable.h"
#include "core/MatrixStack.h"

#include <cstddef>
#include <glm/mat4x4.hpp>
#include <string>
#include <utility>
#include <vector>

// A scene-graph leaf that writes what happens to it into a shared journal
// ("update", "load", "unload", "delete", each followed by its label when it has
// one) and records how the matrix stack looked whenever it was drawn.
class ProbeNode : public virtual NodeRenderable,
                  public virtual NodeUpdatable,
                  public virtual NodeLoadable,
                  public virtual NodeChild {
public:
    std::vector<std::string>* journal;
    std::string label;
    std::vector<glm::mat4> seenModels;
    std::vector<bool> seenMvpDirty;
    std::vector<std::size_t> seenDepths;

    explicit ProbeNode(std::vector<std::string>* journal, std::string label = "")
        : journal(journal), label(std::move(label)) {}
    ~ProbeNode() override { note("delete"); }

    void update(Step*) override { note("update"); }
    void render(MatrixStack* stack, RenderOptions*) override {
        seenModels.push_back(stack->currentModelMatrix);
        seenMvpDirty.push_back(stack->mvpDirty);
        seenDepths.push_back(stack->modelMatrixStack.size());
    }
    void load() override {
        note("load");
        NodeLoadable::load();
    }
    void unload() override {
        note("unload");
        NodeLoadable::unload();
    }

private:
    void note(const std::string& verb) { journal->push_back(label.empty() ? verb : verb + " " + label); }
};
