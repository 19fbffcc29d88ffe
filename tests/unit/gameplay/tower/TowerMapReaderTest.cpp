// Tiled maps read into the template tree of the tower's pieces, and every way a map can be
// wrong reported as one line that says where.
#include "gameplay/tower/TowerMapReader.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::json;
using hopspire::tower::readTowerMap;
using hopspire::tower::TowerMapInfo;

// The small map the cases start from: 10 x 200 units, origin (-5, -10), floors of 90 units
// (floor 1: y < 90, floor 2: 90..190, the map's top).
constexpr double OX = -5, OY = -10;
// The world spans x -5..5 and y -10..190. Tiled counts pixels from the top left with y down, 32 to
// a unit, so the helpers below subtract the origin and flip y against H.
constexpr int W = 10, H = 200;

Json prop(const std::string& name, const std::string& type, Json value) {
    return {{"name", name}, {"type", type}, {"value", std::move(value)}};
}

// A rectangle by its world centre and size, written as Tiled stores it.
Json rect(int id, const std::string& name, const std::string& type, double cx, double cy, double w, double h,
          Json props = Json::array()) {
    // Tiled keeps the top left corner, so half the size comes off the centre on both axes once y
    // is flipped. Platform "a" at (2, 4), 4 x 0.8, gets x = (2 + 5 - 2) * 32 = 160 and y = (200 -
    // 14 - 0.4) * 32 = 5939.2.
    Json o = {{"id", id},           {"name", name},
              {"type", type},       {"x", (cx - OX - w / 2) * 32},
              {"y", (H - (cy - OY) - h / 2) * 32},
              {"width", w * 32},    {"height", h * 32},
              {"rotation", 0},      {"visible", true}};
    if (!props.empty()) o["properties"] = std::move(props);
    return o;
}

// A point has no size to take off: the lift at (3, 20) is stored at x = 8 * 32 = 256 and y = (200
// - 30) * 32 = 5440. The point flag is what the broken-map cases add or erase to swap the two
// shapes.
Json point(int id, const std::string& name, const std::string& type, double x, double y, Json props) {
    return {{"id", id},        {"name", name},     {"type", type},           {"point", true},
            {"x", (x - OX) * 32}, {"y", (H - (y - OY)) * 32}, {"width", 0}, {"height", 0},
            {"rotation", 0},   {"visible", true},  {"properties", std::move(props)}};
}

Json layer(int floor, const std::string& name, Json objects) {
    // Cases edit these by position, so the order must hold: 0 floor, 1 backdrop, 2 wall, 3
    // ledgeTint, and 4 band where there is one.
    Json props = Json::array({prop("floor", "int", floor),
                              prop("backdrop", "string", "tower/sky" + std::to_string(floor)),
                              prop("wall", "string", "tower/wall" + std::to_string(floor)),
                              prop("ledgeTint", "color", "#80ff0000")});
    if (floor > 1) props.push_back(prop("band", "string", "tower/band" + std::to_string(floor)));
    return {{"type", "objectgroup"},
            {"name", name},
            {"id", floor},
            {"x", 0},
            {"y", 0},
            {"objects", std::move(objects)},
            {"properties", std::move(props)}};
}

Json savePoint(int id, const std::string& name, double x, double y, bool free) {
    return point(id, name, "SavePoint", x, y,
                 Json::array({prop("ignoreAd", "bool", free), prop("launchDelay", "float", 1)}));
}

