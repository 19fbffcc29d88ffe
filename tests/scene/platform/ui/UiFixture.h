/*
 * Shared ground for the UI tests: an engine with its systems, helpers that build controls at given
 * screen pixels, and helpers that feed touches and step frames. Tests build objects with box,
 * image or button, then either query hits directly or send a touch and run a frame so that the
 * event system handles it.
 */
#pragma once
#include "platform/core/Engine.h"
#include "platform/input/Touchscreen.h"
#include "platform/render/RenderContext.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

#include <gtest/gtest.h>

namespace uitest {

// An engine with the touch screen, the render context and the event system, and one
// canvas (with its raycaster) on a 1080 x 2400 screen, where design units are pixels.
struct UiFixture : ::testing::Test {
    engine::Engine eng;
    engine::Touchscreen& touch = eng.addSystem<engine::Touchscreen>();
    engine::RenderContext& ctx = eng.addSystem<engine::RenderContext>();
    // Members are initialised in declaration order: the engine must come first, the touch screen
    // before the event system that takes its address, and the canvas last because makeCanvas uses
    // eng.
    engine::ui::EventSystem& events = eng.addSystem<engine::ui::EventSystem>(&touch);
    engine::SceneObject& canvasObject = makeCanvas("Canvas", 0);

    engine::SceneObject& makeCanvas(const char* name, int order) {
        auto& o = eng.createObject(name);
        o.addComponent<engine::ui::RectTransform>();
        o.addComponent<engine::ui::Canvas>().sortingOrder = order;
        o.addComponent<engine::ui::GraphicRaycaster>();
        return o;
    }
    // A UI object with its top-left corner at (x, y) screen pixels.
    engine::SceneObject& box(const char* name, engine::SceneObject& parent, float x, float y, float w, float h) {
        auto& o = eng.createObject(name, &parent);
        auto& rt = o.addComponent<engine::ui::RectTransform>();
        // The parent's rectangle is read at this moment, so the parent must already be placed. Its
        // pixels are used as design units, which holds only while the canvas scale is 1.
        auto pr = engine::ui::spaceOf(parent).screenRect();
        rt.anchorMin = rt.anchorMax = rt.pivot = {0, 1};
        // Anchors and pivot sit at the top-left corner, and anchored y grows upward while screen y
        // grows downward, hence the minus. A child at (150, 150) in a parent at (100, 100) gets
        // (50, -50).
        rt.anchoredPosition = {x - pr.x, -(y - pr.y)};
        rt.sizeDelta = {w, h};
        return o;
    }
    engine::ui::Image& image(const char* name, engine::SceneObject& parent, float x, float y, float w, float h) {
        return box(name, parent, x, y, w, h).addComponent<engine::ui::Image>();
    }
    engine::ui::Button& button(const char* name, engine::SceneObject& parent, float x, float y, float w, float h) {
        auto& o = box(name, parent, x, y, w, h);
        o.addComponent<engine::ui::Image>();
        return o.addComponent<engine::ui::Button>();
    }
    // Names of the objects under a point, topmost first across all canvases. It uses its own
    // pointer data and sends no press, so nothing is clicked.
    std::vector<std::string> hitsAt(engine::Vec2 p) {
        engine::ui::PointerEventData data;
        data.position = p;
        std::vector<engine::ui::RaycastResult> results;
        events.raycastAll(data, results);
        std::vector<std::string> names;
        for (auto& r : results) names.push_back(r.object->name);
        return names;
    }
    void frame() { eng.runFrame(1.0f / 60); }
    // Press and release are both queued before the single frame. A test that needs to see the
    // pressed state must press, run a frame and release by itself.
    void tap(engine::Vec2 p) {
        touch.press(p);
        touch.release();
        frame();
    }
};

} // namespace uitest
