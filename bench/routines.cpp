// Frame overhead of the routine scheduler: many routines that each wait one frame.
#include <benchmark/benchmark.h>

#include "engine/core/world.h"

namespace {

// Starts many endless routines on one component, then times world ticks alone, as the setup stays
// outside the measured loop.
class Host : public engine::Component {};

// Has no exit, so the load doesn't shrink as ticks go by.
engine::Routine EveryFrame() {
  for (;;) co_await engine::next_frame();
}

// Items are ticks times routines: 100 iterations with an argument of 10000 count as 1,000,000.
void BM_RoutinesWaitingOneFrame(benchmark::State& state) {
  engine::World world(std::make_unique<engine::FixedStepClock>(1.0 / 60));
  engine::Scene& scene = world.add_scene("Bench", true);
  world.activate_scene(scene);
  Host& host = scene.create_object("host").add_component<Host>();
  for (int i = 0; i < state.range(0); ++i) host.start_routine(EveryFrame());
  for (auto _ : state) world.tick();
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["routines"] = double(world.routines().running());
}
BENCHMARK(BM_RoutinesWaitingOneFrame)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
