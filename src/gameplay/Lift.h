#pragma once
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Ref.h"
#include "platform/core/Vec.h"

#include <memory>

namespace engine {
class SceneObject;
}

namespace hopspire {

class AdsData;
class BaseData;
class Countdown;

// A lift that is started through an ad offer: a second after the video it takes the frog
// along and rises at `speed` until the frog leaves the lift area (LiftTrigger). Stays
// disabled, with its capsule collider off, while the frog is elsewhere. The offer is made
// once the frog that touched the cabin has stood still there for kOfferStill seconds (a frog
// that only brushes it, or balances on its rounded end before sliding off, is not asked to
// pay for a ride), and is withdrawn if the frog leaves the area while it is on screen.
class Lift : public engine::Component {
public:
    static constexpr float kStartDelay = 1.0f;
    static constexpr float kOfferStill = 0.5f;

    float speed = 0;
    bool isRaising = false;
    engine::Vec3 startPos;

    void awake() override;
    void start() override;
    void onDestroy() override;
    void onDisable() override;
    void fixedUpdate(float dt) override;
    void onTriggerEnter2D(engine::Collider2D& other) override;
    void onTriggerStay2D(engine::Collider2D& other) override;
    void onTriggerExit2D(engine::Collider2D& other) override;

    void RestartGame(BaseData* data);
    // The offer's completion: the ride starts kStartDelay seconds of game time later.
    void StartLift();
    AdsData makeOffer();
    // Closes this lift's offer if it is still showing (no video started yet).
    void withdrawOffer();

    // The body that last touched the lift: the one the ride takes along.
    engine::SceneObject* rider() const { return _rider.get(); }
    // The ride has been paid for and starts when the delay is over (the lift still in use).
    bool startPending() const { return _startPending; }

    static void describe(engine::Fields<Lift>& f) {
        f("speed", &Lift::speed);
        f("isRaising", &Lift::isRaising);
    }

private:
    void _onStartDelayEnd();
    void _setStartPending(bool on);

    engine::Ref<engine::SceneObject> _rider;
    bool _offerArmed = false;
    float _still = 0;
    bool _startPending = false;
    std::shared_ptr<Countdown> _startDelay;
};

} // namespace hopspire
