/*
 * Turns the JSON text of a Tiled map into the tree of nodes that makes up a tower, refusing the
 * map at the first fault it meets. A Reader checks the header first, then takes the layers from
 * the lowest floor up, storing floors, pieces, save points and the goal as it goes. Pixel
 * positions, which run downwards from the map's top, become world positions that run upwards from
 * its origin. Only when the whole document has passed does the build step write nodes from what
 * was stored, so it does no checks of its own. Faults travel as exceptions and become one error
 * line in readTowerMap.
 */
#include "gameplay/tower/TowerMapReader.h"

#include "platform/assets/JsonText.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

namespace hopspire::tower {

namespace {

using Json = nlohmann::json;

constexpr double kTile = 32;         // pixels per world unit
constexpr int kMaxTiles = 16384;     // a side longer than this is a typo, not a tower
// Bounds both the pixel numbers and the float and int properties. The longest side allowed, 16384
// tiles of 32 pixels, is 524288 pixels, so a position inside the largest map still passes.
constexpr double kMaxCoordinate = 1e6;
constexpr double kBackdropTile = 40; // about the art's own tile height, stretched to fit
constexpr double kBackdropWidth = 48;
constexpr double kBackdropOverlap = 0.2; // hides the seam between two backdrop tiles
constexpr double kBandHeight = 10;       // the blend where two floors' backdrops meet, half on each
constexpr double kWallStone = 4;
// A higher order is drawn over a lower one: backdrops at -20, bands and sky at -19, wall stones at
// 1.
constexpr int kBackdropOrder = -20;
constexpr int kBandOrder = -19; // over both backdrops, under everything else
// Above the map's top the camera would show a flat colour: the map's sky fills what it can
// see there (a half-height of 26.5 units) and reaches down over the last floor's top.
constexpr double kSkyHeight = 40;
constexpr double kSkyReach = 6;
constexpr int kWallOrder = 1;

// Carries a finished error line from any depth of the Reader to readTowerMap. It does not derive
// from std::exception, so the handler there for other exceptions cannot take it and put its own
// words in front.
struct Failed {
    std::string line;
};

enum class Kind { Bool, Int, Float, String, Color };
// checkValue looks at Direction only for Int, and at Positive and NotNegative only for Float.
// Paired with another kind, a rule has no effect.
enum class Rule { Any, Positive, NotNegative, Direction };

// One property an owner may carry. When optional is set, the property can be absent from the
// result of properties(), so callers look it up with find and not with [].
struct PropDef {
    const char* name;
    Kind kind;
    Rule rule = Rule::Any;
    bool optional = false;
};

// These words are compared exactly with the "type" written beside each property in the file, and
// they also appear in error lines.
const char* tiledName(Kind k) {
    switch (k) {
    case Kind::Bool: return "bool";
    case Kind::Int: return "int";
    case Kind::Float: return "float";
    case Kind::String: return "string";
    case Kind::Color: return "color";
    }
    return "?";
}

// A Point piece gives a position only, and its w and h stay 0. A Rect must have both sizes above
// zero.
enum class Shape { Rect, Point };

// The props list is complete for its type: a property outside it is an error, and so is leaving
// out one that is not optional.
struct PieceDef {
    const char* type;
    Shape shape;
    std::vector<PropDef> props;
};

// The table of what may be placed on a floor. A type added here also needs a branch in
// Reader::piece, or its node comes out with just a name and a transform; SavePoint is the
// exception, since build() writes those nodes.
const std::vector<PieceDef>& pieceSpecs() {
    // Built once, on first use, and constant from then on, so Piece::def can point into it for as
    // long as the program runs. C++ guards the first use when two threads arrive together.
    static const std::vector<PieceDef> defs = {
        {"Ground", Shape::Rect, {}},
        {"Wall", Shape::Rect, {}},
        {"Platform", Shape::Rect, {}},
        {"MovingPlatform", Shape::Rect,
         {{"speed", Kind::Float, Rule::Positive},
          {"moveMaxField", Kind::Float, Rule::Positive},
          {"startDir", Kind::Int, Rule::Direction}}},
        {"CrumblingPlatform", Shape::Rect,
         {{"delayTime", Kind::Float, Rule::NotNegative},
          {"disapearTime", Kind::Float, Rule::NotNegative},
          {"respawnTime", Kind::Float, Rule::NotNegative}}},
        {"SavePoint", Shape::Point, {{"ignoreAd", Kind::Bool}, {"launchDelay", Kind::Float, Rule::NotNegative}}},
        {"Lift", Shape::Point, {{"speed", Kind::Float, Rule::Positive}}},
        {"ZoneLeft", Shape::Rect, {}},
        {"ZoneRight", Shape::Rect, {}},
        {"ZoneCenter", Shape::Rect, {}},
        {"ZoneStart", Shape::Rect, {}},
        {"Goal", Shape::Rect, {}},
    };
    return defs;
}

const PieceDef* findPiece(const std::string& type) {
    // The match is exact and case-sensitive; an unknown or empty type gives null, which readObject
    // turns into an error that lists the known types.
    for (const auto& s : pieceSpecs())
        if (type == s.type) return &s;
    return nullptr;
}

std::string knownTypes() {
    std::string all;
    for (const auto& s : pieceSpecs()) all += (all.empty() ? "" : ", ") + std::string(s.type);
    return all;
}

// Six decimals keep the numbers of the tree readable without moving anything visibly.
double tidy(double v) {
    double r = std::round(v * 1e6) / 1e6;
    // Rounding a tiny negative such as -0.0000001 gives negative zero, which compares equal to 0
    // and is replaced here, so the tree does not show "-0.0".
    return r == 0 ? 0.0 : r;
}

Json vec2(double x, double y) { return Json::array({tidy(x), tidy(y)}); }
Json position(double x, double y) { return Json{{"position", Json::array({tidy(x), tidy(y), 0})}}; }

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Tiled writes colours as "#AARRGGBB" (or "#RRGGBB" when opaque); the game wants [r, g, b, a].
std::optional<Json> tiledColor(const std::string& s) {
    // One '#' plus six or eight digits. With those lengths the loop below meets whole pairs only,
    // with no digit left over.
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return std::nullopt;
    std::vector<double> bytes;
    // Each pair of digits becomes 0..1: "80" is 128 / 255, or 0.501961 once tidied. So "#80FF0000"
    // ends as [1, 0, 0, 0.501961].
    for (std::size_t i = 1; i + 1 < s.size(); i += 2) {
        int hi = hexDigit(s[i]), lo = hexDigit(s[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        bytes.push_back((hi * 16 + lo) / 255.0);
    }
    // The short form has no alpha, so an opaque one goes in front. After this, both forms have
    // alpha at index 0 and red, green and blue at 1 to 3.
    if (bytes.size() == 3) bytes.insert(bytes.begin(), 1.0);
    return Json::array({tidy(bytes[1]), tidy(bytes[2]), tidy(bytes[3]), tidy(bytes[0])});
}

// An object of the map after its checks, already in world units. props holds values that passed
// checkValue, so the build step reads them with at() and no further tests.
struct Piece {
    int id = 0;
    std::string name;
    const PieceDef* def = nullptr;
    double x = 0, y = 0, w = 0, h = 0; // world centre and size
    std::map<std::string, Json> props;
};

// One layer of the map. Its save points are not in pieces: they are kept apart in the Reader,
// because they end up under a single node shared by the floors.
struct Floor {
    std::string backdrop, wall;
    std::string band; // blends the floor below into this one; empty: the backdrops just meet
    Json tint;
    double low = 0, high = 0; // world span
    std::vector<Piece> pieces;
};

// Good for one read only: floors, save points and the goal pile up in its members and are not
// reset. It keeps a reference to the source name, which must outlive it.
class Reader {
public:
    explicit Reader(const std::string& source) : source_(source) {}

    Json read(std::string_view text, TowerMapInfo* info) {
        Json doc;
        std::string why;
        if (!engine::parseJsonText(text, doc, why)) fail("", why);
        if (!doc.is_object() || !doc.contains("type") || doc["type"] != "map")
            fail("", "not a Tiled map (no \"type\": \"map\" at its root)");
        // Comes before the layers because they need the origin, the floor height and the map's top
        // to place floors and pieces.
        readMapHeader(doc);

        const Json* layers = member(doc, "layers");
        if (!layers || !layers->is_array()) fail("", "not a Tiled map (no \"layers\" list)");
        if (layers->empty()) fail("", "no floors: the map has no object layer");
        // Places count from 1. The total goes along because the last floor ends at the map's top
        // instead of at a multiple of the floor height.
        for (std::size_t i = 0; i < layers->size(); ++i) readLayer((*layers)[i], static_cast<int>(i) + 1,
                                                                    static_cast<int>(layers->size()));
        // Zero can stand for "no goal yet" because readObject refuses ids below 1.
        if (!goal_) fail("", "no Goal object; a map has exactly one");

        // Filled only once the checks are over, so a map refused by them leaves the caller's info
        // as it was. The values go in by position: floor height, number of floors, top, then the
        // left and right edges of the backdrop.
        if (info) *info = TowerMapInfo{static_cast<float>(floorHeight_), static_cast<int>(floors_.size()),
                                       static_cast<float>(top_), static_cast<float>(mapMiddle() - backdropWidth() / 2),
                                       static_cast<float>(mapMiddle() + backdropWidth() / 2)};
        return build();
    }

private:
    // Gives "source: where: what", leaving out the middle part when where is empty. It does not
    // return, which is why callers use a pointer right after testing it for null.
    [[noreturn]] void fail(const std::string& where, const std::string& what) const {
        throw Failed{source_ + ": " + (where.empty() ? "" : where + ": ") + what};
    }

    // Null means the key is absent; a key that holds a JSON null still gives a pointer. The
    // pointer leads into the document and is valid only as long as that lives.
    static const Json* member(const Json& o, const char* key) {
        auto it = o.find(key);
        return it == o.end() ? nullptr : &*it;
    }

    double number(const Json& o, const char* key, const std::string& where, bool required = true,
                  double fallback = 0) const {
        const Json* v = member(o, key);
        // The fallback covers absence only. A value that is present but of the wrong type or out
        // of range is an error even when the key is not required.
        if (!v) {
            if (required) fail(where, fmt::format("missing \"{}\"", key));
            return fallback;
        }
        if (!v->is_number()) fail(where, fmt::format("\"{}\" should be a number, is {}", key, v->type_name()));
        double d = v->get<double>();
        if (!std::isfinite(d) || std::abs(d) > kMaxCoordinate)
            fail(where, fmt::format("\"{}\" is out of range: {}", key, v->dump()));
        return d;
    }

    int wholeNumber(const Json& o, const char* key, const std::string& where, int low, int high) const {
        const Json* v = member(o, key);
        if (!v) fail(where, fmt::format("missing \"{}\"", key));
        // Goes by how the number is written: 32 passes, 32.0 is a float and is refused.
        if (!v->is_number_integer()) fail(where, fmt::format("\"{}\" should be a whole number, is {}", key, v->dump()));
        auto n = v->get<std::int64_t>();
        // An unsigned value too large for int64 would turn negative in the conversion above, so
        // anything over the limit is set to one past it and fails the range test. The 1LL makes
        // that sum 64 bits wide, since high can be the largest int. The error line prints the
        // value as the file has it.
        if (v->is_number_unsigned() && v->get<std::uint64_t>() > static_cast<std::uint64_t>(high)) n = high + 1LL;
        if (n < low || n > high) fail(where, fmt::format("\"{}\" should be {}..{}, is {}", key, low, high, v->dump()));
        return static_cast<int>(n);
    }

    // Reads an owner's custom properties against the list it allows. The result holds each
    // required one, plus the optional ones that were given, so callers may use [] on required
    // names. A missing "properties" list counts as an empty one.
    std::map<std::string, Json> properties(const Json& owner, const std::vector<PropDef>& defs,
                                           const std::string& where) const {
        std::map<std::string, Json> out;
        if (const Json* list = member(owner, "properties")) {
            if (!list->is_array()) fail(where, "\"properties\" should be a list");
            for (const Json& p : *list) {
                if (!p.is_object() || !p.contains("name") || !p["name"].is_string())
                    fail(where, "a property without a name");
                const std::string name = p["name"].get<std::string>();
                const std::string at = fmt::format("property \"{}\"", name);
                auto def = std::find_if(defs.begin(), defs.end(), [&](const PropDef& s) { return name == s.name; });
                // Unknown names are refused, so a misspelled property gives an error that names it
                // instead of being passed over.
                if (def == defs.end()) fail(where, at + ": unknown property here");
                if (out.count(name)) fail(where, at + ": given twice");
                // A property without a type gives an empty string, which matches no kind, so even
                // a string property has to state its type.
                const std::string type = p.contains("type") && p["type"].is_string() ? p["type"].get<std::string>() : "";
                // The declared type has to match exactly: a property declared "int" is refused
                // where a float is wanted, even though its value would do.
                if (type != tiledName(def->kind))
                    fail(where, fmt::format("{}: should be of type {}, is {}", at, tiledName(def->kind),
                                            type.empty() ? "untyped" : type));
                if (!p.contains("value")) fail(where, at + ": no value");
                out[name] = checkValue(p["value"], *def, where + ": " + at);
            }
        }
        // Runs after the list is read, since only then is it known which required names did not
        // turn up.
        for (const PropDef& s : defs)
            if (!s.optional && !out.count(s.name)) fail(where, fmt::format("property \"{}\": missing ({} required)", s.name,
                                                            tiledName(s.kind)));
        return out;
    }

    // Returns the value as it was written, except for a colour, which becomes an [r, g, b, a]
    // array. The lambda bad() throws through fail(), so code after a call to it runs only for a
    // good value.
    Json checkValue(const Json& v, const PropDef& def, const std::string& where) const {
        auto bad = [&](const std::string& what) { fail(where, what + ", got " + v.dump()); };
        switch (def.kind) {
        case Kind::Bool:
            if (!v.is_boolean()) bad("expected true or false");
            return v;
        case Kind::String:
            if (!v.is_string() || v.get_ref<const std::string&>().empty()) bad("expected a name");
            return v;
        case Kind::Color: {
            std::optional<Json> c;
            if (v.is_string()) c = tiledColor(v.get<std::string>());
            if (!c) bad("expected a colour \"#AARRGGBB\"");
            return *c;
        }
        case Kind::Int:
            // The size is tested as a double first; within a million either way, the int64 read on
            // the next line is exact.
            if (!v.is_number_integer() || std::abs(v.get<double>()) > kMaxCoordinate) bad("expected a whole number");
            if (def.rule == Rule::Direction && v.get<std::int64_t>() != 0 && v.get<std::int64_t>() != 1)
                bad("expected 0 (right) or 1 (left)");
            return v;
        case Kind::Float: {
            if (!v.is_number()) bad("expected a number");
            double d = v.get<double>();
            if (!std::isfinite(d) || std::abs(d) > kMaxCoordinate) bad("out of range");
            // Zero is refused here, while NotNegative lets it through: a speed of 0 is an error, a
            // delay of 0 is fine.
            if (def.rule == Rule::Positive && !(d > 0)) bad("must be greater than 0");
            if (def.rule == Rule::NotNegative && d < 0) bad("must not be negative");
            return v;
        }
        }
        return v;
    }

    void readMapHeader(const Json& doc) {
        const Json* orientation = member(doc, "orientation");
        if (!orientation || *orientation != "orthogonal") fail("", "the map must be orthogonal");
        // A missing "infinite" passes as false; any value other than false is refused.
        if (const Json* inf = member(doc, "infinite"); inf && *inf != false) fail("", "the map must not be infinite");
        int tw = wholeNumber(doc, "tilewidth", "map", 1, kMaxTiles);
        int th = wholeNumber(doc, "tileheight", "map", 1, kMaxTiles);
        if (tw != kTile || th != kTile) fail("map", fmt::format("tiles must be 32 x 32 pixels, are {} x {}", tw, th));
        // Sizes are counted in tiles, and a tile is one world unit, so these serve as world sizes
        // without conversion.
        width_ = wholeNumber(doc, "width", "map", 1, kMaxTiles);
        height_ = wholeNumber(doc, "height", "map", 1, kMaxTiles);
        auto props = properties(doc, {{"originX", Kind::Float}, {"originY", Kind::Float},
                                      {"floorHeight", Kind::Float, Rule::Positive},
                                      {"sky", Kind::String, Rule::Any, true}},
                                "map");
        originX_ = props["originX"].get<double>();
        originY_ = props["originY"].get<double>();
        floorHeight_ = props["floorHeight"].get<double>();
        // Uses find because [] would insert a null for an absent sky, and reading that as a string
        // throws.
        if (auto sky = props.find("sky"); sky != props.end()) sky_ = sky->second.get<std::string>();
        top_ = originY_ + height_;
    }

    // Checks one layer and stores it as a floor. It must be called in the order of the list, since
    // place decides the floor's number and its span.
    void readLayer(const Json& layer, int place, int count) {
        std::string where = fmt::format("layer {}", place);
        if (!layer.is_object()) fail(where, "should be an object");
        if (const Json* n = member(layer, "name"); n && n->is_string()) where = fmt::format("layer \"{}\"", n->get<std::string>());
        const Json* type = member(layer, "type");
        if (!type || *type != "objectgroup")
            fail(where, fmt::format("is a {} layer; every layer is a floor, an object layer",
                                    type && type->is_string() ? type->get<std::string>() : "nameless"));
        // Object positions are read relative to the layer, and the offset is not added to them
        // anywhere, so only a layer without one is accepted.
        if (number(layer, "offsetx", where, false) != 0 || number(layer, "offsety", where, false) != 0)
            fail(where, "is offset; the pieces would not be where Tiled shows them");

        auto props = properties(layer, {{"floor", Kind::Int}, {"backdrop", Kind::String}, {"wall", Kind::String},
                                        {"ledgeTint", Kind::Color}, {"band", Kind::String, Rule::Any, true}},
                                where);
        const auto floorNumber = props["floor"].get<std::int64_t>();
        // The first layer in the list is the lowest floor. The number has to agree with the
        // layer's place, so layers that were moved around are caught instead of changing the
        // floors' order.
        if (floorNumber != place)
            fail(where, fmt::format("property \"floor\": is {} but the layer is number {} from the bottom; the "
                                    "floors go in order, the lowest first",
                                    floorNumber, place));
        Floor f;
        f.backdrop = props["backdrop"].get<std::string>();
        f.wall = props["wall"].get<std::string>();
        f.tint = props["ledgeTint"];
        if (auto band = props.find("band"); band != props.end()) {
            if (place == 1)
                fail(where, "property \"band\": the lowest floor has no floor below it to blend with");
            f.band = band->second.get<std::string>();
        }
        // Floors are measured from y = 0, not from the origin; the first reaches down to the
        // origin and the last up to the top. With origin -5, floor height 50, top 125 and three
        // floors, the spans are -5..50, 50..100 and 100..125. A top of 95 would leave the third
        // floor with high below low, which backdrop() handles.
        f.low = place == 1 ? originY_ : (place - 1) * floorHeight_;
        f.high = place == count ? top_ : place * floorHeight_;

        const Json* objects = member(layer, "objects");
        if (!objects || !objects->is_array()) fail(where, "no \"objects\" list");
        std::map<std::string, int> names;
        for (std::size_t i = 0; i < objects->size(); ++i) {
            Piece p = readObject((*objects)[i], where, place, count);
            // readObject has already replaced an empty name by its type and id, so made-up names
            // are checked too. Save points take part along with the floor's other pieces.
            if (auto [it, fresh] = names.emplace(p.name, p.id); !fresh)
                fail(where, fmt::format("object {} \"{}\" ({}): the name is taken on this floor by object {}", p.id,
                                        p.name, p.def->type, it->second));
            if (std::string(p.def->type) == "Goal") {
                if (goal_) fail(where, fmt::format("object {} \"{}\" (Goal): a second goal; object {} is the goal",
                                                   p.id, p.name, goal_));
                goal_ = p.id;
            }
            // Save points from different floors become siblings under one node and are listed by
            // path, so their names must differ across the whole map and not just on this floor.
            if (std::string(p.def->type) == "SavePoint") {
                for (const Piece& s : savePoints_)
                    if (s.name == p.name)
                        fail(where, fmt::format("object {} \"{}\" (SavePoint): another save point (object {}) has "
                                                "that name; they all sit side by side",
                                                p.id, p.name, s.id));
                savePoints_.push_back(std::move(p));
            } else {
                f.pieces.push_back(std::move(p));
            }
        }
        floors_.push_back(std::move(f));
    }

    Piece readObject(const Json& o, const std::string& layerWhere, int place, int count) {
        if (!o.is_object()) fail(layerWhere, "an object that is not a JSON object");
        Piece p;
        // The lower bound of 1 matters: goal_ uses 0 to mean that there is no goal.
        p.id = wholeNumber(o, "id", layerWhere + ": an object", 1, std::numeric_limits<int>::max());
        const Json* name = member(o, "name");
        const Json* type = member(o, "type");
        std::string typeName = type && type->is_string() ? type->get<std::string>() : "";
        p.name = name && name->is_string() ? name->get<std::string>() : "";
        // Built before the name and type are checked, so the errors that follow can say which
        // object is meant. It shows the name as given, even when that is empty.
        const std::string where = fmt::format("{}: object {} \"{}\" ({})", layerWhere, p.id, p.name,
                                              typeName.empty() ? "no type" : typeName);
        if (name && !name->is_string()) fail(where, "\"name\" should be a string");
        p.def = findPiece(typeName);
        if (!p.def) fail(where, fmt::format("unknown type \"{}\"; the pieces are {}", typeName, knownTypes()));
        // An unnamed object is called by its type and id, such as "Platform12".
        if (p.name.empty()) p.name = fmt::format("{}{}", typeName, p.id);
        // A slash separates the steps of a path in the tree, as in "savePoints/" plus a name, so a
        // name holding one would point somewhere else.
        if (p.name.find('/') != std::string::npos) fail(where, "a name may not hold \"/\"");

        if (double r = number(o, "rotation", where, false); r != 0)
            fail(where, fmt::format("rotated by {} degrees; pieces may not be rotated", r));
        // Tiled marks other shapes by the presence of one of these keys. An explicit false is let
        // through; anything else is refused.
        for (const char* other : {"ellipse", "polygon", "polyline", "text", "gid"})
            if (const Json* v = member(o, other); v && *v != false)
                fail(where, fmt::format("is a {}; pieces are rectangles or points", other));
        const Json* pointFlag = member(o, "point");
        const bool point = pointFlag && *pointFlag == true;
        const double px = number(o, "x", where), py = number(o, "y", where);
        const double pw = number(o, "width", where, false), ph = number(o, "height", where, false);
        const double mapH = height_ * kTile;
        if (p.def->shape == Shape::Point) {
            if (!point) fail(where, "should be a point");
            // Tiled measures y downwards from the top, the world upwards from the origin. With
            // origin -5 and a map 100 tiles high (3200 pixels), a point at pixel y 3040 lands at
            // -5 + 160 / 32 = 0.
            p.x = originX_ + px / kTile;
            p.y = originY_ + (mapH - py) / kTile;
        } else {
            if (point) fail(where, "should be a rectangle, is a point");
            if (!(pw > 0) || !(ph > 0)) fail(where, fmt::format("a rectangle of size {} x {}; it needs both", pw, ph));
            if (pw > width_ * kTile || ph > mapH) fail(where, "larger than the map");
            p.w = pw / kTile;
            p.h = ph / kTile;
            // Tiled gives the top left corner and a Piece keeps the centre, hence the halves. With
            // origin (0, 0) and height 100, a 128 x 32 rectangle at (64, 3104) is 4 x 1 units with
            // its centre at (4, 2.5).
            p.x = originX_ + (px + pw / 2) / kTile;
            p.y = originY_ + (mapH - py - ph / 2) / kTile;
        }
        // Only the centre has to lie inside the map; an edge may stick out.
        if (p.x < originX_ || p.x > originX_ + width_ || p.y < originY_ || p.y > top_)
            fail(where, fmt::format("lies outside the map, at ({}, {})", tidy(p.x), tidy(p.y)));
        // With a floor height of 50, y = 120 gives floor 3, and y = 50 exactly belongs to floor 2.
        // The clamp gives what lies below 0 to the first floor and what lies above the last
        // boundary to the last, matching the spans in readLayer. It works on doubles, so the cast
        // gets a number in range.
        const int on = static_cast<int>(std::clamp(std::floor(p.y / floorHeight_) + 1, 1.0, static_cast<double>(count)));
        if (on != place)
            fail(where, fmt::format("lies on floor {} (y = {}), not on this layer's floor {}", on, tidy(p.y), place));
        p.props = properties(o, p.def->props, where);
        return p;
    }

    double mapMiddle() const { return originX_ + width_ / 2.0; }
    // The backdrops, the bands between floors and the sky are this wide, centred on the map.
    double backdropWidth() const { return std::max(kBackdropWidth, static_cast<double>(width_)); }

    // Writes the tree from the stored members alone. The children come in the order floors from
    // the lowest up, sky if there is one, save points.
    Json build() const {
        Json children = Json::array();
        for (std::size_t i = 0; i < floors_.size(); ++i) children.push_back(buildFloor(floors_[i], static_cast<int>(i) + 1));
        if (!sky_.empty()) children.push_back(sky());

        std::vector<const Piece*> points;
        for (const Piece& s : savePoints_) points.push_back(&s);
        // Tiled never hands out an id twice, so a point added later comes last and the points
        // already kept in players' records keep their places.
        std::sort(points.begin(), points.end(), [](const Piece* a, const Piece* b) { return a->id < b->id; });
        // Both arrays are filled in the same loop, so entry n of the manager's list is the path of
        // the node at n.
        Json list = Json::array(), nodes = Json::array();
        for (const Piece* s : points) {
            list.push_back("savePoints/" + s->name);
            nodes.push_back({{"template", "level/SavePoint"},
                             {"name", s->name},
                             {"transform", position(s->x, s->y)},
                             {"components", Json::array({{{"type", "SavePoint"},
                                                          {"ignoreAd", s->props.at("ignoreAd")},
                                                          {"launchDelay", s->props.at("launchDelay")}}})}});
        }
        children.push_back({{"name", "savePoints"},
                            {"components", Json::array({{{"type", "SavePointsManager"}, {"savePoints", list}}})},
                            {"children", nodes}});
        return {{"name", "map"}, {"children", children}};
    }

    Json buildFloor(const Floor& f, int number) const {
        Json kids = Json::array();
        kids.push_back(backdrop(f));
        // A floor that starts at or above the map's top has no visible border with the floor
        // below, so its band is left out.
        if (!f.band.empty() && f.low < top_) kids.push_back(band(f));
        for (const Piece& p : f.pieces) kids.push_back(piece(p, f));
        return {{"name", fmt::format("floor{}", number)}, {"children", kids}};
    }

    Json backdrop(const Floor& f) const {
        // Only what lies inside the map is ever seen.
        const double low = std::max(f.low, originY_), high = std::min(f.high, top_);
        // Tiles are stretched to fill the span exactly. A span of 50 gives 1.25, so one tile of
        // 50; a span of 100 gives 2.5, which lround takes up to 3 tiles of 33.33. A short span of
        // 10 rounds to 0 and is raised to one tile.
        const double span = high - low;
        // A floor cut off by the map's top may have nothing left to cover.
        const int tiles = span > 0 ? std::max(1, static_cast<int>(std::lround(span / kBackdropTile))) : 0;
        // The test avoids dividing by zero when there are no tiles; the node is then written with
        // an empty list of children.
        const double tile = tiles ? span / tiles : 0;
        const double width = backdropWidth();
        Json kids = Json::array();
        for (int k = 0; k < tiles; ++k)
            kids.push_back({{"name", fmt::format("b{}", k)},
                            {"components", Json::array({{{"type", "SpriteRenderer"},
                                                         {"sprite", f.backdrop},
                                                         {"size", vec2(width, tile + kBackdropOverlap)},
                                                         {"sortingOrder", kBackdropOrder}}})},
                            {"transform", position(mapMiddle(), low + tile * (k + 0.5))}});
        return {{"name", "backdrop"}, {"children", kids}};
    }

    // Drawn across the line where the floor below stops, so one theme fades into the next.
    Json band(const Floor& f) const {
        const double width = backdropWidth();
        return {{"name", "band"},
                {"components", Json::array({{{"type", "SpriteRenderer"},
                                             {"sprite", f.band},
                                             {"size", vec2(width, kBandHeight)},
                                             {"sortingOrder", kBandOrder}}})},
                {"transform", position(mapMiddle(), f.low)}};
    }

    // Over the last floor's top and up out of the camera's reach, under every piece.
    Json sky() const {
        // The centre works out at top + 14: the picture runs from 6 units below the map's top to
        // 34 above it. It shares the bands' order, so it covers the last backdrop where they
        // overlap.
        const double width = backdropWidth();
        return {{"name", "sky"},
                {"components", Json::array({{{"type", "SpriteRenderer"},
                                             {"sprite", sky_},
                                             {"size", vec2(width, kSkyHeight)},
                                             {"sortingOrder", kBandOrder}}})},
                {"transform", position(mapMiddle(), top_ - kSkyReach + kSkyHeight / 2)}};
    }

    // One frictionless collider covers the whole wall, and the stones below it are art only, so a
    // body sliding along meets no joints between them.
    Json wall(const Piece& p, const Floor& f) const {
        // A wall exactly on the middle counts as left and is not flipped.
        const bool right = p.x > mapMiddle();
        Json stones = Json::array();
        int k = 0;
        // The last stone is cut to what remains: a height of 10 gives stones of 4, 4 and 2,
        // centred at -3, 1 and 4 from the wall's centre. The small margin stops a rounding error
        // in the height from adding a sliver at the end.
        for (double from = 0; from < p.h - 1e-6; from += kWallStone, ++k) {
            const double size = std::min(kWallStone, p.h - from);
            Json art = {{"type", "SpriteRenderer"},
                        {"sprite", f.wall},
                        {"size", vec2(p.w, size)},
                        {"sortingOrder", kWallOrder}};
            if (right) art["flipX"] = true;
            stones.push_back({{"name", fmt::format("stone{}", k)},
                              {"components", Json::array({art})},
                              {"transform", position(0, -p.h / 2 + from + size / 2)}});
        }
        return {{"name", p.name},
                {"layer", "Wall"},
                {"transform", position(p.x, p.y)},
                {"components", Json::array({{{"type", "BoxCollider2D"}, {"size", vec2(p.w, p.h)}, {"friction", 0}}})},
                {"children", stones}};
    }

    // Turns a piece into a node that names a template and carries only what the map decides.
    // Components listed here are for the node itself; overrides are keyed by the path of a child
    // inside the template.
    Json piece(const Piece& p, const Floor& f) const {
        const std::string type = p.def->type;
        if (type == "Wall") return wall(p, f);
        Json node = {{"name", p.name}, {"transform", position(p.x, p.y)}};
        // Extra keys are merged last, so they add to the collider or replace what it has.
        auto box = [&](Json extra = Json::object()) {
            Json c = {{"type", "BoxCollider2D"}, {"size", vec2(p.w, p.h)}};
            c.update(extra);
            return c;
        };
        // Unlike box(), this returns a whole override for a child, with the components list around
        // the renderer, and not a bare component.
        auto art = [&](Json extra = Json::object()) {
            Json c = {{"type", "SpriteRenderer"}, {"size", vec2(p.w, p.h)}};
            c.update(extra);
            return Json{{"components", Json::array({c})}};
        };
        if (type == "Ground") {
            node["template"] = "level/StartFloor";
            node["components"] = Json::array({box()});
        } else if (type == "Platform") {
            node["template"] = "level/Platform";
            node["components"] = Json::array({box()});
            // Of the pieces, only the plain platform takes the floor's ledge tint; the moving and
            // crumbling ones get just the size.
            node["overrides"] = {{"art", art({{"color", f.tint}})}};
        } else if (type == "MovingPlatform") {
            node["template"] = "level/MovingPlatform";
            node["components"] = Json::array({box(),
                                              {{"type", "MovablePlatform"},
                                               {"speed", p.props.at("speed")},
                                               {"moveMaxField", p.props.at("moveMaxField")},
                                               {"startDir", p.props.at("startDir")}}});
            node["overrides"] = {{"art", art()}};
        } else if (type == "CrumblingPlatform") {
            // The collider goes on the "platform" child here and not on the root. For a ledge 1
            // unit high the check strip is centred at 0.7 and covers 0.45 to 0.95, so it dips
            // slightly below the top at 0.5. Its width is kept at 0.1 or more for very narrow
            // ledges.
            node["template"] = "level/CrumblingPlatform";
            node["components"] = Json::array({{{"type", "DestructiblePlatform"},
                                               {"delayTime", p.props.at("delayTime")},
                                               {"disapearTime", p.props.at("disapearTime")},
                                               {"respawnTime", p.props.at("respawnTime")}}});
            // The landing check is a thin strip just above the ledge, a little narrower.
            node["overrides"] = {
                {"platform", {{"components", Json::array({box()})}}},
                {"platform/art", art()},
                {"check",
                 {{"transform", position(0, p.h / 2 + 0.2)},
                  {"components", Json::array({{{"type", "BoxCollider2D"}, {"size", vec2(std::max(p.w - 0.2, 0.1), 0.5)}}})}}}};
        } else if (type == "Lift") {
            // A lift is a point and has no size, so no collider is written; the speed goes to the
            // template's "cabin" child.
            node["template"] = "level/Lift";
            node["overrides"] = {{"cabin", {{"components", Json::array({{{"type", "Lift"}, {"speed", p.props.at("speed")}}})}}}};
        } else if (type == "ZoneLeft" || type == "ZoneRight" || type == "ZoneCenter" || type == "ZoneStart") {
            // Drops the four letters of "Zone": "ZoneLeft" uses the template
            // "level/CameraZoneLeft". A new zone type needs a template named to match.
            node["template"] = "level/CameraZone" + type.substr(4);
            node["components"] = Json::array({box()});
        } else if (type == "Goal") {
            // The goal object stands at the foot of its area; the crown sits above that.
            node["template"] = "level/Goal";
            // Moving the node down by half the height and the collider up by the same keeps the
            // area where the map has it. At y = 100 and height 6, the node stands at 97 with an
            // offset of 3.
            node["transform"] = position(p.x, p.y - p.h / 2);
            node["components"] = Json::array({box({{"offset", vec2(0, p.h / 2)}})});
        }
        return node;
    }

    const std::string& source_;
    int width_ = 0, height_ = 0;
    // World units. top_ is the origin's y plus the height, set at the end of readMapHeader.
    double originX_ = 0, originY_ = 0, floorHeight_ = 0, top_ = 0;
    std::string sky_; // drawn above the map's top; empty: nothing is
    std::vector<Floor> floors_;
    std::vector<Piece> savePoints_;
    // Id of the goal object, kept for the whole map so that a second goal on another floor is
    // found and can name the first.
    int goal_ = 0;
};

} // namespace

// Returns the tree, or nothing with one line in error. On success error is left alone, so callers
// go by the result and not by the text. info may be null.
std::optional<nlohmann::json> readTowerMap(std::string_view text, const std::string& source, std::string& error,
                                           TowerMapInfo* info) {
    try {
        // A fresh Reader for each call keeps calls apart; all they share is the constant table of
        // pieces.
        Reader reader(source);
        return reader.read(text, info);
    } catch (const Failed& f) {
        error = f.line;
    } catch (const std::exception& e) {
        // Takes what the checks did not foresee, such as an exception from the JSON library, so
        // that it does not escape to the caller.
        error = source + ": cannot be read: " + e.what();
    }
    return std::nullopt;
}

} // namespace hopspire::tower
