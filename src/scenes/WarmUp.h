#pragma once
#include "platform/core/Component.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace engine {
class RenderSystem;
}

namespace hopspire {

// In a window, makes ahead what the first frame of a scene or a layer would otherwise make in
// one go: every sprite's picture read and checked, and the font opened at each size the game's
// templates draw text at, with the glyphs of those texts. A few pieces a frame from when the
// title shows (the start stays as light as it was); a switch to another scene waits behind the
// curtain for what is left.
// Once the play scene is built, its result layer is built too, closed, in a frame of its own.
class WarmUp : public engine::Component {
public:
    static constexpr int PicturesPerFrame = 3;
    static constexpr int TextSizesPerFrame = 1;

    // Puts one on `root` when the game draws in a window; headless runs make nothing ahead.
    static WarmUp* attachIfWindowed(engine::SceneObject& root);
    // The warm-up of this game (on Game::root), or null.
    static WarmUp* find();
    // Whether a warm-up is at work (false when there is none, or it has not begun).
    static bool busy();

    // Text pixel sizes and what is drawn at each, from the templates' texts at this screen's
    // canvas scale; digits and the clock's signs are added to every size (the HUD's counters).
    static std::map<int, std::string> textSizes(const std::vector<const nlohmann::ordered_json*>& templateRoots,
                                                int screenWidth, int screenHeight);

    bool finished() const { return finished_; }
    // Runs `then` once the warm-up is finished: at once if it is, else in the frame it ends.
    void whenFinished(std::function<void()> then);
    int picturesWarmed() const { return picturesDone_; }
    int textSizesWarmed() const { return textDone_; }

    void update(float dt) override;

private:
    bool mayStart() const;
    void prebuildLayers();
    bool warmPictures(engine::RenderSystem& render);
    bool warmTexts(engine::RenderSystem& render);

    std::vector<std::string> pictures_;
    bool picturesListed_ = false;
    std::size_t nextPicture_ = 0;
    int picturesDone_ = 0;
    std::map<int, std::string> texts_;
    bool textsListed_ = false;
    int textDone_ = 0;
    bool started_ = false;
    bool finished_ = false;
    std::vector<std::function<void()>> waiting_;
    int sceneSeenFrame_ = -1; // the frame the play scene was first seen built
};

} // namespace hopspire
