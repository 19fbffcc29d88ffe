/*
 * Spreads sprite loading and glyph rasterizing over many frames, so that a scene's first frame
 * does not pay for them at once. Each update first tries to prebuild the result layer, then, once
 * mayStart has allowed it, warms a few pictures and one text size. When both lists are done the
 * continuations parked through whenFinished run; SceneMgr parks its scene load there while busy()
 * is true. started_ and finished_ are only ever switched on, so the warm-up runs once per
 * component.
 */
#include "scenes/WarmUp.h"

#include "core/Game.h"
#include "core/RootRefs.h"
#include "platform/assets/AssetLoader.h"
#include "platform/assets/TemplateAsset.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SdlRenderer.h"
#include "platform/ui/Canvas.h"
#include "core/TLayer.h"
#include "core/TScene.h"
#include "resources/ResMgr.h"
#include "scenes/BaseScene.h"
#include "scenes/SceneMgr.h"
#include "ui/UIMgr.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <utility>
#include <set>
#include <string_view>

namespace hopspire {

namespace {
// What the HUD's counters and clock draw, at every text size.
constexpr const char* CounterGlyphs = "0123456789:.-/+%m";
// The reference screen of a canvas that names none.
constexpr float ReferenceWidth = 1080, ReferenceHeight = 2400;

using GlyphSets = std::map<int, std::set<std::string>>;

// Each character of `text` (UTF-8) once.
void addGlyphs(std::string_view text, std::set<std::string>& glyphs) {
    // Bytes of the form 10xxxxxx continue a character, so the inner loop extends n over them. For
    // the bytes C3 A9, A9 & C0 is 80, which gives n = 2 and one two-byte glyph. n starts at 1, so
    // the outer loop advances even on a stray continuation byte.
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = 1;
        while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
        glyphs.emplace(text.substr(i, n));
        i += n;
    }
}

// Walks a template's node tree depth first and gathers, per pixel size, the characters its Text
// components draw. Nodes or fields of the wrong JSON type are passed over instead of throwing.
void collectTexts(const nlohmann::ordered_json& node, float scale, GlyphSets& out) {
    if (!node.is_object()) return;
    if (auto comps = node.find("components"); comps != node.end() && comps->is_array())
        for (const auto& c : *comps) {
            if (!c.is_object() || c.value("type", std::string()) != "Text") continue;
            const auto size = c.find("fontSize");
            if (size == c.end() || !size->is_number()) continue;
            // Rounded to whole pixels after scaling: font size 45 at scale 0.5 gives 22.5 and so
            // 23. Sizes that round to the same pixel value share one glyph set, and a size that
            // rounds to 0 is dropped.
            const int px = static_cast<int>(std::lround(size->get<double>() * scale));
            if (px <= 0) continue;
            std::set<std::string>& glyphs = out[px];
            // Added before the text is looked at, so a Text without a string of its own still gets
            // the counter characters at its size.
            addGlyphs(CounterGlyphs, glyphs);
            if (auto text = c.find("text"); text != c.end() && text->is_string())
                addGlyphs(text->get_ref<const std::string&>(), glyphs);
        }
    if (auto kids = node.find("children"); kids != node.end() && kids->is_array())
        for (const auto& child : *kids) collectTexts(child, scale, out);
}
} // namespace

// Returns null headless or without a render system. A second call on the same root hands back the
// first component, so the work is not done twice.
WarmUp* WarmUp::attachIfWindowed(engine::SceneObject& root) {
    auto* render = root.engine().system<engine::RenderSystem>();
    if (!render || render->headless()) return nullptr;
    if (auto* existing = root.getComponent<WarmUp>()) return existing;
    return &root.addComponent<WarmUp>();
}

WarmUp* WarmUp::find() { return Game::root ? Game::root->object().getComponent<WarmUp>() : nullptr; }

// A disabled warm-up counts as idle, as does one not yet started, so SceneMgr loads straight away
// instead of waiting on it.
bool WarmUp::busy() {
    const WarmUp* w = find();
    return w && w->isActiveAndEnabled() && w->started_ && !w->finished();
}

std::map<int, std::string> WarmUp::textSizes(const std::vector<const nlohmann::ordered_json*>& templateRoots,
                                             int screenWidth, int screenHeight) {
    const float scale = engine::ui::Canvas::scaleFactorFor({ReferenceWidth, ReferenceHeight},
                                                           static_cast<float>(screenWidth),
                                                           static_cast<float>(screenHeight));
    // Sets first, strings after: a character used by several templates at one size ends up in that
    // size's string once.
    GlyphSets glyphs;
    for (const auto* root : templateRoots)
        if (root) collectTexts(*root, scale, glyphs);
    std::map<int, std::string> sizes;
    for (const auto& [px, set] : glyphs)
        for (const std::string& g : set)
            if (g != "\n") sizes[px] += g;
    return sizes;
}

