#include "level/RouteCache.h"

#include "gameplay/PlayerController.h"
#include "level/Bytes.h"
#include "platform/assets/AssetCatalog.h"
#include "platform/core/BoundedFile.h"
#include "platform/core/Engine.h"
#include "platform/physics/Physics2D.h"

#include <fmt/format.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace hopspire::level {

namespace {

// Raised whenever what a route holds, or how it is planned, changes.
constexpr int kFormat = 1;

// Over every template and map at each start, so eight bytes a step. Each step is a
// one-to-one map of the state for a given word, so two inputs of the same length that differ
// anywhere leave different states (and every input is added with its length).
struct Hash {
    std::uint64_t a = 1469598103934665603ull, b = 0x9e3779b97f4a7c15ull;
    void word(std::uint64_t w) {
        a = (a ^ w) * 0x9e3779b97f4a7c15ull;
        a ^= a >> 31;
        b = (b + w) * 0xff51afd7ed558ccdull;
        b = (b << 27) | (b >> 37);
    }
    void add(const void* data, std::size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            std::uint64_t w;
            std::memcpy(&w, p + i, 8);
            word(w);
        }
        std::uint64_t tail = 0;
        std::memcpy(&tail, p + i, n - i);
        word(tail ^ (static_cast<std::uint64_t>(n - i) << 59));
    }
    void add(const std::string& s) {
        const std::uint64_t n = s.size();
        add(&n, sizeof n);
        add(s.data(), s.size());
    }
    // A file past the game's bound for its kind has no key: the planner then reads it and
    // says why it cannot.
    bool addFile(const std::filesystem::path& file, std::size_t limit) {
        std::string bytes, why;
        if (!engine::BoundedFile::read(file, limit, bytes, why)) return false;
        add(bytes);
        return true;
    }
};

// The file: a mark, the key, then the route field by field (numbers as their bytes, strings
// with their length). The tower's route is some ten thousand ways; a text form would cost more
// to read back than the climb itself.
constexpr char kMark[4] = {'H', 'S', 'R', 'T'};

struct RouteWriter : ByteWriter {
    void i(int v) { raw<std::int32_t>(v); }
    void f(float v) { raw(v); }
    void b(bool v) { raw<std::uint8_t>(v ? 1 : 0); }
    void jump(const Jump& j) {
        b(j.right);
        i(j.holdSteps);
        i(j.waitSteps);
    }
    void mover(const std::optional<MoverPhase>& m) {
        b(m.has_value());
        if (!m) return;
        str(m->path);
        vec(m->position);
        f(m->dir);
        vec(m->target);
    }
    void key(const PlaceKey& k) {
        str(k.support);
        i(k.slot);
    }
};

struct Short {};

struct RouteReader : ByteReader {
    template <class T>
    T take() {
        T v{};
        raw(v);
        if (!ok) throw Short{};
        return v;
    }
    int i() { return take<std::int32_t>(); }
    float f() { return take<float>(); }
    bool b() { return take<std::uint8_t>() != 0; }
    std::size_t count() {
        const auto n = take<std::uint32_t>();
        if (n > in.size()) throw Short{}; // every element takes at least a byte
        return n;
    }
    std::string str() {
        std::string v;
        ByteReader::str(v);
        if (!ok) throw Short{};
        return v;
    }
    engine::Vec3 vec() {
        engine::Vec3 v;
        ByteReader::vec(v);
        if (!ok) throw Short{};
        return v;
    }
    Jump jump() {
        Jump j;
        j.right = b();
        j.holdSteps = i();
        j.waitSteps = i();
        return j;
    }
    std::optional<MoverPhase> mover() {
        if (!b()) return std::nullopt;
        MoverPhase m;
        m.path = str();
        m.position = vec();
        m.dir = f();
        m.target = vec();
        return m;
    }
    PlaceKey key() {
        PlaceKey k;
        k.support = str();
        k.slot = i();
        return k;
    }
};

std::string encode(const ClimbRoute& r, const std::string& key) {
    RouteWriter w;
    w.out.append(kMark, sizeof kMark);
    w.i(kFormat);
    w.str(key);
    w.str(r.tower);
    w.f(r.slotWidth);
    w.key(r.startKey);
    w.raw<std::uint32_t>(static_cast<std::uint32_t>(r.fromStart.size()));
    for (const Jump& j : r.fromStart) w.jump(j);
    w.raw<std::uint32_t>(static_cast<std::uint32_t>(r.steps.size()));
    for (const auto& st : r.steps) {
        w.jump(st.jump);
        w.mover(st.sync);
        w.b(st.lands.has_value());
        if (st.lands) w.key(*st.lands);
    }
    w.raw<std::uint32_t>(static_cast<std::uint32_t>(r.places.size()));
    for (const RoutePlace& p : r.places) {
        w.str(p.support);
        w.i(p.slot);
        w.f(p.localX);
        w.vec(p.position);
        w.jump(p.next);
        w.i(p.toGoal);
        w.str(p.nextSupport);
        w.i(p.nextSlot);
        w.raw<std::uint32_t>(static_cast<std::uint32_t>(p.ways.size()));
        for (const auto& way : p.ways) {
            w.jump(way.jump);
            w.mover(way.sync);
        }
        w.mover(p.sync);
    }
    return std::move(w.out);
}

