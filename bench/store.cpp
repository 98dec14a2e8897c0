// Preferences store: the cost of one frame's commit. A frame that saves progress writes the 21
// integer keys of the progress record, which commit as one transaction (WAL, synchronous=NORMAL:
// the journal is written, not synced; checkpoints run on the store's own thread). Runs in the
// system's temporary folder unless TINTWISE_BENCH_DIR names another (to measure a real disk rather
// than a tmpfs).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/world.h"
#include "engine/io/prefs_store.h"

namespace fs = std::filesystem;

namespace {

fs::path bench_folder() {
  const char* dir = std::getenv("TINTWISE_BENCH_DIR");
  fs::path base = dir && *dir ? fs::path(dir) : fs::temp_directory_path();
  fs::path folder = base / ("tintwise-bench-store-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

const std::vector<std::string>& keys() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (int i = 0; i < 21; ++i) out.push_back("Key" + std::to_string(i));
    return out;
  }();
  return names;
}

// One frame: 21 writes, then the end-of-frame commit (the World's EndOfFrame hook).
void BM_FrameOf21IntegerWrites(benchmark::State& state) {
  fs::path folder = bench_folder();
  {
    engine::World world(std::make_unique<engine::FixedStepClock>(1.0 / 60));
    engine::PrefsStore store(folder / "prefs.sqlite");
    store.attach(world);
    long long value = 0;
    for (auto _ : state) {
      ++value;
      for (const std::string& key : keys()) store.set_int(key, value);
      world.tick();
    }
    if (store.has_pending()) state.SkipWithError("a commit failed");
  }
  fs::remove_all(folder);
}
BENCHMARK(BM_FrameOf21IntegerWrites)->Unit(benchmark::kMicrosecond);

// Opening a store of a player's size (60 keys) as a start does, on the main thread: the look at
// the files before SQLite opens them, the checks of the file and its mark, and the read.
void BM_OpenAStoreOf60Keys(benchmark::State& state) {
  fs::path folder = bench_folder();
  {
    engine::PrefsStore store(folder / "prefs.sqlite");
    for (int i = 0; i < 60; ++i) store.set_int("Key" + std::to_string(i), i);
  }
  for (auto _ : state) {
    engine::PrefsStore store(folder / "prefs.sqlite");
    if (store.get_int("Key59") != 59) state.SkipWithError("the store lost a key");
  }
  fs::remove_all(folder);
}
BENCHMARK(BM_OpenAStoreOf60Keys)->Unit(benchmark::kMicrosecond);

// The commit alone, the writes excluded from the timing.
void BM_CommitOf21IntegerWrites(benchmark::State& state) {
  fs::path folder = bench_folder();
  {
    engine::PrefsStore store(folder / "prefs.sqlite");
    long long value = 0;
    for (auto _ : state) {
      state.PauseTiming();
      ++value;
      for (const std::string& key : keys()) store.set_int(key, value);
      state.ResumeTiming();
      if (!store.commit()) state.SkipWithError("commit failed");
    }
  }
  fs::remove_all(folder);
}
BENCHMARK(BM_CommitOf21IntegerWrites)->Unit(benchmark::kMicrosecond);

// The longest time a frame's end-of-frame commit holds the main thread, over a long run of
// frames that each save the progress record: the hitch a player would see. Frames are 2 ms
// apart (untimed), as the store's background work has between real frames; the journal is
// folded into the file several times over the run. Reported as counters in microseconds: the
// longest commit, the 99th percentile and the mean.
void BM_LongestCommitStall(benchmark::State& state) {
  fs::path folder = bench_folder();
  {
    engine::World world(std::make_unique<engine::FixedStepClock>(1.0 / 60));
    engine::PrefsStore store(folder / "prefs.sqlite");
    store.attach(world);
    std::vector<double> stalls;
    long long value = 0;
    for (auto _ : state) {
      ++value;
      for (const std::string& key : keys()) store.set_int(key, value);
      auto begin = std::chrono::steady_clock::now();
      world.tick();
      std::chrono::duration<double> stall = std::chrono::steady_clock::now() - begin;
      state.SetIterationTime(stall.count());
      stalls.push_back(stall.count() * 1e6);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (store.has_pending()) state.SkipWithError("a commit failed");
    std::sort(stalls.begin(), stalls.end());
    double sum = 0;
    for (double s : stalls) sum += s;
    state.counters["max_us"] = stalls.back();
    state.counters["p99_us"] = stalls[stalls.size() * 99 / 100];
    state.counters["mean_us"] = sum / double(stalls.size());
  }
  fs::remove_all(folder);
}
BENCHMARK(BM_LongestCommitStall)->Iterations(3000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A frame with no writes: what the end-of-frame hook costs when nothing changed.
void BM_FrameWithNoWrites(benchmark::State& state) {
  fs::path folder = bench_folder();
  {
    engine::World world(std::make_unique<engine::FixedStepClock>(1.0 / 60));
    engine::PrefsStore store(folder / "prefs.sqlite");
    store.attach(world);
    for (auto _ : state) world.tick();
  }
  fs::remove_all(folder);
}
BENCHMARK(BM_FrameWithNoWrites);

}  // namespace
