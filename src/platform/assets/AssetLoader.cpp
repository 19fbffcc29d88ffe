/*
 * Reads asset files, decodes them by kind and hands the results to callbacks on the main thread.
 * load puts a request in pending_ and a read job in jobs_; the worker fills the request, and
 * perFrame takes requests from the front, decodes them and calls their handlers. prepare and
 * takePrepared form a separate path with its own queue and thread, where results wait under a key.
 * One mutex guards both queues, the prepared map and the results the threads hand over. loadNow
 * skips the queues and does everything in the caller.
 */
#include "platform/assets/AssetLoader.h"

#include "platform/assets/JsonText.h"
#include "platform/assets/TemplateAsset.h"
#include "platform/assets/TextAsset.h"
#include "platform/core/BoundedFile.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Quoted.h"
#include "platform/core/Threads.h"

#include <nlohmann/json.hpp>

#include <cstring>
#include <fstream>
#include <sstream>

namespace engine {

namespace fs = std::filesystem;

// Owned jointly by pending_ and the read job, so it lives until both have let go of it.
struct AssetLoader::Request {
    std::string address;
    std::optional<CatalogEntry> entry; // empty for an unknown address
    std::function<void(std::shared_ptr<Asset>)> done;
    int frame = 0; // frame of the request; completion comes in a later one
    // Filled by the worker under the loader's mutex.
    bool ready = false;
    bool readOk = false;
    std::string bytes;
    std::string readError;
};

// Shared by the map and the queued job, so replacing or taking a key does not destroy it while the
// thread still works on it.
struct AssetLoader::Preparation {
    std::string address;
    std::optional<CatalogEntry> entry; // empty for an unknown address
    Maker maker;
    // Filled by the worker under the loader's mutex.
    bool ready = false;
    Made made;
};

namespace {

// Reads a whole file, refusing one that a symlink has moved out of the root since the
// catalog was read.
bool readFile(const fs::path& root, const fs::path& file, std::string& bytes, std::string& error) {
    std::error_code ec;
    const std::string shown = file.lexically_relative(root).generic_string();
    // Existence is tested first because the check against the root accepts paths that do not
    // exist.
    if (!fs::exists(file, ec)) {
        error = "cannot read " + shown + ": no such file";
        return false;
    }
    if (!AssetCatalog::staysInside(root, file)) {
        error = "cannot read " + shown + ": it leads out of the asset root";
        return false;
    }
    if (fs::is_directory(file, ec)) {
        error = "cannot read " + shown + ": it is a folder";
        return false;
    }
    return BoundedFile::read(file, BoundedFile::AssetLimit, bytes, error, shown);
}

// Requests made before there is an engine count as frame 0, so they can complete from frame 1 on.
int currentFrame() { return Engine::exists() ? Engine::current().frameCount() : 0; }

} // namespace

AssetLoader::AssetLoader(AssetCatalog catalog, bool deterministic)
    : catalog_(std::move(catalog)), deterministic_(deterministic) {
    registerKind("template", [this](const CatalogEntry& e, std::string bytes, std::string& error) -> std::shared_ptr<Asset> {
        return TemplateAsset::parse(e.file.lexically_relative(catalog_.root()).generic_string(), bytes, error);
    });
    registerKind("text", [](const CatalogEntry&, std::string bytes, std::string&) -> std::shared_ptr<Asset> {
        auto t = std::make_shared<TextAsset>();
        t->text = std::move(bytes);
        return t;
    });
    // The text is only checked for being valid JSON and then kept as text; whoever uses the asset
    // parses it again.
    registerKind("json", [this](const CatalogEntry& e, std::string bytes, std::string& error) -> std::shared_ptr<Asset> {
        std::string why;
        if (!checkJsonText(bytes, why)) {
            error = e.file.lexically_relative(catalog_.root()).generic_string() + ": " + why;
            return nullptr;
        }
        auto t = std::make_shared<TextAsset>();
        t->text = std::move(bytes);
        return t;
    });
}

AssetLoader::~AssetLoader() {
    {
        // The flag is set under the mutex so that a thread which has just tested it and is about
        // to sleep cannot miss the wake-up. A job already running is finished before the join
        // returns; those still queued are dropped, and handlers of pending requests are not
        // called.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
    if (maker_.joinable()) maker_.join();
}

void AssetLoader::registerKind(const std::string& kind, Decoder decoder) { decoders_[kind] = std::move(decoder); }

void AssetLoader::reportWrongType(const std::string& address) {
    Log::error("asset " + inQuotes(address) + ": it is not of the kind the caller asked for");
}

void AssetLoader::load(const std::string& address, std::function<void(std::shared_ptr<Asset>)> done) {
    auto request = std::make_shared<Request>();
    request->address = address;
    request->done = std::move(done);
    request->frame = currentFrame();
    // The entry is copied, so the job needs no lookup in the catalog.
    if (const CatalogEntry* entry = catalog_.find(address)) request->entry = *entry;
    pending_.push_back(request);
    if (!request->entry) return; // nothing to read; it fails in order with the rest
    if (!threadsAvailable) { // read now; it is still handed over in order on a later frame
        request->readOk = readFile(catalog_.root(), request->entry->file, request->bytes, request->readError);
        request->ready = true;
        return;
    }

    std::lock_guard lock(mutex_);
    jobs_.push_back([this, request] {
        // The file is read into locals with the mutex free; it is taken only to move the result
        // over, so a slow read does not hold up perFrame.
        std::string bytes, error;
        bool ok = readFile(catalog_.root(), request->entry->file, bytes, error);
        std::lock_guard done(mutex_);
        request->readOk = ok;
        request->bytes = std::move(bytes);
        request->readError = std::move(error);
        request->ready = true;
        ready_.notify_all();
    });
    startWorker(worker_, jobs_);
}

void AssetLoader::startWorker(std::thread& thread, std::deque<std::function<void()>>& queue) {
    if (!thread.joinable()) thread = std::thread([this, &queue] { workerLoop(queue); });
    // Both threads sleep on the same condition, so waking just one might pick the thread whose
    // queue is empty and leave the new job waiting.
    wake_.notify_all();
}

void AssetLoader::workerLoop(std::deque<std::function<void()>>& queue) {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || !queue.empty(); });
        // Stopping comes before any jobs left in the queue.
        if (stopping_) return;
        auto job = std::move(queue.front());
        queue.pop_front();
        lock.unlock();
        job(); // takes the mutex itself to hand over what it did
        // Frees what the job captured while the mutex is not held, so no destructor of it runs
        // under the lock, and nothing is kept alive during the next wait.
        job = nullptr;
        lock.lock();
    }
}

