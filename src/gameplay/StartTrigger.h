#pragma once
#include "platform/core/Component.h"
#include "platform/core/Fields.h"

namespace hopspire {

// The camera zone at the foot of the tower: its bottom edge is the floor. While the frog is
// in it, the follow cameras (main and near) frame the climb above rather than the ground
// under the frog: the floor shows on at most `groundShare` of the screen. Entering it hands
// the picture back to the main camera, as a centre zone does, and so does leaving the lift's
// area inside it (the lift hands the picture to a side camera and keeps it there).
class StartTrigger : public engine::Component {
public:
    float groundShare = 0.15f;

    void onTriggerEnter2D(engine::Collider2D& other) override;
    void onTriggerExit2D(engine::Collider2D& other) override;
    void fixedUpdate(float dt) override;
    void onDisable() override;

    static void describe(engine::Fields<StartTrigger>& f) { f("groundShare", &StartTrigger::groundShare); }

private:
    void _frame(bool on);

    int _inside = 0; // the frog's colliders in the zone
    bool _wasInLift = false;
};

} // namespace hopspire
