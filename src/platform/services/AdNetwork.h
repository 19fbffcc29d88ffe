#pragma once
#include <functional>
#include <memory>
#include <string>

namespace engine {

class AdLoader;

// The video ad network as the game uses it. Found with engine.system<engine::AdNetwork>().
class AdNetwork {
public:
    virtual ~AdNetwork() = default;
    // Starts the network; `result` hears (success, message) once, later.
    virtual void init(std::function<void(bool success, const std::string& message)> result) = 0;
    virtual bool isInitialized() const = 0;
    virtual std::shared_ptr<AdLoader> createAdLoader() = 0;
    // Asks the player for what the network needs on the device, unless already granted.
    virtual void requestPermissionIfNecessary() = 0;
};

} // namespace engine
