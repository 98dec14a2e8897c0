// Service notices reach game code on the main thread in the next frame, never after their
// connection or their owner is gone (also when that races a raise), and in lockstep with the
// fixed-step clock when a ServiceDispatcher raises them.
#include "engine/services/service_signal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/services/ad_dispatcher.h"
#include "support/frame_wait.h"
#include "support/world_fixture.h"

namespace {

using engine::services::main_thread_callback;
using engine::services::ServiceConnection;
using engine::services::ServiceSignal;

// A game component that listens: everything it hears, and whether all of it came on the main
// thread.
struct Listener : engine::Component {
  std::vector<std::string> heard;
  bool allOnMain = true;
  void Hear(const std::string& text) {
    heard.push_back(text);
    allOnMain = allOnMain && engine::on_main_thread();
  }
};

class ServiceSignalTest : public testing_support::WorldTest {
 protected:
  Listener& listener(const char* name = "Listener") {
    return scene->create_object(name).add_component<Listener>();
  }
  // Raises on a thread of its own, as a provider does, and returns once the raise is over.
  void raise_elsewhere(const std::string& text) {
    std::thread provider([&] {
      std::string copy = text;  // gone before the handler runs
      signal.raise(copy);
    });
    provider.join();
  }

  ServiceSignal<const std::string&> signal;
};

TEST_F(ServiceSignalTest, ARaiseElsewhereRunsTheHandlerOnTheMainThreadInTheNextFrame) {
  Listener& byMethod = listener("ByMethod");
  Listener& byLambda = listener("ByLambda");
  std::vector<std::string> unowned;
  ServiceConnection a = signal.subscribe(byMethod, &Listener::Hear);
  ServiceConnection b = signal.subscribe(byLambda, [&](const std::string& t) { byLambda.Hear(t); });
  ServiceConnection c =
      signal.subscribe(world, [&](const std::string& t) { unowned.push_back(t); });
  raise_elsewhere("hello");
  EXPECT_TRUE(byMethod.heard.empty()) << "nothing runs on the provider's thread";
  frames(1);
  for (Listener* l : {&byMethod, &byLambda}) {
    EXPECT_EQ(l->heard, std::vector<std::string>{"hello"});
    EXPECT_TRUE(l->allOnMain);
  }
  EXPECT_EQ(unowned, std::vector<std::string>{"hello"});
  raise_elsewhere("again");
  frames(3);
  EXPECT_EQ(byMethod.heard, (std::vector<std::string>{"hello", "again"})) << "once per raise";
}

TEST_F(ServiceSignalTest, NothingReachesAListenerThatWentBeforeTheDelivery) {
  struct Case {
    const char* what;
    void (*leave)(ServiceConnection& connection, Listener& owner);
  };
  const Case cases[] = {
      {"disconnected", [](ServiceConnection& c, Listener&) { c.disconnect(); }},
      {"connection dropped", [](ServiceConnection& c, Listener&) { c = ServiceConnection(); }},
      {"owner destroyed", [](ServiceConnection&, Listener& owner) { owner.object().destroy(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Listener& leaving = listener("Leaving");  // may be freed: the counts live here
    Listener& staying = listener("Staying");
    int heardLeaving = 0, heardStaying = 0;
    ServiceConnection gone = signal.subscribe(leaving, [&](const std::string&) { ++heardLeaving; });
    ServiceConnection kept = signal.subscribe(staying, [&](const std::string&) { ++heardStaying; });
    raise_elsewhere("late");  // raised: the delivery waits in the main-thread queue
    c.leave(gone, leaving);
    frames(2);
    EXPECT_EQ(heardStaying, 1);
    EXPECT_EQ(heardLeaving, 0);
  }
  EXPECT_EQ(signal.size(), 0u) << "each connection took its entry off the signal as it went";
}

TEST_F(ServiceSignalTest, ARemovalThatRacesARaiseStillStopsTheCall) {
  // A provider-side handler ahead of the subscriber holds the raise until the main thread has
  // disconnected: the raise took its snapshot while the subscriber was still there.
  std::mutex mutex;
  std::condition_variable changed;
  bool raising = false, disconnected = false;
  uint64_t gate = signal.add([&](const std::string&) {
    std::unique_lock lock(mutex);
    raising = true;
    changed.notify_all();
    changed.wait(lock, [&] { return disconnected; });
  });
  Listener& leaving = listener();
  ServiceConnection connection = signal.subscribe(leaving, &Listener::Hear);
  std::thread provider([&] { signal.raise("racing"); });
  {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return raising; });
  }
  connection.disconnect();
  {
    std::lock_guard lock(mutex);
    disconnected = true;
  }
  changed.notify_all();
  provider.join();
  frames(2);
  EXPECT_TRUE(leaving.heard.empty());
  signal.remove(gate);

  // And under load: raises keep coming while subscriptions come and go; every call belongs to
  // the subscription live at that moment.
  int live = 0, calls = 0, stale = 0;
  std::atomic<bool> stop{false};
  std::thread busy([&] {
    while (!stop) {
      signal.raise("load");
      std::this_thread::yield();
    }
  });
  for (int generation = 1; generation <= 50; ++generation) {
    live = generation;
    const int before = calls;
    ServiceConnection c = signal.subscribe(leaving, [&, generation](const std::string&) {
      ++calls;
      if (generation != live) ++stale;
    });
    ASSERT_TRUE(testing_support::tick_until(world, [&] { return calls > before; }));
    c.disconnect();
    live = 0;
    frames(1);
  }
  stop = true;
  busy.join();
  frames(2);
  EXPECT_EQ(stale, 0);
}

TEST_F(ServiceSignalTest, ADispatcherRaiseLandsInTheFrameItsTimeComes) {
  engine::services::ServiceDispatcher dispatcher(world, "test");
  ASSERT_TRUE(dispatcher.lockstep());
  Listener& l = listener();
  std::vector<double> heardAt;
  ServiceConnection c = signal.subscribe(
      l, [&](const std::string&) { heardAt.push_back(world.time().unscaled_time()); });
  size_t raises = 0;
  for (double due : {0.26, 0.51}) {  // between two frames, so the frame is unambiguous
    const double from = world.time().unscaled_time();
    dispatcher.at(due, [&] { signal.raise("due"); });
    frames(int(due * 60) + 2);
    ASSERT_EQ(heardAt.size(), ++raises);
    // The first frame whose clock reaches the due time, on every run.
    EXPECT_GE(heardAt.back() - from, due);
    EXPECT_LT(heardAt.back() - from, due + testing_support::kStep);
  }
}

// A one-shot answer (a sign-in result, the end of a check) takes the same road. What an asker
// hears is kept outside it, since a destroyed one is freed.
struct Asker : engine::Component {
  std::vector<int>* answers = nullptr;
  bool* onMain = nullptr;
  void Answer(int value) {
    answers->push_back(value);
    *onMain = engine::on_main_thread();
  }
};

TEST_F(ServiceSignalTest, OneShotAnswersComeOnTheMainThreadToALivingOwnerOnly) {
  std::vector<int> staying, leaving;
  bool stayingOnMain = false, leavingOnMain = false;
  Asker& a = scene->create_object("Staying").add_component<Asker>();
  Asker& b = scene->create_object("Leaving").add_component<Asker>();
  a.answers = &staying, a.onMain = &stayingOnMain;
  b.answers = &leaving, b.onMain = &leavingOnMain;
  std::function<void(int)> answerStaying = main_thread_callback(a, &Asker::Answer);
  std::function<void(int)> answerLeaving = main_thread_callback(b, &Asker::Answer);
  std::thread provider([&] {
    answerStaying(7);
    answerLeaving(8);
  });
  provider.join();
  EXPECT_TRUE(staying.empty());
  b.object().destroy();
  frames(2);
  EXPECT_EQ(staying, std::vector<int>{7});
  EXPECT_TRUE(stayingOnMain);
  EXPECT_TRUE(leaving.empty());
}

}  // namespace
