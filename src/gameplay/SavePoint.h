#pragma once
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Ref.h"
#include "platform/core/Vec.h"

namespace engine {
class Animator;
class Rigidbody2D;
class SceneObject;
} // namespace engine

namespace hopspire {

class AdsData;

// A place on the tower that becomes the return position once activated. The frog has to
// stand still inside the area for launchDelay seconds; then the activation is offered (with
// an ad unless ignoreAd). Its state is restored and cleared by the SavePointsManager.
class SavePoint : public engine::Component {
public:
    bool ignoreAd = false;
    bool isActive = false;
    engine::Vec3 selfPos;
    float launchDelay = 0;
    bool initEnd = false;

    void awake() override;
    void onTriggerEnter2D(engine::Collider2D& other) override;
    void onTriggerStay2D(engine::Collider2D& other) override;

    void RefreshAnimation();
    void Reset();
    // The offer's completion: activates this point and, if it lies above the current return
    // position, makes it the new one and grants three return tokens.
    void Activate();
    // The offer this point sends; its endCallback activates the point while it still exists.
    AdsData makeOffer();

    bool launchArmed() const { return _launchTrigger; }
    float launchTick() const { return _launchTick; }

    static void describe(engine::Fields<SavePoint>& f) {
        f("ignoreAd", &SavePoint::ignoreAd);
        f("isActive", &SavePoint::isActive);
        f("launchDelay", &SavePoint::launchDelay);
    }

private:
    bool _accepts(engine::Collider2D& other) const;

    engine::Ref<engine::Animator> _ani;
    float _launchTick = 0;
    bool _launchTrigger = false;
    engine::Ref<engine::Rigidbody2D> _frogRB;
    engine::Vec3 _upOffset{0, 1, 0};
};

} // namespace hopspire
