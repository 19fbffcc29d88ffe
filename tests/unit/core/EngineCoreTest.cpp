/*
 * Creates one object in a fresh engine and checks that it is active in the hierarchy.
 */
#include "platform/core/Engine.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(EngineCore, Smoke) {
    Engine e;
    auto& o = e.createObject("a");
    EXPECT_TRUE(o.activeInHierarchy());
}
