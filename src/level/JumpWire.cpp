/*
 * Packs a jump task or a landing into a byte string and unpacks it again on the other side. Both
 * state methods walk the fields in one fixed order, and nothing in the bytes names a field. A
 * field added, dropped or moved in a writer therefore needs the same change in its reader.
 */
#include "level/JumpWire.h"

#include "level/Bytes.h"

#include <cstdint>

namespace hopspire::level {

namespace {

struct WireWriter : ByteWriter {
    void state(const RestState& s) {
        vec(s.frog);
        raw(s.step);
        raw(static_cast<std::uint32_t>(s.movers.size()));
        for (const MoverPhase& m : s.movers) {
            str(m.path);
            vec(m.position);
            raw(m.dir);
            vec(m.target);
        }
        raw(static_cast<std::uint32_t>(s.crumbles.size()));
        for (const CrumbleState& c : s.crumbles) {
            str(c.path);
            raw(c.delayCounter);
            raw(c.destructing);
            raw(c.disapearCounter);
        }
        str(s.carrier);
    }
};

struct WireReader : ByteReader {
    void state(RestState& s) {
        vec(s.frog);
        raw(s.step);
        std::uint32_t n = 0;
        raw(n);
        // Checking ok on each pass ends the loop at the first failed read, so a large count in
        // cut-off bytes doesn't run on.
        for (std::uint32_t i = 0; ok && i < n; ++i) {
            MoverPhase m;
            str(m.path);
            vec(m.position);
            raw(m.dir);
            vec(m.target);
            // Entries are appended and the list is not cleared first, so the caller must pass in
            // an empty state.
            s.movers.push_back(std::move(m));
        }
        raw(n);
        for (std::uint32_t i = 0; ok && i < n; ++i) {
            CrumbleState c;
            str(c.path);
            raw(c.delayCounter);
            raw(c.destructing);
            raw(c.disapearCounter);
            s.crumbles.push_back(std::move(c));
        }
        str(s.carrier);
    }
};

} // namespace

std::string encodeJumpTask(const RestState& from, const Jump& jump) {
    WireWriter w;
    w.state(from);
    w.raw(jump.right);
    w.raw(jump.holdSteps);
    w.raw(jump.waitSteps);
    // Since out is a member, a plain return would copy it.
    return std::move(w.out);
}

bool decodeJumpTask(std::string_view bytes, RestState& from, Jump& jump) {
    WireReader r{{bytes}};
    r.state(from);
    r.raw(jump.right);
    r.raw(jump.holdSteps);
    r.raw(jump.waitSteps);
    return r.ok;
}

std::string encodeLanding(const Landing& landing, int widened) {
    WireWriter w;
    w.raw(static_cast<int>(landing.kind));
    w.state(landing.at);
    w.str(landing.support);
    w.raw(landing.localX);
    w.raw(widened);
    return std::move(w.out);
}

bool decodeLanding(std::string_view bytes, Landing& landing, int& widened) {
    WireReader r{{bytes}};
    int kind = 0;
    r.raw(kind);
    r.state(landing.at);
    r.str(landing.support);
    r.raw(landing.localX);
    r.raw(widened);
    // The number is turned into a kind only once every field has been read.
    landing.kind = r.ok ? static_cast<Landing::Kind>(kind) : Landing::Kind::Lost;
    return r.ok;
}

} // namespace hopspire::level
