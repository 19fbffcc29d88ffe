#pragma once

#include <string>

namespace engine {

class Engine;
class SceneObject;
class TemplateAsset;

// Builds the template's tree under `parent` (a root object when null). Nested instances are
// looked up through engine.system<AssetLoader>() (error if there is none and one is needed).
// Fields are set in the order written, references are resolved once the whole tree exists,
// and only then do awake and onEnable run, in tree order, over the active objects.
// An instance's "transform" replaces the instance root's whole transform (keys left out take
// their defaults); its "components" entries set only the fields they name.
// On failure: nothing stays in the scene, one error line, null; `error` (if given) gets the line.
SceneObject* instantiate(Engine& engine, const TemplateAsset& t, SceneObject* parent = nullptr,
                         std::string* error = nullptr);

} // namespace engine
