/*
 * Keeps one instance per layer tag and decides which layers may open. openLayer finds or builds
 * the layer, checks its slot against the open ones and then hands over to the layer's own
 * onOpenStart; closing is likewise passed to the layer. A closed layer stays in layerDic for the
 * next opening. Whether a layer is open and how high it sits are read from its scene object each
 * time, so no second copy of that state has to be kept in step.
 */
#include "ui/UIMgr.h"

#include "core/DynamicGameData.h"
#include "core/Game.h"
#include "core/RootRefs.h"
#include "core/Tui.h"
#include "platform/assets/TemplateAsset.h"
#include "platform/assets/TemplateInstantiator.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Touchscreen.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/RaycastResult.h"
#include "resources/ResMgr.h"
#include "ui/BaseLayer.h"
#include "ui/Dialog.h"
#include "ui/SetLayer.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace hopspire {

namespace {

int siblingIndexOf(const BaseLayer& layer) { return layer.transform().siblingIndex(); }

bool isOpen(const BaseLayer& layer) { return layer.object().activeSelf(); }

// Builds a preloaded template under `parent`; null (with an error line) when the preloader
// does not hold it or it does not build.
engine::SceneObject* buildFromTemplate(const std::string& tag, engine::SceneObject& parent) {
    auto tmpl = Game::resMgr ? Game::resMgr->getTemplate(tag) : nullptr;
    if (!tmpl) {
        engine::Log::error("UIMgr: no template \"" + tag + "\" in the preloader");
        return nullptr;
    }
    engine::SceneObject* built = engine::instantiate(parent.engine(), *tmpl, &parent);
    if (!built) engine::Log::error("UIMgr: template \"" + tag + "\" did not build");
    return built;
}

} // namespace

// Defined here, where PointerEventData is a complete type: the unique_ptr member cannot destroy it
// from the header's forward declaration.
UIMgr::UIMgr() = default;
UIMgr::~UIMgr() = default;

void UIMgr::init() {
    engine::SceneObject* uiRoot = Game::root ? Game::root->UIRoot.get() : nullptr;
    if (!uiRoot) engine::Log::error("UIMgr: the root has no UIRoot; layers cannot open");
    init(uiRoot);
    // The record is loaded by now and no music has started: the sources take the remembered
    // switches before anything plays.
    SetLayer::applyStoredAudioChoice();
}

// Can be called again for another root: the tags and the speech bubble of the earlier one are
// forgotten, so both are built anew under this root. A null root is accepted, and later attempts
// to build then log an error.
void UIMgr::init(engine::SceneObject* uiRoot) {
    layerDic.clear();
    dialog = nullptr;
    _uiRoot = uiRoot;
    _caster = uiRoot ? uiRoot->getComponent<engine::ui::GraphicRaycaster>() : nullptr;
    if (uiRoot && !_caster) engine::Log::error("UIMgr: UIRoot has no GraphicRaycaster");
    // One record for every pointer test, seeded from the UI event system's pointer.
    _pointerEventData = std::make_unique<engine::ui::PointerEventData>();
    if (auto* es = engine::ui::currentEventSystem()) *_pointerEventData = es->pointer();
}

// An entry whose reference yields null looks the same as a tag never built; openLayer then builds
// the layer again and replaces the entry.
BaseLayer* UIMgr::getLayer(const std::string& layerTag) const {
    auto it = layerDic.find(layerTag);
    return it == layerDic.end() ? nullptr : it->second.get();
}

int UIMgr::getActiveLayerCount() const {
    int n = 0;
    for (auto& [tag, ref] : layerDic)
        if (BaseLayer* l = ref.get(); l && isOpen(*l)) ++n;
    return n;
}

BaseLayer* UIMgr::getTopLayer() const {
    BaseLayer* top = nullptr;
    for (auto& [tag, ref] : layerDic) {
        BaseLayer* l = ref.get();
        if (!l || !isOpen(*l)) continue;
        if (!top || siblingIndexOf(*l) > siblingIndexOf(*top)) top = l;
    }
    return top;
}

// An open layer at index 2 refuses requests for 2 and 1 but lets 3 through. The requested layer
// itself is not exempt, which is why openLayer deals with a layer already on top before asking.
bool UIMgr::_isHighLayer(const std::string& /*layerTag*/, int zIndex) const {
    for (auto& [tag, ref] : layerDic)
        if (BaseLayer* l = ref.get(); l && isOpen(*l) && siblingIndexOf(*l) >= zIndex) return true;
    return false;
}