// The route, or nothing when the bytes are not a whole route of this key.
std::optional<ClimbRoute> decode(const std::string& bytes, const std::string& key) {
    if (bytes.size() < sizeof kMark || bytes.compare(0, sizeof kMark, kMark, sizeof kMark) != 0) return std::nullopt;
    RouteReader rd{{std::string_view(bytes).substr(sizeof kMark)}};
    try {
        if (rd.i() != kFormat || rd.str() != key) return std::nullopt;
        ClimbRoute r;
        r.tower = rd.str();
        r.slotWidth = rd.f();
        r.startKey = rd.key();
        for (std::size_t n = rd.count(); n > 0; --n) r.fromStart.push_back(rd.jump());
        for (std::size_t n = rd.count(); n > 0; --n) {
            ClimbRoute::Step st;
            st.jump = rd.jump();
            st.sync = rd.mover();
            if (rd.b()) st.lands = rd.key();
            r.steps.push_back(std::move(st));
        }
        for (std::size_t n = rd.count(); n > 0; --n) {
            RoutePlace p;
            p.support = rd.str();
            p.slot = rd.i();
            p.localX = rd.f();
            p.position = rd.vec();
            p.next = rd.jump();
            p.toGoal = rd.i();
            p.nextSupport = rd.str();
            p.nextSlot = rd.i();
            for (std::size_t k = rd.count(); k > 0; --k) {
                RoutePlace::Way way;
                way.jump = rd.jump();
                way.sync = rd.mover();
                p.ways.push_back(std::move(way));
            }
            p.sync = rd.mover();
            r.places.push_back(std::move(p));
        }
        if (!rd.in.empty()) return std::nullopt;
        return r;
    } catch (const Short&) {
        return std::nullopt;
    }
}

} // namespace

std::filesystem::path RouteCache::defaultFolder() {
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "hopspire/routes";
    if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home) / ".cache/hopspire/routes";
    return {};
}

std::string RouteCache::keyFor(const std::filesystem::path& assets, const std::string& towerAddress,
                               const std::string& level) {
    std::string error;
    auto catalog = engine::AssetCatalog::load(assets, error);
    if (!catalog) return {};
    Hash h;
    h.add(fmt::format("route {} {} {} {} {} {} {} {} {}", kFormat, towerAddress, level,
                      engine::Engine::FixedDeltaTime, engine::Physics2D::VelocityIterations,
                      engine::Physics2D::PositionIterations, PlayerController::kStartForce,
                      PlayerController::kMaxForce, PlayerController::kForceStep));
    // The program: a rebuilt one may simulate differently.
    struct stat self{};
    if (stat("/proc/self/exe", &self) == 0) {
        h.add(fmt::format("{} {} {}", self.st_size, self.st_mtim.tv_sec, self.st_mtim.tv_nsec));
    }
    if (!h.addFile(assets / "catalog.json", engine::BoundedFile::CatalogLimit)) return {};
    // Every template (the pieces, the frog, the scene) and every map, in address order.
    for (const std::string& address : catalog->addresses()) {
        const engine::CatalogEntry* e = catalog->find(address);
        if (e->kind != "template" && e->kind != "text") continue;
        h.add(address);
        if (!h.addFile(e->file, engine::BoundedFile::AssetLimit)) return {};
    }
    return fmt::format("{:016x}{:016x}", h.a, h.b);
}

std::filesystem::path RouteCache::fileFor(const std::string& key) const { return folder_ / (key + ".route"); }

std::optional<ClimbRoute> RouteCache::find(const std::string& key) const {
    if (folder_.empty() || key.empty()) return std::nullopt;
    // A kept route is some hundreds of kilobytes; anything past an asset's bound is not one.
    std::string bytes, why;
    if (!engine::BoundedFile::read(fileFor(key), engine::BoundedFile::AssetLimit, bytes, why)) return std::nullopt;
    return decode(bytes, key);
}

bool RouteCache::keep(const std::string& key, const ClimbRoute& route) const {
    if (folder_.empty() || key.empty()) return false;
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    if (ec) return false;
    const std::filesystem::path file = fileFor(key);
    const std::filesystem::path part = file.string() + fmt::format(".{}.part", getpid());
    {
        std::ofstream out(part, std::ios::trunc | std::ios::binary);
        const std::string bytes = encode(route, key);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            std::filesystem::remove(part, ec);
            return false;
        }
    }
    std::filesystem::rename(part, file, ec);
    if (!ec) return true;
    std::filesystem::remove(part, ec);
    return false;
}

} // namespace hopspire::level
