// Feeds arbitrary bytes to the template parser and, when they parse, to the instantiator,
// with a component that exposes every kind of field. Any crash, leak or UB is a bug: bad
// templates must end in an error line.
#include "platform/assets/TemplateAsset.h"
#include "platform/assets/TemplateInstantiator.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

enum class Mode { A, B };

struct Everything : engine::Component {
    bool b = false;
    int i = 0;
    float f = 0;
    double d = 0;
    std::string s;
    engine::Vec2 v2;
    engine::Vec3 v3;
    engine::Color c;
    std::vector<float> fl;
    std::vector<std::string> sl;
    std::vector<engine::Vec2> v2l;
    std::vector<engine::Vec3> v3l;
    engine::Ref<engine::SceneObject> obj;
    engine::Ref<Everything> peer;
    std::vector<engine::Ref<engine::SceneObject>> objs;
    Mode mode = Mode::A;
    static void describe(engine::Fields<Everything>& f) {
        f("b", &Everything::b)("i", &Everything::i)("f", &Everything::f)("d", &Everything::d);
        f("s", &Everything::s)("v2", &Everything::v2)("v3", &Everything::v3)("c", &Everything::c);
        f("fl", &Everything::fl)("sl", &Everything::sl)("v2l", &Everything::v2l)("v3l", &Everything::v3l);
        f("obj", &Everything::obj)("peer", &Everything::peer)("objs", &Everything::objs)("mode", &Everything::mode);
    }
    // Touches what it was given, so a dangling reference shows under the sanitizers.
    void awake() override {
        if (obj) s += obj->name;
        if (peer) i += peer->i;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::Log::setConsole(false);
    std::string error;
    auto t = engine::TemplateAsset::parse("fuzz.json", std::string_view(reinterpret_cast<const char*>(data), size),
                                          error);
    if (!t) return 0;
    engine::Engine engine;
    engine.registry().add<Everything>("Everything");
    engine::instantiate(engine, *t, nullptr, &error);
    engine.runFrame(1.0f / 60);
    return 0;
}