// Ids do not follow the layers: save point "late" is 9 on floor 1 and "early" is 5 on floor 2,
// which tells sorting by id from sorting by floor. Tests reach objects, layers and properties by
// array position, so inserting one in the middle shifts what they edit.
Json fixture() {
    Json floor1 = Json::array(
        {rect(1, "ground", "Ground", 0, -1, 10, 2), rect(2, "a", "Platform", 2, 4, 4, 0.8),
         rect(3, "wl", "Wall", -4.5, 50, 1, 14), rect(4, "wr", "Wall", 4.5, 50, 1, 14),
         savePoint(9, "late", 1, 60, false),
         rect(10, "c", "CrumblingPlatform", -2, 30, 3, 0.5,
              Json::array({prop("delayTime", "float", 1.5), prop("disapearTime", "float", 0.6),
                           prop("respawnTime", "float", 3)})),
         point(11, "", "Lift", 3, 20, Json::array({prop("speed", "float", 4)}))});
    Json floor2 = Json::array(
        {savePoint(5, "early", -1, 100, true),
         rect(6, "m", "MovingPlatform", 0, 120, 4, 0.8,
              Json::array({prop("speed", "float", 1.5), prop("moveMaxField", "float", 4),
                           prop("startDir", "int", 1)})),
         rect(7, "z", "ZoneLeft", -1, 130, 8, 4), rect(8, "goal", "Goal", 0, 151.5, 2, 3)});
    // Map properties sit at 0 originX, 1 originY, 2 floorHeight and 3 sky; the tests erase or
    // change the last two by these positions.
    return {{"type", "map"},
            {"version", "1.8"},
            {"orientation", "orthogonal"},
            {"infinite", false},
            {"tilewidth", 32},
            {"tileheight", 32},
            {"width", W},
            {"height", H},
            {"tilesets", Json::array()},
            {"properties", Json::array({prop("originX", "float", OX), prop("originY", "float", OY),
                                        prop("floorHeight", "float", 90), prop("sky", "string", "tower/top")})},
            {"layers", Json::array({layer(1, "floor1", floor1), layer(2, "floor2", floor2)})}};
}

// Looks only at direct children and returns the first match, or null. The pointer leads into node,
// so that tree must outlive it; a node without a children key throws instead of giving null.
const Json* child(const Json& node, const std::string& name) {
    for (const Json& c : node.at("children"))
        if (c.value("name", "") == name) return &c;
    return nullptr;
}

const Json* component(const Json& node, const std::string& type) {
    for (const Json& c : node.at("components"))
        if (c.at("type") == type) return &c;
    return nullptr;
}

// The ASSERTs leave only this helper, not the test that called it, but they do stop the loop from
// indexing past a short or non-array value. The 1e-5 tolerance absorbs rounding from the pixel
// conversion.
void expectNear(const Json& v, std::vector<double> want, const std::string& what) {
    ASSERT_TRUE(v.is_array()) << what << ": " << v.dump();
    ASSERT_EQ(v.size(), want.size()) << what << ": " << v.dump();
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(v[i].get<double>(), want[i], 1e-5) << what << "[" << i << "]";
}

// Goes through dumped text so the reader's parsing is exercised too. A failure is recorded but not
// fatal, as gtest's ASSERT cannot be used in a function that returns a value; the caller then
// holds a null Json, on which at() throws.
Json readOk(const Json& map, TowerMapInfo* info = nullptr) {
    std::string error;
    auto tree = readTowerMap(map.dump(), "levels/test", error, info);
    EXPECT_TRUE(tree) << error;
    EXPECT_TRUE(error.empty()) << error;
    return tree ? *tree : Json();
}

