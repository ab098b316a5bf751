#include "UITest.h"

#include "core/Entity.h"
#include "rendering/NodeShadable.h"
#include "core/Transform.h"
#include "rendering/FBOTexture.h"
#include "rendering/Font.h"
#include "rendering/Glyph.h"
#include "rendering/GlyphTexture.h"
#include "rendering/MeshEntity.h"
#include "rendering/MeshInterface.h"
#include "rendering/Shader.h"
#include "rendering/StandardFrameBuffer.h"
#include "rendering/Texture.h"
#include "shaders/ComponentShaderBase.h"
#include "shaders/ComponentShaderText.h"
#include "ui/TextArea.h"
#include "ui/TextLabel.h"
#include "ui/UIGlyph.h"
#include "ui/UILayer.h"

#include <GL/glew.h>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

// Unloading an element deletes the GL objects of everything it shows or keeps
// in reserve (pooled glyph elements and lines included); loading it again makes
// them anew, and it draws as before.

namespace {

// Every element the root holds: those in its tree and those its labels and
// areas keep in their pools.
void eachElement(NodeUI* element, const std::function<void(NodeUI*)>& fn) {
    fn(element);
    element->eachChildElement([&fn](NodeUI* child, Transform*) { eachElement(child, fn); });
    if (auto* label = dynamic_cast<TextLabel*>(element)) {
        for (UIGlyph* pooled : label->glyphPool) {
            eachElement(pooled, fn);
        }
    }
    if (auto* area = dynamic_cast<TextArea*>(element)) {
        for (TextLabel* pooled : area->linePool) {
            eachElement(pooled, fn);
        }
    }
}

// The nodes of one element's own tree, without descending into its child elements.
void eachOwnNode(NodeChild* node, const std::function<void(NodeChild*)>& fn, bool top = true) {
    if (!top && node->asNodeUI != nullptr) {
        return;
    }
    fn(node);
    if (Transform* transform = node->asTransform) {
        for (NodeChild* child : transform->children) {
            eachOwnNode(child, fn, false);
        }
    } else if (auto* entity = dynamic_cast<Entity*>(node)) {
        eachOwnNode(entity->childTransform, fn, false);
    }
}

// A program deleted while in use lives on, flagged, until it is no longer in use.
bool programAlive(GLuint name) {
    if (glIsProgram(name) != GL_TRUE) {
        return false;
    }
    GLint deleted = GL_FALSE;
    glGetProgramiv(name, GL_DELETE_STATUS, &deleted);
    return deleted == GL_FALSE;
}

// The GL objects that the elements' meshes, textures, shaders and texture-mode
// frame buffers have now.
struct GLNames {
    std::set<GLuint> arrays, textures, programs, framebuffers;

    explicit GLNames(NodeUI* root) {
        eachElement(root, [this](NodeUI* element) {
            if (element->frameBuffer != nullptr) {
                framebuffers.insert(element->frameBuffer->frameBufferId);
            }
            if (element->texturePlane != nullptr) {
                add(element->texturePlane);
            }
            eachOwnNode(element, [this](NodeChild* node) { add(node); });
            if (auto* layer = dynamic_cast<UILayer*>(element)) {
                programs.insert(layer->shader->programId);
            }
        });
        for (auto* set : {&arrays, &textures, &programs, &framebuffers}) {
            set->erase(0u);
        }
    }

    void add(NodeChild* node) {
        if (MeshInterface* mesh = node->asMeshInterface) {
            arrays.insert(mesh->vaoId);
            for (Texture* texture : mesh->textures) {
                textures.insert(texture->textureId);
            }
        }
        if (node->asNodeShadable != nullptr && node->asNodeShadable->shader != nullptr) {
            programs.insert(node->asNodeShadable->shader->programId);
        }
        if (auto* entity = dynamic_cast<MeshEntity*>(node)) {
            if (entity->shader != nullptr) {
                programs.insert(entity->shader->programId);
            }
        }
    }

    // How many of the names are GL objects.
    int alive() const {
        int count = 0;
        for (GLuint name : arrays) {
            count += glIsVertexArray(name) == GL_TRUE ? 1 : 0;
        }
        for (GLuint name : textures) {
            count += glIsTexture(name) == GL_TRUE ? 1 : 0;
        }
        for (GLuint name : programs) {
            count += programAlive(name) ? 1 : 0;
        }
        for (GLuint name : framebuffers) {
            count += glIsFramebuffer(name) == GL_TRUE ? 1 : 0;
        }
        return count;
    }

    std::size_t size() const { return arrays.size() + textures.size() + programs.size() + framebuffers.size(); }
};

} // namespace

class LoadUnloadTest : public UITest {
protected:
    Font* font = nullptr;

    void SetUp() override {
        UITest::SetUp();
        font = fixedAdvanceFont(10);
    }

    std::vector<std::uint8_t> frameOf(NodeUI* root) {
        root->update(&step);
        drawUI(root);
        return readPixels(width, height);
    }

