#pragma once
#include "core/GameState.h"
#include "platform/core/Ref.h"
#include "platform/core/Vec.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace engine {
class SceneObject;
namespace ui {
class GraphicRaycaster;
struct PointerEventData;
} // namespace ui
} // namespace engine

namespace hopspire {

class BaseData;
class BaseLayer;
class Dialog;

// Creates every layer on first use under the UI root, reopens and closes it afterwards and
// keeps the layers stacked by their position among the UI root's children (the zIndex).
// A layer is never opened beneath or at the slot of an open one; a layer already on top
// takes the new payload instead. Also owns the one speech bubble and answers whether a
// touch lands on the interface.
class UIMgr {
public:
    UIMgr();
    ~UIMgr();
    UIMgr(const UIMgr&) = delete;
    UIMgr& operator=(const UIMgr&) = delete;

    // Takes the raycaster of the root's UIRoot (Game::root). Tests and tools that have no
    // Root hand the UI root in directly.
    void init();
    void init(engine::SceneObject* uiRoot);

    // The frog's charge is dropped on every call, also when the open is refused. `data` is
    // the payload as the event bus hands it over; a layer copies what it keeps of it.
    void openLayer(const std::string& layerTag, int zIndex, BaseData* data = nullptr);
    // Builds a layer closed, ahead of its first opening, which then only switches it on (a
    // layer's build is a frame's work); the one already built, if any.
    BaseLayer* prebuildLayer(const std::string& layerTag);
    void closeLayer(const std::string& layerTag);
    void closeLayer(BaseLayer* layer);
    void closeAllLayer();
    BaseLayer* getLayer(const std::string& layerTag) const;
    int getActiveLayerCount() const;
    BaseLayer* getTopLayer() const;

    // Whether the touch screen's primary pointer is over a raycast target of the UI root.
    bool IsMouseOverUI();

    void showDialog(const std::string& text, engine::Vec3 pos);
    void hideDialog();
    bool isDialogActive() const;

    engine::SceneObject* uiRoot() const { return _uiRoot.get(); }

    // [{tag, active, siblingIndex, fields}] for every created layer, in tag order.
    nlohmann::json snapshot() const;

    // Drops a charge in progress on the frog object. The charge-jump controller fills this
    // in (it owns IsHold); until then opening a layer leaves the frog alone.
    static inline std::function<void(engine::SceneObject& frog)>& dropFrogCharge =
        GameState::field(std::function<void(engine::SceneObject&)>());

    engine::Ref<Dialog> dialog;
    std::map<std::string, engine::Ref<BaseLayer>> layerDic;

private:
    bool _isHighLayer(const std::string& layerTag, int zIndex) const;
    BaseLayer* _createLayer(const std::string& layerTag);

    engine::Ref<engine::ui::GraphicRaycaster> _caster;
    std::unique_ptr<engine::ui::PointerEventData> _pointerEventData;
    engine::Ref<engine::SceneObject> _uiRoot;
};

} // namespace hopspire
