#pragma once
#include "boot/GameEngine.h"
#include "platform/assets/AssetCatalog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

// The game's headless engine reading the catalog at `root`; a catalog that does not load fails
// the test, and the engine is built without a loader.
inline hopspire::GameEngineOptions optionsWithCatalog(const std::filesystem::path& root) {
    hopspire::GameEngineOptions setup;
    std::string error;
    auto catalog = engine::AssetCatalog::load(root, error);
    if (!catalog) ADD_FAILURE() << error;
    else setup.catalog = std::move(*catalog);
    return setup;
}