TEST(TowerMapReader, PiecesLandAtTheirWorldPlacesOnTheirFloors) {
    TowerMapInfo info;
    Json tree = readOk(fixture(), &info);
    ASSERT_TRUE(tree.is_object());
    EXPECT_FLOAT_EQ(info.floorHeight, 90);
    EXPECT_EQ(info.floors, 2);
    // The top is the origin plus the map height, -10 + 200 = 190, and not a multiple of
    // floorHeight: two floors of 90 from 0 would end at 180, so the last floor takes the 10 units
    // left over.
    EXPECT_FLOAT_EQ(info.top, 190);

    EXPECT_EQ(tree.at("name"), "map");
    std::vector<std::string> names;
    for (const Json& c : tree.at("children")) names.push_back(c.at("name"));
    EXPECT_EQ(names, (std::vector<std::string>{"floor1", "floor2", "sky", "savePoints"}));
    const Json& floor1 = *child(tree, "floor1");
    const Json& floor2 = *child(tree, "floor2");

    const Json* a = child(floor1, "a");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->at("template"), "level/Platform");
    expectNear(a->at("transform").at("position"), {2, 4, 0}, "ledge position");
    expectNear(component(*a, "BoxCollider2D")->at("size"), {4, 0.8}, "ledge collider");
    const Json& art = a->at("overrides").at("art").at("components").at(0);
    expectNear(art.at("size"), {4, 0.8}, "ledge art");
    // Tiled writes alpha first, while the colour here has it last: 80 hex is 128, so 128 / 255,
    // about 0.5, follows red 1, green 0 and blue 0.
    expectNear(art.at("color"), {1, 0, 0, 128 / 255.0}, "ledge tint from #AARRGGBB");

    const Json* ground = child(floor1, "ground");
    ASSERT_TRUE(ground);
    EXPECT_EQ(ground->at("template"), "level/StartFloor");
    expectNear(ground->at("transform").at("position"), {0, -1, 0}, "ground below 0 belongs to floor 1");

    // An unnamed piece is named after its type and id.
    const Json* lift = child(floor1, "Lift11");
    ASSERT_TRUE(lift);
    expectNear(lift->at("transform").at("position"), {3, 20, 0}, "lift foot (a point)");
    // nlohmann compares numbers by value across integer and floating kinds, so a speed held as 4.0
    // still equals the int 4.
    EXPECT_EQ(lift->at("overrides").at("cabin").at("components").at(0).at("speed"), 4);

    const Json* crumbling = child(floor1, "c");
    ASSERT_TRUE(crumbling);
    EXPECT_EQ(component(*crumbling, "DestructiblePlatform")->at("delayTime"), 1.5);
    const Json& over = crumbling->at("overrides");
    expectNear(over.at("platform").at("components").at(0).at("size"), {3, 0.5}, "crumbling collider");
    // Half of the 0.5 height is 0.25, so a check centred 0.45 up lies 0.2 over the platform's
    // upper edge; the position is relative to the piece.
    expectNear(over.at("check").at("transform").at("position"), {0, 0.45, 0}, "landing check just above");

    const Json* moving = child(floor2, "m");
    ASSERT_TRUE(moving);
    const Json* mover = component(*moving, "MovablePlatform");
    EXPECT_EQ(mover->at("startDir"), 1);
    EXPECT_EQ(mover->at("speed"), 1.5);
    EXPECT_EQ(mover->at("moveMaxField"), 4);

    const Json* zone = child(floor2, "z");
    ASSERT_TRUE(zone);
    EXPECT_EQ(zone->at("template"), "level/CameraZoneLeft");
    expectNear(component(*zone, "BoxCollider2D")->at("size"), {8, 4}, "zone size");

    // The goal stands at the foot of its rectangle; its trigger covers the rectangle.
    const Json* goal = child(floor2, "goal");
    ASSERT_TRUE(goal);
    // Centre 151.5 less half the height of 3 gives 150. The collider offset of 1.5 moves the
    // trigger's centre back up to 151.5, so position and offset must change together.
    expectNear(goal->at("transform").at("position"), {0, 150, 0}, "goal foot");
    expectNear(component(*goal, "BoxCollider2D")->at("size"), {2, 3}, "goal area");
    expectNear(component(*goal, "BoxCollider2D")->at("offset"), {0, 1.5}, "goal area offset");
    EXPECT_FALSE(child(floor2, "early")) << "save points go under savePoints, not their floor";
}

