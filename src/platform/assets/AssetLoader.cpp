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

namespace {

// Reads a whole file, refusing one that a symlink has moved out of the root since the
// catalog was read.
bool readFile(const fs::path& root, const fs::path& file, std::string& bytes, std::string& error) {
    std::error_code ec;
    const std::string shown = file.lexically_relative(root).generic_string();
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
    registerKind("json", [this](const CatalogEntry& e, std::string bytes, std::string& error) -> std::shared_ptr<Asset> {
        nlohmann::json doc;
        std::string why;
        if (!parseJsonText(bytes, doc, why)) {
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
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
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
    if (const CatalogEntry* entry = catalog_.find(address)) request->entry = *entry;
    pending_.push_back(request);
    if (!request->entry) return; // nothing to read; it fails in order with the rest
    if (!threadsAvailable) { // read now; it is still handed over in order on a later frame
        request->readOk = readFile(catalog_.root(), request->entry->file, request->bytes, request->readError);
        request->ready = true;
        return;
    }

    std::lock_guard lock(mutex_);
    jobs_.push_back(request);
    if (!worker_.joinable()) worker_ = std::thread([this] { workerLoop(); });
    wake_.notify_one();
}

void AssetLoader::workerLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (stopping_) return;
        auto job = jobs_.front();
        jobs_.pop_front();
        lock.unlock();
        std::string bytes, error;
        bool ok = readFile(catalog_.root(), job->entry->file, bytes, error);
        lock.lock();
        job->readOk = ok;
        job->bytes = std::move(bytes);
        job->readError = std::move(error);
        job->ready = true;
        ready_.notify_all();
    }
}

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
        if (request->frame >= frame) break;
        if (request->entry) {
            std::unique_lock lock(mutex_);
            if (deterministic_) ready_.wait(lock, [&] { return request->ready; });
            else if (!request->ready) break;
        }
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
