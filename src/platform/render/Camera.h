#pragma once
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Vec.h"

namespace engine {

// The camera that films the world: the render system draws through the first active one.
// Its object's position is the picture's centre; a CameraBrain on the same object drives it.
class Camera : public Component {
public:
    // Half the visible height in world units.
    float orthographicSize = 5;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1};

    static void describe(Fields<Camera>& f) {
        f("orthographicSize", &Camera::orthographicSize);
        f("backgroundColor", &Camera::backgroundColor);
    }
};

} // namespace engine