    // How many elements the root holds, and how many of them are loaded.
    static std::pair<int, int> loadedElements(NodeUI* root) {
        std::pair<int, int> counts{0, 0};
        eachElement(root, [&counts](NodeUI* element) {
            ++counts.first;
            counts.second += element->loaded ? 1 : 0;
        });
        return counts;
    }
};

// A label, a text area and a UI layer, each with more text first and less
// after, so that glyph elements and lines wait in pools: an unload leaves
// nothing of theirs on the card, a load makes it all again, and the longer
// text drawn from the pools looks as it did.
TEST_F(LoadUnloadTest, UnloadingDeletesEverythingAndLoadingAgainDrawsAsBefore) {
    struct Case {
        const char* what;
        std::function<NodeUI*()> make;
        std::function<void(const std::wstring&)> setText;
    };
    TextLabel* label = nullptr;
    TextArea* area = nullptr;
    NodeUI* panel = nullptr;
    const std::vector<Case> cases = {
        {"a text label",
         [&] {
             label = new TextLabel(nullptr, font, textShader);
             label->moveBody(2.0f, 20.0f, 0.0f, false);
             return label;
         },
         [&](const std::wstring& text) { label->setText(text); }},
        {"a text area",
         [&] {
             area = new TextArea(nullptr, font, textShader);
             area->setPixelWidth(40.0f);
             area->setPixelHeight(60.0f);
             area->setWrapMode(TextLabel::WORD_WRAP);
             return area;
         },
         [&](const std::wstring& text) { area->setText(text); }},
        {"a UI layer with a label in a texture-mode panel",
         [&] {
             auto* layer = new UILayer(0.0f, 0.0f, 0.0f, 0.0f);
             layer->resize(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height));
             panel = new NodeUI(layer->world, true);
             layer->addChild(panel);
             panel->moveBody(4.0f, 30.0f, 0.0f, false);
             panel->setPixelWidth(56.0f);
             panel->setPixelHeight(30.0f);
             panel->setBackgroundColor(0.2f, 0.3f, 0.8f, 1.0f);
             panel->setRenderModeTexture();
             label = new TextLabel(layer->world, font, textShader);
             panel->addChild(label);
             return layer;
         },
         [&](const std::wstring& text) { label->setText(text); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NodeUI* root = c.make();
        c.setText(L"ab cd ef");
        const std::vector<std::uint8_t> longer = frameOf(root);
        c.setText(L"ab");
        const std::vector<std::uint8_t> shorter = frameOf(root);
        ASSERT_NE(longer, shorter);

        root->load();
        EXPECT_EQ(frameOf(root), shorter);
        const auto [elements, loaded] = loadedElements(root);
        EXPECT_EQ(loaded, elements) << "pooled elements included";
        const GLNames before(root);
        EXPECT_EQ(before.alive(), static_cast<int>(before.size()));
        EXPECT_FALSE(before.programs.empty());

        root->unload();
        EXPECT_EQ(loadedElements(root).second, 0);
        EXPECT_EQ(before.alive(), 0) << "of " << before.size() << " GL objects";
        EXPECT_FALSE(font->loaded);
        EXPECT_FALSE(textShader->loaded);
        if (panel != nullptr) {
            EXPECT_EQ(panel->frameBuffer, nullptr);
            EXPECT_EQ(panel->renderedTexture, nullptr);
            EXPECT_TRUE(panel->textureDirty);
        }

        root->load();
        EXPECT_EQ(loadedElements(root).second, elements);
        const GLNames after(root);
        EXPECT_EQ(after.alive(), static_cast<int>(after.size()));
        EXPECT_EQ(frameOf(root), shorter);
        c.setText(L"ab cd ef");
        EXPECT_EQ(frameOf(root), longer);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        delete root;
    }
}

// A layer deleted while loaded is unloaded first: the shaders its elements
// share (the background shader, the labels' text shader) and the fonts come
// out unloaded, as after the layer's unload. One deleted while not loaded
// leaves them as they were.
TEST_F(LoadUnloadTest, DeletingALoadedLayerUnloadsItFirst) {
    for (const bool load : {true, false}) {
        SCOPED_TRACE(load ? "loaded" : "never loaded");
        if (NodeUI::bgShader != nullptr) {
            // Elements are made only with a compiled background shader.
            NodeUI::bgShader->load();
        }
        auto* layer = new UILayer(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height));
        auto* label = new TextLabel(layer->world, font, textShader);
        layer->addChild(label);
        label->setText(L"ab");
        textShader->load();
        font->load();
        NodeUI::bgShader->load();
        if (load) {
            layer->load();
        }
        const GLuint layerProgram = layer->shader->programId;
        const GLuint backgroundProgram = NodeUI::bgShader->programId;
        frameOf(layer);
        delete layer;
        EXPECT_NE(NodeUI::bgShader->loaded, load);
        EXPECT_NE(programAlive(backgroundProgram), load);
        EXPECT_NE(textShader->loaded, load);
        EXPECT_NE(font->loaded, load);
        EXPECT_FALSE(programAlive(layerProgram));
    }
}
