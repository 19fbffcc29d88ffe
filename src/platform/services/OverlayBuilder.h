#pragma once
#include "platform/core/Vec.h"
#include "platform/render/Renderer.h"

#include <string>

namespace engine {

class Engine;
class SceneObject;
namespace ui {
class Button;
}

// Builds the stand-ins' overlays in code: a root canvas drawn over everything, panels,
// labels and labelled buttons. Positions are design units of the 1080 x 2400 canvas,
// measured from the centre of the parent (y up).
namespace overlay {

// Sorting order of the stand-ins' canvases: above every game layer.
constexpr int SortingOrder = 30000;

SceneObject& canvas(Engine& engine, const std::string& name, int sortingOrder);
SceneObject& panel(SceneObject& parent, const std::string& name, Vec2 centre, Vec2 size, Color color);
// A panel over the whole parent that also swallows taps meant for what lies beneath.
SceneObject& backdrop(SceneObject& parent, const std::string& name, Color color);
SceneObject& label(SceneObject& parent, const std::string& name, const std::string& text, Vec2 centre, Vec2 size,
                   int fontSize, Color color);
ui::Button& button(SceneObject& parent, const std::string& name, const std::string& text, Vec2 centre, Vec2 size,
                   Color color, int fontSize = 48, Color textColor = {1, 1, 1, 1});
void setText(SceneObject* labelObject, const std::string& text);

} // namespace overlay
} // namespace engine
