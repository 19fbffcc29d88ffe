#pragma once
#include "core/GameState.h"
#include "platform/core/Fields.h"
#include "platform/core/Ref.h"
#include "ui/BaseLayer.h"

#include <cstdint>
#include <functional>

namespace engine::ui {
class Button;
class Image;
class Text;
} // namespace engine::ui

namespace hopspire {

// The HUD of the climb: play clock, distance to the top, settings button, token button with
// its count and the fall-tip arrow. Opened once when the play scene is entered.
class MainSceneLayer : public BaseLayer {
public:
    // The height the distance counts down from.
    static constexpr std::int32_t TopHeight = 800;

    engine::Ref<engine::ui::Text> timeTxt;
    engine::Ref<engine::ui::Text> heightTxt;
    engine::Ref<engine::ui::Button> setBtn;
    engine::Ref<engine::ui::Button> chessBtn;
    engine::Ref<engine::ui::Image> chessArrow;

    void onCreate() override;
    void onOpenEnd() override;
    void addListener() override;
    void removeListener() override;
    void openAni() override;
    void fixedUpdate(float dt) override;

    void UpdateChessInfo();
    void OnScoreChangeListener(BaseData* data);
    void OnFirstJumpListener(BaseData* data);
    void OnChessTipListener(BaseData* data);
    void OnChessChangeListener(BaseData* data);
    void OnRestartGameListener(BaseData* data);
    void OnSetBtnClickListener();
    void OnChessClickListener();
    void UsedTimeCounter();

    bool counterOn() const { return _counterOn; }
    // Called each time the clock has counted a physics step (the climb's tracker listens).
    static inline std::function<void()>& clockStepped = GameState::field(std::function<void()>());
    // The distance text for a height: never below zero.
    static std::int32_t distanceLeft(std::int32_t height);

    nlohmann::json snapshotFields() const override;
    static void describe(engine::Fields<MainSceneLayer>& f);

private:
    void _fitClock();

    bool _counterOn = false;
    int _clockFontSize = 0; // the template's; 0 until the clock is first shown
    engine::Ref<engine::ui::Text> chessNum;
};

} // namespace hopspire