// The continuation may run inside this call, so the caller must have its own state ready
// beforehand.
void WarmUp::whenFinished(std::function<void()> then) {
    if (finished_) then();
    else waiting_.push_back(std::move(then));
}

void WarmUp::prebuildLayers() {
    // The frame after the play scene's own build, and only once: the layer then stays built.
    if (!Game::uiMgr || !Game::sceneMgr || Game::uiMgr->getLayer(TLayer::PassLayer)) return;
    BaseScene* scene = Game::sceneMgr->nowScene.get();
    if (!scene || scene->getSceneTag() != TScene::GameScene) return;
    // sceneSeenFrame_ starts at -1, so the first sighting passes this test and records the frame.
    // Seen in frame 100, the layer is built in frame 101 at the earliest.
    if (scene->engine().frameCount() <= sceneSeenFrame_) return;
    if (sceneSeenFrame_ < 0) {
        sceneSeenFrame_ = scene->engine().frameCount();
        return;
    }
    Game::uiMgr->prebuildLayer(TLayer::PassLayer);
}

bool WarmUp::mayStart() const {
    // Not while the game starts: the title is to accept a touch as soon as it can. From when a
    // scene after the logo is shown, or is being left (its switch then waits for the rest).
    if (!Game::sceneMgr) return false;
    BaseScene* scene = Game::sceneMgr->nowScene.get();
    if (!scene || scene->getSceneTag() == TScene::LogoScene) return false;
    // While the old scene fades out, toTag already names the next one, so the tags differ and work
    // may begin. While a new scene is being revealed the tags match, and the start is held back
    // until the switch ends.
    return !Game::sceneMgr->isSwitching() || Game::sceneMgr->toTag != scene->getSceneTag();
}

void WarmUp::update(float) {
    prebuildLayers();
    if (finished_) return;
    // mayStart is asked only until it first says yes; after that the work goes on even while no
    // scene exists between two others.
    if (!started_ && !(started_ = mayStart())) return;
    auto* render = engine().system<engine::RenderSystem>();
    if (render) {
        // Both results are taken before they are combined: with a direct && the texts would wait
        // until the last picture was done.
        const bool pictures = warmPictures(*render);
        const bool texts = warmTexts(*render);
        finished_ = pictures && texts;
    } else {
        // With nothing to draw on there is nothing to prepare; finishing here keeps parked
        // continuations from waiting forever.
        finished_ = true;
    }
    if (!finished_) return;
    // The list is emptied before the calls, so each continuation runs once. One that calls
    // whenFinished again is served at once, because finished_ is already set.
    for (auto& then : std::exchange(waiting_, {})) then();
}

bool WarmUp::warmPictures(engine::RenderSystem& render) {
    if (!picturesListed_) {
        picturesListed_ = true;
        if (auto* loader = engine().system<engine::AssetLoader>())
            for (const std::string& address : loader->catalog().addresses())
                if (const auto* entry = loader->catalog().find(address); entry && entry->kind == "sprite")
                    pictures_.push_back(address);
    }
    // nextPicture_ carries on across frames: 7 sprites take three calls, 3 + 3 + 1, and the third
    // returns true. An empty list, as without a loader, is done on the first call.
    for (int i = 0; i < PicturesPerFrame && nextPicture_ < pictures_.size(); ++i, ++nextPicture_) {
        render.sprite(pictures_[nextPicture_]);
        ++picturesDone_;
    }
    return nextPicture_ >= pictures_.size();
}

bool WarmUp::warmTexts(engine::RenderSystem& render) {
    // The templates are the preload's: their texts are known once it is done.
    if (!textsListed_) {
        // Reporting "not done" here keeps the whole warm-up unfinished until the preload ends, and
        // a scene switch waiting on it as well.
        if (!Game::resMgr || !Game::resMgr->isPreLoadFinish) return false;
        textsListed_ = true;
        std::vector<const nlohmann::ordered_json*> roots;
        for (const auto& [name, asset] : Game::resMgr->templateDic)
            if (asset) roots.push_back(&asset->root());
        // The screen size is read once, here; a later change of size does not alter the list.
        texts_ = textSizes(roots, engine().screenWidth(), engine().screenHeight());
    }
    for (int i = 0; i < TextSizesPerFrame && !texts_.empty(); ++i) {
        auto next = texts_.begin();
        render.renderer().warmText(next->first, next->second);
        // Erased only after warmText has returned, since its arguments refer into this map entry.
        texts_.erase(next);
        ++textDone_;
    }
    return texts_.empty();
}

} // namespace hopspire
