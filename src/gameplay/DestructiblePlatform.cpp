#include "gameplay/DestructiblePlatform.h"

#include "platform/anim/Animation.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/render/SpriteRenderer.h"

namespace hopspire {

void DestructiblePlatform::awake() {
    _ani = object().getComponentInChildren<engine::Animation>(true);
    _Spt = object().getComponentInChildren<engine::SpriteRenderer>(true);
}

void DestructiblePlatform::start() {
    _disapearCounter = disapearTime;
    _respawnCounter = respawnTime;
}

void DestructiblePlatform::fixedUpdate(float dt) {
    engine::BoxCollider2D* area = checkArea.get();
    if (area && area->IsTouchingLayers(checkLayer.value)) {
        _delayCounter += dt;
        if (_delayCounter > delayTime) {
            _isDestructing = true;
            wakeFor(UpdateHook);
        }
    } else {
        _delayCounter = 0;
        // With nothing in the area there is nothing to count until something arrives.
        if (area && !area->touchingAnything()) {
            area->wakeOnTouch(*this);
            restFrom(FixedUpdateHook);
        }
    }
}

void DestructiblePlatform::_setPlatformActive(bool on) {
    if (engine::BoxCollider2D* p = platform.get()) p->object().setActive(on);
}

void DestructiblePlatform::update(float dt) {
    if (!_isDestructing && !_isHide) {
        // Nothing to count until something stands on it long enough (fixedUpdate wakes it).
        restFrom(UpdateHook);
        return;
    }
    if (_isDestructing) {
        // Asked every frame: a clip already playing goes on, one that ended starts again.
        if (engine::Animation* ani = _ani.get()) ani->Play();
        _disapearCounter -= dt;
        if (_disapearCounter <= 0) {
            _isDestructing = false;
            _isHide = true;
            _disapearCounter = disapearTime;
            _setPlatformActive(false);
        }
    }
    if (_isHide) {
        _respawnCounter -= dt;
        if (_respawnCounter <= 0) {
            _isHide = false;
            _respawnCounter = respawnTime;
            // The crumble clip may have left the sprite faded or tinted.
            if (engine::SpriteRenderer* s = _Spt.get()) s->color = {1, 1, 1, 1};
            _setPlatformActive(true);
        }
    }
}

} // namespace hopspire
