#pragma once
#include "gameplay/Lift.h"
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Ref.h"

namespace engine {
class SceneObject;
}

namespace hopspire {

// The area around the lift shaft: entering it switches to the right-hand camera, closes the
// wall and makes the lift usable; leaving it ends any ride and switches everything off.
class LiftTrigger : public engine::Component {
public:
    engine::Ref<Lift> lift;
    engine::Ref<engine::SceneObject> hideWall;

    void onTriggerEnter2D(engine::Collider2D& other) override;
    void onTriggerExit2D(engine::Collider2D& other) override;

    static void describe(engine::Fields<LiftTrigger>& f) {
        f("lift", &LiftTrigger::lift);
        f("hideWall", &LiftTrigger::hideWall);
    }

private:
    void _setLiftCollider(bool on);
};

} // namespace hopspire
