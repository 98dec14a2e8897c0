// A world on the fixed-step clock (1/60 s) with a scene ready to hold objects.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/world.h"

namespace testing_support {

constexpr double kStep = 1.0 / 60.0;

class WorldTest : public ::testing::Test {
 protected:
  WorldTest() : world(std::make_unique<engine::FixedStepClock>(kStep)) {
    scene = &world.add_scene("Test", /*persistent=*/true);
    world.activate_scene(*scene);
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) world.tick();
  }

  engine::World world;
  engine::Scene* scene = nullptr;
};

}  // namespace testing_support
