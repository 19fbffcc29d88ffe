#pragma once
#include "core/GameState.h"
#include "core/RootRefs.h"
#include "platform/core/Fields.h"
#include "services/SDKMgr.h"

#include <filesystem>
#include <optional>

namespace hopspire {

// The game's entry point on the root scene object: fixes the frame rate, adds the timer
// component, builds the registry when it starts, sizes the follow cameras and saves when
// the application pauses or quits. Its fields are wired in the root template.
class Root : public RootRefs {
public:
    static constexpr float DESIGN_SCREEN_RATIO = 0.45f;
    static constexpr float DEFAULT_SIZE = 26.5f;

    // Set by the app before the root template is built: the save database's folder (empty
    // means the user's data folder) and a publishing channel that replaces the template's.
    static inline std::filesystem::path& dataDir = GameState::field(std::filesystem::path());
    static inline std::optional<PublishChannel>& channelOverride =
        GameState::field(std::optional<PublishChannel>());

    void awake() override;
    void start() override;
    void onApplicationPause(bool paused) override;
    void onApplicationQuit() override;

    // The main follow camera's orthographic size for a screen of that many pixels: the
    // visible width stays 2 x 0.45 x 26.5 world units on every screen.
    static float followCameraSize(int screenWidth, int screenHeight);
    // virtualCam gets followCameraSize, nearCam half a unit less; the side cameras keep theirs.
    void sizeCameras();

    static void describe(engine::Fields<Root>& f);
};

} // namespace hopspire