TEST(TowerMapReader, FloorsAreDrawnWithTheirBackdropAndWallStones) {
    TowerMapInfo info;
    Json tree = readOk(fixture(), &info);
    struct Span {
        const char* floor;
        double low, high;
        const char* sprite;
    };
    for (Span s : {Span{"floor1", -10, 90, "tower/sky1"}, Span{"floor2", 90, 190, "tower/sky2"}}) {
        const Json& tiles = child(*child(tree, s.floor), "backdrop")->at("children");
        ASSERT_FALSE(tiles.empty()) << s.floor;
        // The height reached so far. Each tile's share must begin exactly there, so a gap, an
        // overlap of shares or tiles listed out of order fails; the check after the loop wants the
        // floor's upper edge.
        double covered = s.low;
        for (const Json& t : tiles) {
            const Json& r = t.at("components").at(0);
            EXPECT_EQ(r.at("sprite"), s.sprite);
            EXPECT_EQ(r.at("sortingOrder"), -20);
            // Each tile is drawn 0.2 taller than its share, 0.1 past either end, so neighbours
            // overlap; the extra is taken off before the shares are added up.
            const double height = r.at("size").at(1).get<double>() - 0.2;
            EXPECT_GE(r.at("size").at(0).get<double>(), W) << "a backdrop spans the map's width";
            // What the cameras are kept within is what the backdrops cover.
            const double x = t.at("transform").at("position").at(0).get<double>(), half = r.at("size").at(0).get<double>() / 2;
            EXPECT_FLOAT_EQ(info.drawnLeft, x - half);
            EXPECT_FLOAT_EQ(info.drawnRight, x + half);
            // With shares over 20 and under 60, a floor of 100 units is split into two to four
            // tiles.
            EXPECT_GT(height, 20) << s.floor;
            EXPECT_LT(height, 60) << s.floor;
            EXPECT_NEAR(t.at("transform").at("position").at(1).get<double>() - height / 2, covered, 1e-5) << s.floor;
            covered += height;
        }
        EXPECT_NEAR(covered, s.high, 1e-5) << s.floor << ": the tiles cover the floor's span, no more";
    }

    // Where floor 1's backdrop stops and floor 2's starts, floor 2's band straddles the line,
    // over both backdrops and under every piece; a floor without one just meets the one below.
    EXPECT_FALSE(child(*child(tree, "floor1"), "band"));
    const Json* band = child(*child(tree, "floor2"), "band");
    ASSERT_TRUE(band);
    const Json& art = *component(*band, "SpriteRenderer");
    EXPECT_EQ(art.at("sprite"), "tower/band2");
    EXPECT_EQ(art.at("sortingOrder"), -19);
    // Centred on y = 90, a height of 10 reaches from 85 to 95, half on either floor; a width of 48
    // goes from -24 to 24, well past the edges of the 10-unit map.
    expectNear(art.at("size"), {48, 10}, "band size");
    expectNear(band->at("transform").at("position"), {0, 90, 0}, "band centre on the seam");
    Json plain = fixture();
    plain["layers"][1]["properties"].erase(4);
    // The tree is a temporary that dies with this statement, so the pointer may only be tested for
    // null here, not kept.
    EXPECT_FALSE(child(*child(readOk(plain), "floor2"), "band"));

    // The map's sky reaches 6 units down over the last floor's top (190) and 34 up from it,
    // where the camera can look; a map without one draws nothing there.
    const Json* sky = child(tree, "sky");
    ASSERT_TRUE(sky);
    const Json& air = *component(*sky, "SpriteRenderer");
    EXPECT_EQ(air.at("sprite"), "tower/top");
    EXPECT_EQ(air.at("sortingOrder"), -19);
    expectNear(air.at("size"), {48, 40}, "sky size");
    expectNear(sky->at("transform").at("position"), {0, 204, 0}, "sky centre");
    Json skyless = fixture();
    skyless["properties"].erase(3);
    EXPECT_FALSE(child(readOk(skyless), "sky"));

    // 14 units of wall: stones of 4, 4, 4 and 2 from the bottom, mirrored on the right.
    const Json& floor1 = *child(tree, "floor1");
    for (const char* side : {"wl", "wr"}) {
        const Json& wall = *child(floor1, side);
        EXPECT_EQ(wall.at("layer"), "Wall");
        EXPECT_EQ(component(wall, "BoxCollider2D")->at("friction"), 0);
        const Json& stones = wall.at("children");
        ASSERT_EQ(stones.size(), 4u) << side;
        // Centres are relative to the wall's own: 14 units run from -7 to 7, giving stones at
        // -7..-3, -3..1, 1..5 and the short rest 5..7, whose middles are -5, -1, 3 and 6.
        const double heights[] = {4, 4, 4, 2}, centres[] = {-5, -1, 3, 6};
        for (std::size_t i = 0; i < 4; ++i) {
            const Json& r = stones[i].at("components").at(0);
            EXPECT_EQ(r.at("sprite"), "tower/wall1");
            expectNear(r.at("size"), {1, heights[i]}, side);
            expectNear(stones[i].at("transform").at("position"), {0, centres[i], 0}, side);
            // A stone without flipX counts as not mirrored. side becomes a std::string so that the
            // text is compared and not two pointers.
            EXPECT_EQ(r.value("flipX", false), std::string(side) == "wr") << side;
        }
    }
}

TEST(TowerMapReader, SavePointsOfAllFloorsAreListedByObjectId) {
    Json map = fixture();
    // A third point, added last in Tiled (highest id) but on the lowest floor and first in its list.
    auto& objects = map["layers"][0]["objects"];
    // Taken floor by floor the points would come out as newest, late, early; by id they are early
    // 5, late 9, newest 12, the exact reverse, so the two orders cannot be confused.
    objects.insert(objects.begin(), savePoint(12, "newest", -3, 40, true));
    Json tree = readOk(map);
    const Json& sp = *child(tree, "savePoints");
    std::vector<std::string> built, listed;
    for (const Json& c : sp.at("children")) built.push_back(c.at("name"));
    for (const Json& r : component(sp, "SavePointsManager")->at("savePoints")) listed.push_back(r);
    EXPECT_EQ(built, (std::vector<std::string>{"early", "late", "newest"}));
    EXPECT_EQ(listed, (std::vector<std::string>{"savePoints/early", "savePoints/late", "savePoints/newest"}));
    const Json& early = sp.at("children").at(0);
    EXPECT_EQ(early.at("template"), "level/SavePoint");
    expectNear(early.at("transform").at("position"), {-1, 100, 0}, "save point where the frog stands");
    EXPECT_EQ(component(early, "SavePoint")->at("ignoreAd"), true);
}

