#pragma once
#include "platform/core/Ref.h"

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <string>
#include <vector>

namespace hopspire {

class BaseData;
class BaseUnit;

// The pool of units spawned at run time. Every unit ever created stays in the pool; an
// inactive one is issued again before a new one is made. Nothing is destroyed here.
class UnitMgr {
public:
    void init();
    // The first inactive unit of that tag in creation order, else a new one built from the
    // preloaded template at the top level; then its onCreate(data). Null (with an error
    // line) when the tag's template is not cached or has no BaseUnit at its root.
    BaseUnit* getUnit(const std::string& unitTag, BaseData* data = nullptr);
    // Back to the pool (onRemove); a unit the pool does not know is left alone.
    void removeUnit(BaseUnit* unit);

    // {tag: {total, active}}
    nlohmann::json snapshot() const;

    // Weak: a unit destroyed by other code reads null and is never issued again.
    std::map<std::string, std::vector<engine::Ref<BaseUnit>>> unitPool;
};

} // namespace hopspire
