/*
 * Hands out units by tag and instantiates a template when no free unit exists. The active flag on
 * a unit's object is the only mark of being in use: getUnit looks for it cleared, while BaseUnit's
 * onCreate and onRemove set and clear it. An issued unit keeps its place in the list, so returning
 * it moves nothing.
 */
#include "units/UnitMgr.h"

#include "core/Game.h"
#include "platform/assets/TemplateAsset.h"
#include "platform/assets/TemplateInstantiator.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "resources/ResMgr.h"
#include "units/BaseUnit.h"

#include <nlohmann/json.hpp>

namespace hopspire {

void UnitMgr::init() { unitPool.clear(); }

BaseUnit* UnitMgr::getUnit(const std::string& unitTag, BaseData* data) {
    BaseUnit* unit = nullptr;
    if (auto it = unitPool.find(unitTag); it != unitPool.end()) {
        for (auto& ref : it->second) {
            BaseUnit* u = ref.get();
            // A unit whose destruction is requested can still be reachable through its reference,
            // so it is ruled out separately from null.
            if (u && !u->object().destroyRequested() && !u->object().activeSelf()) {
                unit = u;
                break;
            }
        }
    }
    if (!unit) {
        auto tpl = Game::resMgr ? Game::resMgr->getTemplate(unitTag) : nullptr;
        if (!tpl) {
            engine::Log::error("UnitMgr: no template \"" + unitTag + "\" to make a unit from");
            return nullptr;
        }
        engine::Engine& eng = engine::Engine::current();
        engine::SceneObject* obj = engine::instantiate(eng, *tpl);
        if (!obj) return nullptr; // the instantiator has written the reason
        unit = obj->getComponent<BaseUnit>();
        if (!unit) {
            engine::Log::error("UnitMgr: the template \"" + unitTag + "\" has no unit component at its root");
            // The object is already in the scene by now, so it is destroyed rather than left there
            // without a pool entry.
            eng.destroy(*obj);
            return nullptr;
        }
        // removeUnit looks the list up by this tag; if it were changed later, the unit could not
        // be returned.
        unit->unitTag = unitTag;
        unitPool[unitTag].push_back(unit);
    }
    unit->onCreate(data);
    return unit;
}

void UnitMgr::removeUnit(BaseUnit* unit) {
    if (!unit) return;
    auto it = unitPool.find(unit->unitTag);
    if (it == unitPool.end()) return;
    for (auto& ref : it->second) {
        if (ref.get() == unit) {
            unit->onRemove();
            return;
        }
    }
}

nlohmann::json UnitMgr::snapshot() const {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [tag, units] : unitPool) {
        int total = 0, active = 0;
        for (const auto& ref : units) {
            BaseUnit* u = ref.get();
            // Destroyed units keep their slot but are not counted: of three slots, one dead and
            // one issued, the result is total 2, active 1.
            if (!u) continue;
            ++total;
            if (u->object().activeSelf()) ++active;
        }
        out[tag] = {{"total", total}, {"active", active}};
    }
    return out;
}

} // namespace hopspire