// Gives null after logging the reason when there is no root, the template fails, or the built
// object has no BaseLayer; in that last case the object is destroyed so it does not linger under
// the root.
BaseLayer* UIMgr::_createLayer(const std::string& layerTag) {
    if (!_uiRoot) {
        engine::Log::error("UIMgr: cannot open \"" + layerTag + "\" without a UI root");
        return nullptr;
    }
    engine::SceneObject* built = buildFromTemplate(layerTag, *_uiRoot);
    if (!built) return nullptr;
    auto* layer = built->getComponent<BaseLayer>();
    if (!layer) {
        engine::Log::error("UIMgr: template \"" + layerTag + "\" has no layer component on its root");
        built->engine().destroy(*built);
        return nullptr;
    }
    built->transform().setLocalPosition({0, 0, 0});
    layer->onCreate();
    // Entered last, so a failed build leaves no entry and the next request tries again. During
    // onCreate the layer cannot yet be found through getLayer.
    layerDic[layerTag] = layer;
    return layer;
}

// Switches off just a layer it has built itself; one that already exists is returned as it is,
// open or closed.
BaseLayer* UIMgr::prebuildLayer(const std::string& layerTag) {
    if (BaseLayer* built = getLayer(layerTag)) return built;
    BaseLayer* layer = _createLayer(layerTag);
    if (layer) layer->object().setActive(false);
    return layer;
}

void UIMgr::openLayer(const std::string& layerTag, int zIndex, BaseData* data) {
    if (engine::SceneObject* frog = DynamicGameData::frog.get(); frog && dropFrogCharge) dropFrogCharge(*frog);

    BaseLayer* layer = getLayer(layerTag);
    BaseLayer* top = getTopLayer();
    // Must come before the slot check, which would find this open layer at its own index and could
    // refuse the update.
    if (top && top == layer) {
        top->updateLayer(data);
        return;
    }
    if (_isHighLayer(layerTag, zIndex)) return;
    if (!layer) {
        layer = _createLayer(layerTag);
        if (!layer) return;
    } else if (isOpen(*layer)) {
        return;
    }
    layer->transform().setSiblingIndex(zIndex);
    layer->layerTag = layerTag;
    layer->onOpenStart(data);
}

void UIMgr::closeLayer(const std::string& layerTag) {
    if (BaseLayer* layer = getLayer(layerTag)) layer->onCloseStart();
}

void UIMgr::closeLayer(BaseLayer* layer) {
    if (layer) layer->onCloseStart();
}

// Calls onCloseMoment, not the onCloseStart used by closeLayer, and does so for built layers that
// are already closed as well.
void UIMgr::closeAllLayer() {
    for (auto& [tag, ref] : layerDic)
        if (BaseLayer* l = ref.get()) l->onCloseMoment();
}

// The stored pointer record takes the touch position just before the raycast. Without a
// Touchscreen system the test uses the position the record already holds.
bool UIMgr::IsMouseOverUI() {
    engine::ui::GraphicRaycaster* caster = _caster.get();
    if (!caster || !_pointerEventData) return false;
    if (auto* touch = caster->engine().system<engine::Touchscreen>())
        _pointerEventData->position = touch->primaryPosition();
    std::vector<engine::ui::RaycastResult> results;
    caster->raycast(*_pointerEventData, results);
    return !results.empty();
}

void UIMgr::showDialog(const std::string& text, engine::Vec3 pos) {
    // The bubble is built on first use and reused after that, so hiding it keeps the object. It is
    // not in layerDic and takes no part in the layers' stacking checks.
    if (!dialog) {
        if (!_uiRoot) {
            engine::Log::error("UIMgr: cannot show the speech bubble without a UI root");
            return;
        }
        engine::SceneObject* built = buildFromTemplate(Tui::Dialog, *_uiRoot);
        if (!built) return;
        auto* d = built->getComponent<Dialog>();
        if (!d) {
            engine::Log::error("UIMgr: template \"" + Tui::Dialog + "\" has no Dialog on its root");
            built->engine().destroy(*built);
            return;
        }
        dialog = d;
    }
    dialog->show(text, pos);
}

void UIMgr::hideDialog() {
    if (Dialog* d = dialog.get()) d->hide();
}

bool UIMgr::isDialogActive() const {
    Dialog* d = dialog.get();
    return d && d->object().activeSelf();
}

nlohmann::json UIMgr::snapshot() const {
    nlohmann::json out = nlohmann::json::array();
    for (auto& [tag, ref] : layerDic) {
        BaseLayer* l = ref.get();
        if (!l) continue;
        out.push_back({{"tag", tag},
                       {"active", isOpen(*l)},
                       {"siblingIndex", siblingIndexOf(*l)},
                       {"fields", l->snapshotFields()}});
    }
    return out;
}

} // namespace hopspire
