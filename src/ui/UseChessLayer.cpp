/*
 * Offers the return to the last save point and carries it out. updateLayer shows the height the
 * jump would gain; confirming takes one token from the record and moves the frog, while the close
 * button leaves both alone. Either way the layer then closes.
 */
#include "ui/UseChessLayer.h"

#include "core/DynamicGameData.h"
#include "core/Game.h"
#include "data/DataMgr.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <string>

namespace hopspire {

// Subtracts in double and truncates before the range checks, so 30.75 and 12.25 give 18, and 10
// and 12.5 give -2. An infinite or NaN difference gives 0, and values beyond int32 are clamped,
// because casting them would be undefined.
std::int32_t UseChessLayer::gain(float savedY, float frogY) {
    const double d = std::trunc(static_cast<double>(savedY) - static_cast<double>(frogY));
    if (!std::isfinite(d)) return 0;
    if (d > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (d < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(d);
}

void UseChessLayer::updateLayer(BaseData*) {
    engine::SceneObject* frog = DynamicGameData::frog.get();
    const SaveData* r = Game::dataMgr ? &Game::dataMgr->SaveData() : nullptr;
    // Without a frog or a record the text shows a gain of 0.
    const std::int32_t d = (frog && r) ? gain(r->LastSavePosition().y, frog->transform().position().y) : 0;
    if (auto* t = distanceTxt.get()) t->text = "（上升" + std::to_string(d) + "米)";
}

void UseChessLayer::openAni() {
    if (!playOpenClip()) BaseLayer::openAni();
}

void UseChessLayer::addListener() {
    if (auto* b = ensureBtn.get()) b->addListener(this, [this] { OnEnsureBtnListener(); });
    if (auto* b = closeBtn.get()) b->addListener(this, [this] { OnCloseBtnListener(); });
}

void UseChessLayer::removeListener() {
    if (auto* b = ensureBtn.get()) b->removeListener(this);
    if (auto* b = closeBtn.get()) b->removeListener(this);
}

void UseChessLayer::OnEnsureBtnListener() {
    SaveData* r = Game::dataMgr ? &Game::dataMgr->SaveData() : nullptr;
    engine::SceneObject* frog = DynamicGameData::frog.get();
    // A negative count would make the record unwritable, and without a frog nothing returns.
    if (!r || r->ChessNum() <= 0 || !frog) {
        engine::Log::error(std::string("UseChessLayer: no token spent (") +
                           (!r ? "no save record" : !frog ? "no frog" : "no token held") + ")");
        onCloseStart();
        return;
    }
    r->ChangeChessNum(-1);
    const engine::Vec2 p = r->LastSavePosition();
    // The save position has two coordinates, so z is set to 0.
    frog->transform().setPosition({p.x, p.y, 0});
    onCloseStart();
}

void UseChessLayer::OnCloseBtnListener() { onCloseStart(); }

nlohmann::json UseChessLayer::snapshotFields() const {
    auto obj = [](const auto& ref) { return widgetState(ref ? &ref->object() : nullptr); };
    return {{"ensureBtn", obj(ensureBtn)}, {"closeBtn", obj(closeBtn)}, {"distanceTxt", obj(distanceTxt)}};
}

void UseChessLayer::describe(engine::Fields<UseChessLayer>& f) {
    f("ensureBtn", &UseChessLayer::ensureBtn);
    f("closeBtn", &UseChessLayer::closeBtn);
    f("distanceTxt", &UseChessLayer::distanceTxt);
}

} // namespace hopspire