AssetLoader::Made AssetLoader::make(const AssetCatalog& catalog, const std::string& address, const CatalogEntry* entry,
                                    const Maker& maker) {
    Made made;
    const std::string prefix = "asset " + inQuotes(address) + ": ";
    std::string bytes, why;
    if (!entry) {
        made.error = prefix + "unknown address";
        return made;
    }
    if (!readFile(catalog.root(), entry->file, bytes, why)) {
        made.error = prefix + why;
        return made;
    }
    // An exception leaving a thread's function would end the process, so it becomes an ordinary
    // error here.
    try {
        made.asset = maker(std::move(bytes), why);
    } catch (const std::exception& e) {
        made.asset = nullptr;
        why = e.what();
    }
    // A reason from the maker is passed on as it is; only the fallback text gets the address
    // prefix.
    if (!made.asset) made.error = why.empty() ? prefix + "it could not be made" : why;
    return made;
}

void AssetLoader::prepare(const std::string& key, const std::string& address, Maker make) {
    auto job = std::make_shared<Preparation>();
    job->address = address;
    if (const CatalogEntry* entry = catalog_.find(address)) job->entry = *entry;
    job->maker = std::move(make);
    std::lock_guard lock(mutex_);
    // A job replaced here still runs if it is queued, but its result goes away with it, since the
    // map no longer leads to it.
    prepared_[key] = job;
    if (!threadsAvailable) return; // made when it is taken
    makes_.push_back([this, job] {
        Made made = AssetLoader::make(catalog_, job->address, job->entry ? &*job->entry : nullptr, job->maker);
        std::lock_guard done(mutex_);
        job->made = std::move(made);
        job->maker = nullptr;
        job->ready = true;
        ready_.notify_all();
    });
    startWorker(maker_, makes_);
}

