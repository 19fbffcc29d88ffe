/*
 * Pairs activation and listener registration on issue with deactivation and removal on return; the
 * payload goes in between, and the last three methods are empty hooks.
 */
#include "units/BaseUnit.h"

#include "platform/core/SceneObject.h"

namespace hopspire {

void BaseUnit::onCreate(BaseData* data) {
    object().setActive(true);
    updateUnit(data);
    addListener();
}

void BaseUnit::onRemove() {
    object().setActive(false);
    removeListener();
}

void BaseUnit::updateUnit(BaseData*) {}

void BaseUnit::addListener() {}

void BaseUnit::removeListener() {}

} // namespace hopspire
