/*
 * Registers callbacks that turn the running game's state into JSON, one per named section.
 * Sections backed by a manager go through managerSection(), while cameras(), widgets() and the
 * lambdas in addGameSections() gather theirs from the scene objects and the game's static data.
 * The managers, the root and the frog may be absent when a section is read, so each of those is
 * tested first and a section without its source becomes null, or an empty object for the widgets.
 */
#include "app/GameSnapshot.h"

#include "app/StateSnapshot.h"
#include "audio/AudioMgr.h"
#include "core/DynamicGameData.h"
#include "core/Game.h"
#include "boot/Root.h"
#include "data/DataMgr.h"
#include "data/SaveData.h"
#include "gameplay/PlayerController.h"
#include "platform/core/Engine.h"
#include "platform/render/CameraBrain.h"
#include "platform/render/VirtualCamera.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "resources/ResMgr.h"
#include "scenes/BaseScene.h"
#include "scenes/SceneMgr.h"
#include "ui/UIMgr.h"
#include "units/UnitMgr.h"

#include <nlohmann/json.hpp>

namespace hopspire::app {

namespace {
using nlohmann::json;

// The explicit json(nullptr) lets a section appear as null while its manager does not exist.
template <class M>
json managerSection(M* manager) {
    return manager ? manager->snapshot() : json(nullptr);
}

json cameras(engine::Engine& engine) {
    RootRefs* root = Game::root;
    if (!root) return nullptr;
    json out;
    // A reference that is not set counts as inactive rather than being dereferenced.
    auto active = [](const engine::Ref<engine::VirtualCamera>& cam) {
        return cam && cam->isActiveAndEnabled();
    };
    out["virtualCam"] = active(root->virtualCam);
    out["nearCam"] = active(root->nearCam);
    out["rightCam"] = active(root->rightCam);
    out["leftCam"] = active(root->leftCam);
    json live = nullptr;
    engine.forEachObject([&](engine::SceneObject& o) {
        // The first brain that has a live camera wins: once the name is set, is_null() skips the
        // rest of the walk. A brain without a live camera leaves the search open.
        if (auto* brain = o.getComponent<engine::CameraBrain>(); brain && live.is_null())
            if (engine::VirtualCamera* cam = brain->liveCamera()) live = cam->object().name;
    });
    out["live"] = live;
    return out;
}

// Texts, toggles and buttons under the UI root and the current scene, keyed by path, with
// where they are on the game screen (pixels, x y w h), so a test touches where a player would.
void addWidgets(const engine::SceneObject& o, json& out) {
    // An object carrying several of these components gets one merged entry, in which a button's
    // interactable takes precedence over a toggle's. Inactive widgets are listed too, with active
    // false.
    auto* text = o.getComponent<engine::ui::Text>();
    auto* toggle = o.getComponent<engine::ui::Toggle>();
    auto* button = o.getComponent<engine::ui::Button>();
    if (text || toggle || button) {
        json w;
        w["active"] = o.activeInHierarchy();
        if (text) w["text"] = text->text;
        if (toggle) w["isOn"] = toggle->isOn();
        if (button) w["interactable"] = button->interactable();
        else if (toggle) w["interactable"] = toggle->interactable();
        if (auto* rt = o.getComponent<engine::ui::RectTransform>()) {
            const engine::RectF r = rt->screenRect();
            w["rect"] = {r.x, r.y, r.w, r.h};
        }
        // Assigning by path means a widget reached by more than one of the walks in widgets()
        // appears once.
        out[o.path()] = std::move(w);
    }
    // Descends from objects that are no widgets as well, since plain containers may hold some.
    for (const auto& child : o.children()) addWidgets(*child, out);
}

// The game's UI root, the current scene and the services' own overlays (sign-in, ads): each
// a canvas at the top of the hierarchy.
json widgets(engine::Engine& engine) {
    // Starts as an object so that a game with no widgets gives {} and not null.
    json out = json::object();
    if (Game::root && Game::root->UIRoot) addWidgets(*Game::root->UIRoot, out);
    if (Game::sceneMgr && Game::sceneMgr->nowScene) addWidgets(Game::sceneMgr->nowScene->object(), out);
    engine.forEachObject([&out](engine::SceneObject& o) {
        if (!o.parent() && o.getComponent<engine::ui::Canvas>()) addWidgets(o, out);
    });
    return out;
}
} // namespace

// The engine is captured by reference, so it must outlive any use of the sections added here.
void addGameSections(StateSnapshot& snapshot, engine::Engine& engine) {
    snapshot.addSection("scene", [] { return managerSection(Game::sceneMgr); });
    snapshot.addSection("preload", [] { return managerSection(Game::resMgr); });
    snapshot.addSection("save", [] { return Game::dataMgr ? Game::dataMgr->SaveData().toJson() : json(nullptr); });
    snapshot.addSection("flags", [] {
        return json{{"StopPlayerInput", DynamicGameData::StopPlayerInput}, {"InLiftArea", DynamicGameData::InLiftArea}};
    });
    snapshot.addSection("frog", [] {
        // Both a missing frog and a frog without a PlayerController give null.
        auto* frog = DynamicGameData::frog.get();
        auto* controller = frog ? frog->getComponent<PlayerController>() : nullptr;
        return controller ? controller->snapshot() : json(nullptr);
    });
    snapshot.addSection("cameras", [&engine] { return cameras(engine); });
    snapshot.addSection("layers", [] { return managerSection(Game::uiMgr); });
    snapshot.addSection("audio", [] { return managerSection(Game::audioMgr); });
    snapshot.addSection("units", [] { return managerSection(Game::unitMgr); });
    snapshot.addSection("ui", [&engine] { return widgets(engine); });
    snapshot.addSection("climbs", [] {
        // Both returns are spelled json because a lambda's deduced return type must be the same in
        // each.
        if (!Game::dataMgr) return json(nullptr);
        const ClimbRecords& c = Game::dataMgr->Climbs();
        // For the ghost and the track only sizes and flags are written, not the recorded data
        // itself.
        return json{{"map", c.map()},
                    {"stats", c.stats.toJson()},
                    {"ghost", {{"steps", c.ghost.steps()}, {"bytes", c.ghost.bytes().size()}}},
                    {"track", {{"steps", c.track.steps()}, {"whole", c.trackWhole}}}};
    });
}

} // namespace hopspire::app