// Each case breaks the fixture one way; the error must name the map and the place.
TEST(TowerMapReader, BrokenMapsGiveOneLineThatSaysWhere) {
    using Edit = std::function<void(Json&)>;
    // layer and index are array positions, not ids: obj(m, 0, 1) is object 2 "a" and obj(m, 1, 2)
    // is object 7 "z". The explicit Json& return type matters, because plain deduction would
    // return a copy and the edit would be silently lost.
    auto obj = [](Json& m, int layer, int index) -> Json& { return m["layers"][layer]["objects"][index]; };
    auto props = [](Json& o) -> Json& { return o["properties"]; };
    struct Case {
        const char* label;
        Edit edit;
        std::vector<const char*> says;
    };
    // Where two objects clash, the one read later is blamed and the earlier one named: renaming
    // object 10 to "a" points back to object 2. Save points share one node, so their names clash
    // across floors too: object 5 on floor 2 is blamed and object 9 on floor 1 named, whatever
    // their ids. A rectangle centred on y = 40 lies below 90 and so belongs to floor 1; one at 195
    // is past the top of 190.
    const std::vector<Case> cases = {
        {"unknown type", [&](Json& m) { obj(m, 0, 1)["type"] = "Trampoline"; },
         {"object 2 \"a\" (Trampoline)", "unknown type \"Trampoline\""}},
        {"missing property", [&](Json& m) { props(obj(m, 1, 1)).erase(1); },
         {"object 6 \"m\" (MovingPlatform)", "property \"moveMaxField\"", "missing"}},
        {"unknown property", [&](Json& m) { obj(m, 0, 1)["properties"] = Json::array({prop("bouncy", "bool", true)}); },
         {"object 2 \"a\" (Platform)", "property \"bouncy\"", "unknown"}},
        {"mistyped property", [&](Json& m) { props(obj(m, 1, 1))[0] = prop("speed", "string", "fast"); },
         {"object 6 \"m\" (MovingPlatform)", "property \"speed\"", "float"}},
        {"value of the wrong kind", [&](Json& m) { props(obj(m, 1, 0))[0]["value"] = "yes"; },
         {"object 5 \"early\" (SavePoint)", "property \"ignoreAd\""}},
        {"value out of its range", [&](Json& m) { props(obj(m, 1, 1))[2]["value"] = 2; },
         {"object 6 \"m\"", "property \"startDir\"", "0 (right) or 1 (left)"}},
        {"negative time", [&](Json& m) { props(obj(m, 0, 5))[2]["value"] = -1; },
         {"object 10 \"c\"", "property \"respawnTime\"", "negative"}},
        {"rotated object", [&](Json& m) { obj(m, 0, 1)["rotation"] = 15; }, {"object 2 \"a\"", "rotated"}},
        {"point where a rectangle belongs", [&](Json& m) { obj(m, 0, 1)["point"] = true; },
         {"object 2 \"a\"", "rectangle"}},
        {"rectangle where a point belongs", [&](Json& m) { obj(m, 1, 0).erase("point"); },
         {"object 5 \"early\"", "point"}},
        {"ellipse", [&](Json& m) { obj(m, 0, 1)["ellipse"] = true; }, {"object 2 \"a\"", "ellipse"}},
        {"object on the next floor's layer", [&](Json& m) { obj(m, 1, 2) = rect(7, "z", "ZoneLeft", -1, 40, 8, 4); },
         {"layer \"floor2\"", "object 7 \"z\"", "floor 1", "floor 2"}},
        {"object above the map", [&](Json& m) { obj(m, 1, 2) = rect(7, "z", "ZoneLeft", -1, 195, 8, 4); },
         {"object 7 \"z\"", "outside the map"}},
        {"layer property missing", [&](Json& m) { m["layers"][1]["properties"].erase(2); },
         {"layer \"floor2\"", "property \"wall\"", "missing"}},
        {"band on the lowest floor",
         [&](Json& m) { m["layers"][0]["properties"].push_back(prop("band", "string", "tower/band1")); },
         {"layer \"floor1\"", "property \"band\"", "lowest floor"}},
        {"band of no name", [&](Json& m) { m["layers"][1]["properties"][4]["value"] = ""; },
         {"layer \"floor2\"", "property \"band\"", "expected a name"}},
        {"bad tint", [&](Json& m) { m["layers"][0]["properties"][3]["value"] = "red"; },
         {"layer \"floor1\"", "property \"ledgeTint\""}},
        {"floors out of order", [&](Json& m) { std::swap(m["layers"][0], m["layers"][1]); },
         {"layer \"floor2\"", "property \"floor\"", "in order"}},
        {"a tile layer", [&](Json& m) { m["layers"][1]["type"] = "tilelayer"; }, {"layer \"floor2\"", "tilelayer"}},
        {"duplicate name on a floor", [&](Json& m) { obj(m, 0, 5)["name"] = "a"; },
         {"object 10 \"a\"", "taken", "object 2"}},
        {"two save points of one name", [&](Json& m) { obj(m, 0, 4)["name"] = "early"; },
         {"object 5 \"early\" (SavePoint)", "object 9"}},
        {"no goal", [&](Json& m) { m["layers"][1]["objects"].erase(3); }, {"no Goal"}},
        {"two goals", [&](Json& m) { obj(m, 1, 2) = rect(7, "top", "Goal", -1, 130, 2, 3); },
         {"object 8 \"goal\" (Goal)", "second goal", "object 7"}},
        {"map property missing", [&](Json& m) { m["properties"].erase(2); }, {"map", "property \"floorHeight\""}},
        {"sky of no name", [&](Json& m) { m["properties"][3]["value"] = ""; }, {"map", "property \"sky\"", "expected a name"}},
        {"floors of no height", [&](Json& m) { m["properties"][2]["value"] = 0; }, {"property \"floorHeight\""}},
        {"other tiles", [&](Json& m) { m["tilewidth"] = 16; }, {"32 x 32"}},
        {"not a map", [&](Json& m) { m = Json::array({1, 2}); }, {"not a Tiled map"}},
        {"no layers", [&](Json& m) { m["layers"] = Json::array(); }, {"no floors"}},
        {"object without an id", [&](Json& m) { obj(m, 0, 1).erase("id"); }, {"layer \"floor1\"", "\"id\""}},
        {"huge coordinate", [&](Json& m) { obj(m, 0, 1)["x"] = 1e300; }, {"object 2 \"a\"", "\"x\"", "range"}},
        {"slash in a name", [&](Json& m) { obj(m, 0, 1)["name"] = "a/b"; }, {"object 2 \"a/b\"", "/"}},
    };
    for (const Case& c : cases) {
        Json map = fixture();
        c.edit(map);
        std::string error;
        TowerMapInfo info;
        auto tree = readTowerMap(map.dump(), "levels/test", error, &info);
        EXPECT_FALSE(tree) << c.label;
        // Must read zero even for faults that show only once the whole map has been gone through,
        // such as a missing goal.
        EXPECT_EQ(info.floors, 0) << c.label << ": nothing reported on failure";
        // rfind from position 0 can match only at the very start, so this asks for a prefix, not a
        // mere mention.
        EXPECT_EQ(error.rfind("levels/test: ", 0), 0u) << c.label << ": " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.label << ": " << error;
        for (const char* s : c.says) EXPECT_NE(error.find(s), std::string::npos) << c.label << ": " << error;
    }
}

TEST(TowerMapReader, TextThatIsNotJsonIsAnErrorWithItsPlace) {
    // Empty, cut short, never JSON, and a whole document with something after it: the last shows
    // that reading must go on to the end of the text. Each has to come back as an error, not as an
    // exception.
    for (const char* text : {"", "{\"type\": \"map\",", "not json at all", "{\"type\": \"map\"} trailing"}) {
        std::string error;
        EXPECT_FALSE(readTowerMap(text, "levels/broken", error)) << text;
        EXPECT_NE(error.find("levels/broken: "), std::string::npos) << error;
        // The words are those of nlohmann's own exception message, which goes on to give the line
        // and column.
        EXPECT_NE(error.find("parse error"), std::string::npos) << text << ": " << error;
    }
}

} // namespace