std::optional<AssetLoader::Made> AssetLoader::takePrepared(const std::string& key) {
    std::unique_lock lock(mutex_);
    auto it = prepared_.find(key);
    if (it == prepared_.end()) return std::nullopt;
    std::shared_ptr<Preparation> job = it->second;
    // Erased before any waiting or making, so the result is handed over once and isPrepared is
    // false from here on.
    prepared_.erase(it);
    if (!threadsAvailable) {
        // The maker may take long, so it runs without the mutex.
        lock.unlock();
        return make(catalog_, job->address, job->entry ? &*job->entry : nullptr, job->maker);
    }
    // Spurious wake-ups and other jobs' completions also end up here, so the wait tests this job's
    // own flag.
    ready_.wait(lock, [&] { return job->ready; });
    return std::move(job->made);
}

bool AssetLoader::isPrepared(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return prepared_.count(key) > 0;
}

// Gives either an asset or an error, never both. The unknown address is tested first because such
// a request has no read result to report.
std::shared_ptr<Asset> AssetLoader::decode(const std::string& address, const CatalogEntry* entry, bool readOk,
                                           std::string bytes, std::string readError, std::string& error) {
    const std::string prefix = "asset " + inQuotes(address) + ": ";
    if (!entry) {
        error = prefix + "unknown address";
        return nullptr;
    }
    if (!readOk) {
        error = prefix + readError;
        return nullptr;
    }
    auto decoder = decoders_.find(entry->kind);
    if (decoder == decoders_.end()) {
        error = prefix + "no decoder for the kind " + inQuotes(entry->kind);
        return nullptr;
    }
    std::string why;
    std::shared_ptr<Asset> asset;
    try {
        asset = decoder->second(*entry, std::move(bytes), why);
    } catch (const std::exception& e) {
        why = e.what();
        asset = nullptr;
    }
    if (!asset) {
        error = prefix + (why.empty() ? "the " + entry->kind + " decoder gave nothing" : why);
        return nullptr;
    }
    return asset;
}

void AssetLoader::perFrame(Engine& engine) {
    const int frame = engine.frameCount();
    while (!pending_.empty()) {
        auto request = pending_.front();
        // A handler that calls load during this loop stamps its request with the current frame, so
        // the loop stops there instead of running on for as long as handlers keep loading.
        if (request->frame >= frame) break;
        if (request->entry) {
            std::unique_lock lock(mutex_);
            // Otherwise a front request that is not read yet holds back those behind it, even if
            // they are ready, which keeps completions in request order.
            if (deterministic_) ready_.wait(lock, [&] { return request->ready; });
            else if (!request->ready) break;
        }
        // Removed before the handler runs, so pendingCount no longer includes it there. The worker
        // does not touch a request once it is ready, so its bytes can be moved out without the
        // lock.
        pending_.pop_front();
        std::string error;
        auto asset = decode(request->address, request->entry ? &*request->entry : nullptr, request->readOk,
                            std::move(request->bytes), std::move(request->readError), error);
        if (!asset) Log::error(error);
        // The handler may start new loads; they join the back of the queue for a later frame.
        if (request->done) request->done(std::move(asset));
    }
}

std::shared_ptr<Asset> AssetLoader::loadNow(const std::string& address, std::string& error) {
    const CatalogEntry* entry = catalog_.find(address);
    std::string bytes, readError;
    // For an unknown address nothing is read, and decode reports it from the null entry.
    bool ok = entry && readFile(catalog_.root(), entry->file, bytes, readError);
    return decode(address, entry, ok, std::move(bytes), std::move(readError), error);
}

std::shared_ptr<Asset> AssetLoader::loadNow(const std::string& address) {
    std::string error;
    auto asset = loadNow(address, error);
    if (!asset) Log::error(error);
    return asset;
}

} // namespace engine
