/*
 * Saves the session's input recording on a press and reports the outcome on a label. awake binds
 * the press to save(), whose returned line replaces the note. onEnable puts the caption back, and
 * onDestroy unbinds the listener, which captures this.
 */
#include "ui/ReplayButton.h"

#include "core/Game.h"
#include "data/DataMgr.h"
#include "data/InputRecording.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/save/SaveStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

#include <filesystem>

namespace hopspire {

std::string ReplayButton::save() {
    engine::SaveStore* store = Game::dataMgr ? Game::dataMgr->store() : nullptr;
    // Replays go beside the save file, or into the default data folder when there is no store or
    // its path is empty.
    const std::filesystem::path dir =
        store && !store->file().empty() ? store->file().parent_path() : engine::SaveStore::defaultDataDir();
    std::string error;
    if (auto file = InputRecording::session().saveReplay(dir, error)) {
        engine::Log::info("replay saved: " + file->string());
        return "已保存 " + file->filename().string();
    }
    engine::Log::error("replay not saved: " + error);
    return "回放保存失败";
}

void ReplayButton::awake() {
    if (auto* b = object().getComponent<engine::ui::Button>())
        b->addListener(this, [this] {
            if (auto* t = note.get()) t->text = save();
        });
}

void ReplayButton::onEnable() {
    if (auto* t = note.get()) t->text = caption;
}

void ReplayButton::onDestroy() {
    if (auto* b = object().getComponent<engine::ui::Button>()) b->removeListener(this);
}

} // namespace hopspire
