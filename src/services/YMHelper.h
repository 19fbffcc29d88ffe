#pragma once
#include <string>

namespace engine {
class Engine;
class Analytics;
} // namespace engine

namespace hopspire {

// The analytics wrapper: starts the analytics service and records the start of the game.
class YMHelper {
public:
    // The application key and channel issued by the analytics service.
    YMHelper(engine::Engine& engine, std::string appKey, std::string channel);

    // Starts the service; its own diagnostic log is on exactly in a development build.
    void Init();
    void RecordGameStart();

private:
    engine::Analytics* _analytics() const;

    engine::Engine& _engine;
    std::string _appKey;
    std::string _channel;
};

} // namespace hopspire
