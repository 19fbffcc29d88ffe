#pragma once
// A component with a field of every kind a template can set, whose hooks note in a shared
// journal what the fields held at that moment (touching what the references point at, so a
// dangling one shows under the sanitizers). The template tests check what instantiation did
// with it; the template fuzz target instantiates it from any bytes that parse.
#include "platform/core/Engine.h"

#include <string>
#include <vector>

namespace support {

class FieldProbe : public engine::Component {
public:
    enum class Side { Left, Right, Up };

    bool b = false;
    int i = 0;
    float f = 0;
    double d = 0;
    std::string s;
    engine::Vec2 v2;
    engine::Vec3 v3;
    engine::Color c;
    std::vector<float> floats;
    std::vector<std::string> strings;
    std::vector<engine::Vec2> points;
    std::vector<engine::Vec3> points3;
    engine::Ref<engine::SceneObject> obj;
    engine::Ref<FieldProbe> peer;
    std::vector<engine::Ref<engine::SceneObject>> objs;
    Side side = Side::Left;

    static inline std::vector<std::string> journal;

    static void describe(engine::Fields<FieldProbe>& f) {
        f("b", &FieldProbe::b)("i", &FieldProbe::i)("f", &FieldProbe::f)("d", &FieldProbe::d)("s", &FieldProbe::s);
        f("v2", &FieldProbe::v2)("v3", &FieldProbe::v3)("c", &FieldProbe::c)("floats", &FieldProbe::floats);
        f("strings", &FieldProbe::strings)("points", &FieldProbe::points)("points3", &FieldProbe::points3);
        f("obj", &FieldProbe::obj)("peer", &FieldProbe::peer)("objs", &FieldProbe::objs)("side", &FieldProbe::side);
        // A second name for i, so the order fields are set in shows.
        f("alsoI", &FieldProbe::i);
    }
    void awake() override {
        journal.push_back("awake " + object().name + " i=" + std::to_string(i) +
                          " obj=" + (obj ? obj->name : "-") + " peer=" + (peer ? peer->object().name : "-"));
    }
    void onEnable() override { journal.push_back("enable " + object().name); }
    void onDestroy() override { journal.push_back("destroy " + object().name); }
};

} // namespace support
