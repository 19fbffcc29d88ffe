#pragma once
#include "platform/assets/Asset.h"
#include "platform/assets/AssetCatalog.h"
#include "platform/core/EngineSystem.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace engine {

// Loads assets by catalog address. Files are read on a worker thread and decoded on the main
// thread; completions run in perFrame of a later frame than the request, always in request
// order. Deterministic (headless) loaders complete every request of an earlier frame, waiting
// for the worker if they must, so runs repeat exactly; windowed ones complete whatever has
// been read. A failed load completes with null after one error line naming the address.
class AssetLoader : public EngineSystem {
public:
    AssetLoader(AssetCatalog catalog, bool deterministic);
    ~AssetLoader() override;
    AssetLoader(const AssetLoader&) = delete;
    AssetLoader& operator=(const AssetLoader&) = delete;

    const AssetCatalog& catalog() const { return catalog_; }
    // Headless: completions wait for the thread, so runs repeat exactly.
    bool deterministic() const { return deterministic_; }

    using Decoder = std::function<std::shared_ptr<Asset>(const CatalogEntry&, std::string bytes, std::string& error)>;
    // Replaces any decoder of that kind. "template", "json" and "text" come built in.
    void registerKind(const std::string& kind, Decoder decoder);

    void load(const std::string& address, std::function<void(std::shared_ptr<Asset>)> done);
    // Like load, but the asset must be a T; one of another kind completes with null and an error.
    template <class T>
    void loadAs(const std::string& address, std::function<void(std::shared_ptr<T>)> done) {
        load(address, [address, done = std::move(done)](std::shared_ptr<Asset> a) {
            auto t = std::dynamic_pointer_cast<T>(a);
            if (a && !t) reportWrongType(address);
            done(std::move(t));
        });
    }

    std::shared_ptr<Asset> loadNow(const std::string& address); // null + error line on failure
    // The same without the error line: the reason goes to `error` ("asset "<address>": ...").
    std::shared_ptr<Asset> loadNow(const std::string& address, std::string& error);

    // What is made from an asset's bytes when making it takes long (a map's whole template):
    // made on the loader's thread ahead of need, then handed over once by its key. `make`
    // runs on that thread, so it touches nothing but its input (no engine, no log); its
    // error goes with the result. Preparing a key again replaces what was waiting under it.
    using Maker = std::function<std::shared_ptr<Asset>(std::string bytes, std::string& error)>;
    struct Made {
        std::shared_ptr<Asset> asset; // null on failure
        std::string error;            // "asset "<address>": ..." or the maker's own
    };
    void prepare(const std::string& key, const std::string& address, Maker make);
    // What was prepared under `key`, waiting for the thread if it is still at it; nothing when
    // nothing was. Without threads the making happens here.
    std::optional<Made> takePrepared(const std::string& key);
    // Whether something is waiting under `key`, made or still being made.
    bool isPrepared(const std::string& key) const;

    std::size_t pendingCount() const { return pending_.size(); }
    void perFrame(Engine&) override;

private:
    struct Request;
    struct Preparation;
    static void reportWrongType(const std::string& address);
    std::shared_ptr<Asset> decode(const std::string& address, const CatalogEntry* entry, bool readOk,
                                  std::string bytes, std::string readError, std::string& error);
    void workerLoop(std::deque<std::function<void()>>& queue);
    // Under mutex_: the thread of that queue runs (it starts with its first job).
    void startWorker(std::thread& thread, std::deque<std::function<void()>>& queue);
    static Made make(const AssetCatalog& catalog, const std::string& address, const CatalogEntry* entry,
                     const Maker& maker);

    AssetCatalog catalog_;
    bool deterministic_;
    std::map<std::string, Decoder> decoders_;
    std::deque<std::shared_ptr<Request>> pending_; // main thread only, in request order

    mutable std::mutex mutex_;
    std::condition_variable wake_;  // a thread has jobs or should stop
    std::condition_variable ready_; // a read or a preparation finished
    // Reads, in request order, on one thread; preparations on another, so that no read a
    // frame waits for queues behind a long making.
    std::deque<std::function<void()>> jobs_;
    std::deque<std::function<void()>> makes_;
    std::map<std::string, std::shared_ptr<Preparation>> prepared_;
    bool stopping_ = false;
    std::thread worker_;
    std::thread maker_;
};

} // namespace engine
