/*
 * Supplies the default scene hooks: listeners go on at entry and off at exit, and the scene's
 * object is destroyed last.
 */
#include "scenes/BaseScene.h"

#include "platform/core/Engine.h"

namespace hopspire {

// Drops the callback, so a scene needs an override that calls it.
void BaseScene::init(callback) {}

void BaseScene::onEnterStart() { addListener(); }

void BaseScene::onEnterEnd() {}

void BaseScene::onExitStart() { removeListener(); }

void BaseScene::onExitEnd() { engine().destroy(object()); }

void BaseScene::addListener() {}

void BaseScene::removeListener() {}

} // namespace hopspire
