#pragma once
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/LayerMask.h"
#include "platform/core/Ref.h"
#include "platform/physics/BoxCollider2D.h"

namespace engine {
class Animation;
class SpriteRenderer;
} // namespace engine

namespace hopspire {

// A ledge that crumbles once something on checkLayer has touched checkArea for longer than
// delayTime, vanishes disapearTime seconds later and comes back after respawnTime. Sits on
// an object above the platform, so hiding the platform does not stop its own clock.
class DestructiblePlatform : public engine::Component {
public:
    engine::Ref<engine::BoxCollider2D> platform;
    float delayTime = 0;
    float disapearTime = 0;
    float respawnTime = 0;
    engine::Ref<engine::BoxCollider2D> checkArea;
    engine::LayerMask checkLayer;

    void awake() override;
    void start() override;
    void fixedUpdate(float dt) override;
    void update(float dt) override;

    bool isDestructing() const { return _isDestructing; }
    bool isHidden() const { return _isHide; }
    float delayCounter() const { return _delayCounter; }
    float disapearCounter() const { return _disapearCounter; }
    float respawnCounter() const { return _respawnCounter; }

    static void describe(engine::Fields<DestructiblePlatform>& f) {
        f("platform", &DestructiblePlatform::platform);
        f("delayTime", &DestructiblePlatform::delayTime);
        f("disapearTime", &DestructiblePlatform::disapearTime);
        f("respawnTime", &DestructiblePlatform::respawnTime);
        f("checkArea", &DestructiblePlatform::checkArea);
        f("checkLayer", &DestructiblePlatform::checkLayer);
    }

private:
    void _setPlatformActive(bool on);

    bool _isDestructing = false;
    bool _isHide = false;
    float _delayCounter = 0;
    float _disapearCounter = 0;
    float _respawnCounter = 0;
    engine::Ref<engine::Animation> _ani;
    engine::Ref<engine::SpriteRenderer> _Spt;
};

} // namespace hopspire
