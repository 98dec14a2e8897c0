// Analytics on the main thread: what one event costs when it is recorded (its line in the log,
// its row in the outbox, both appended to files), and what a start costs when a phone comes back
// with a full outbox (5000 rows read back and written again). The insert address refuses at once
// (nothing listens on its port), so no post is measured: posts run on the web worker. Runs in the
// system's temporary folder unless TINTWISE_BENCH_DIR names another.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/io/worker.h"
#include "engine/services/local_analytics.h"

namespace fs = std::filesystem;
using engine::services::EventParameter;

namespace {

fs::path bench_folder() {
  const char* dir = std::getenv("TINTWISE_BENCH_DIR");
  fs::path base = dir && *dir ? fs::path(dir) : fs::temp_directory_path();
  fs::path folder = base / ("tintwise-bench-analytics-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

engine::services::LocalAnalyticsOptions options(const fs::path& folder) {
  engine::services::LocalAnalyticsOptions o;
  o.file = folder / "analytics.jsonl";
  o.collector = "http://127.0.0.1:1/?query=INSERT";
  o.outbox = folder / "analytics_outbox.jsonl";
  o.user_id = "41a62d25e9c7914cdd2e28f8";
  o.version = "1.0.0";
  o.platform = "linux";
  return o;
}

// A levelEnd as the game sends it: the nine common parameters.
const std::vector<EventParameter>& level_end() {
  static const std::vector<EventParameter> params = {
      EventParameter::text("userID", "41a62d25e9c7914cdd2e28f8"),
      EventParameter::text("sessionID", std::string(48, 'a')),
      EventParameter::integer("missionLevel", 13),
      EventParameter::text("missionType", "STORY"),
      EventParameter::integer("resourceBalanceLives", 4),
      EventParameter::integer("resourceBalanceHammer", 1),
      EventParameter::integer("resourceBalanceBrush", 1),
      EventParameter::text("lastLoginTime", "12/31/2026 21:15:36"),
      EventParameter::text("customCurrentScreen", "storyGame")};
  return params;
}

void BM_RecordAnEvent(benchmark::State& state) {
  fs::path folder = bench_folder();
  {
    engine::World world(std::make_unique<engine::FixedStepClock>(1.0 / 60));
    engine::Worker worker(world);
    engine::services::LocalAnalytics analytics(world, options(folder), &worker);
    for (auto _ : state) analytics.log_event("levelEnd", level_end());
    state.counters["unsent"] = double(analytics.unsent());
  }
  fs::remove_all(folder);
}
BENCHMARK(BM_RecordAnEvent)->Unit(benchmark::kMicrosecond)->Iterations(4000);

void BM_StartWithAFullOutbox(benchmark::State& state) {
  fs::path folder = bench_folder();
  {
    engine::World world(std::make_unique<engine::FixedStepClock>(1.0 / 60));
    engine::Worker worker(world);
    {
      engine::services::LocalAnalytics first(world, options(folder), &worker);
      for (size_t i = 0; i < engine::services::LocalAnalytics::kOutboxMaxRows; ++i)
        first.log_event("levelEnd", level_end());
    }
    engine::log::Capture quiet;  // each start says how many records wait
    for (auto _ : state) {
      engine::services::LocalAnalytics again(world, options(folder), &worker);
      benchmark::DoNotOptimize(again.unsent());
    }
  }
  fs::remove_all(folder);
}
BENCHMARK(BM_StartWithAFullOutbox)->Unit(benchmark::kMillisecond);

}  // namespace
