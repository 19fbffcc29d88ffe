#pragma once
#include "platform/core/Component.h"
#include "platform/core/Fields.h"

namespace hopspire {

// The camera zone at the foot of the tower: its bottom edge is the floor. While the frog is
// in it, the follow cameras (main and near) frame the climb above rather than the ground
// under the frog: the floor shows on at most `groundShare` of the screen. Entering it hands
// the picture back to the main camera, as a centre zone does.
class StartTrigger : public engine::Component {
public:
    float groundShare = 0.15f;

    void onTriggerEnter2D(engine::Collider2D& other) override;
    void onTriggerExit2D(engine::Collider2D& other) override;
    void onDisable() override;

    static void describe(engine::Fields<StartTrigger>& f) { f("groundShare", &StartTrigger::groundShare); }

private:
    void _frame(bool on);
};

} // namespace hopspire
