// Feeds arbitrary bytes to the template parser and, when they parse, to the instantiator,
// with the template tests' component that exposes every kind of field. Any crash, leak or UB
// is a bug: bad templates must end in an error line.
#include "platform/assets/TemplateAsset.h"
#include "platform/assets/TemplateInstantiator.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "support/FieldProbe.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::Log::setConsole(false);
    std::string error;
    auto t = engine::TemplateAsset::parse("fuzz.json", std::string_view(reinterpret_cast<const char*>(data), size),
                                          error);
    if (!t) return 0;
    support::FieldProbe::journal.clear();
    engine::Engine engine;
    engine.registry().add<support::FieldProbe>("Probe");
    engine::instantiate(engine, *t, nullptr, &error);
    engine.runFrame(1.0f / 60);
    return 0;
}
