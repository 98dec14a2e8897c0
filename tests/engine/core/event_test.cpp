#include "engine/core/event.h"

#include <string>
#include <vector>

#include "support/world_fixture.h"

namespace {

struct Listener {
  std::vector<int>* seen;
  int id;
  void on(int v) { seen->push_back(id * 100 + v); }
};

class ComponentListener : public engine::Component {
 public:
  std::vector<int>* seen = nullptr;
  void on(int v) { seen->push_back(v); }
};

TEST(Event, AddAndRemoveByMemberAndToken) {
  engine::Event<int> ev;
  std::vector<int> seen;
  Listener a{&seen, 1}, b{&seen, 2};
  ev.add(&a, &Listener::on);
  auto token = ev.add([&](int v) { seen.push_back(-v); });
  ev.add(&b, &Listener::on);
  ev.raise(5);
  EXPECT_EQ(seen, (std::vector<int>{105, -5, 205}));

  seen.clear();
  EXPECT_TRUE(ev.remove(&a, &Listener::on));
  EXPECT_TRUE(ev.remove(token));
  EXPECT_FALSE(ev.remove(&a, &Listener::on)) << "removing what is not there does nothing";
  EXPECT_FALSE(ev.remove(token));
  ev.raise(7);
  EXPECT_EQ(seen, (std::vector<int>{207}));
}

TEST(Event, RemoveTakesTheMostRecentDuplicate) {
  engine::Event<int> ev;
  std::vector<int> seen;
  Listener a{&seen, 1};
  ev.add(&a, &Listener::on);
  ev.add(&a, &Listener::on);
  ev.remove(&a, &Listener::on);
  ev.raise(1);
  EXPECT_EQ(seen, (std::vector<int>{101}));
}

TEST(Event, ChangesDuringARaise) {
  // Three listeners a, b, c; `a` changes the list while it runs.
  auto run = [](auto change) {
    engine::Event<> ev;
    std::vector<std::string> calls;
    engine::Event<>::Token tb = 0, ta = 0;
    ta = ev.add([&] {
      calls.push_back("a");
      change(ev, ta, tb, calls);
    });
    tb = ev.add([&] { calls.push_back("b"); });
    ev.add([&] { calls.push_back("c"); });
    ev.raise();
    std::vector<std::string> first = calls;
    calls.clear();
    ev.raise();
    return std::make_pair(first, calls);
  };
  using V = std::vector<std::string>;
  auto removes_itself = run([](engine::Event<>& ev, auto ta, auto, V&) { ev.remove(ta); });
  EXPECT_EQ(removes_itself.first, (V{"a", "b", "c"}));
  EXPECT_EQ(removes_itself.second, (V{"b", "c"}));

  auto removes_next = run([](engine::Event<>& ev, auto, auto tb, V&) { ev.remove(tb); });
  EXPECT_EQ(removes_next.first, (V{"a", "c"})) << "a listener removed before its turn is skipped";
  EXPECT_EQ(removes_next.second, (V{"a", "c"}));

  bool added = false;
  auto adds = run([&](engine::Event<>& ev, auto, auto, V& calls) {
    if (!added) ev.add([&calls] { calls.push_back("d"); });
    added = true;
  });
  EXPECT_EQ(adds.first, (V{"a", "b", "c"}))
      << "a listener added meanwhile waits for the next raise";
  EXPECT_EQ(adds.second, (V{"a", "b", "c", "d"}));
}

class EventWorldTest : public testing_support::WorldTest {};

TEST_F(EventWorldTest, ListenerDestroyedDuringTheRaiseIsSkipped) {
  engine::Event<int> ev;
  std::vector<int> seen;
  auto& victim = scene->create_object("victim").add_component<ComponentListener>();
  victim.seen = &seen;
  auto killer = ev.add([&](int) { victim.object().destroy(); });
  ev.add(&victim, &ComponentListener::on);
  ev.raise(3);
  EXPECT_TRUE(seen.empty());
  ev.remove(killer);
  world.tick();  // memory goes now; the stale listener must stay harmless
  ev.raise(4);
  EXPECT_TRUE(seen.empty());
}

TEST(Event, ReentrantRaise) {
  engine::Event<int> ev;
  std::vector<int> seen;
  ev.add([&](int v) {
    seen.push_back(v);
    if (v > 0) ev.raise(v - 1);
  });
  ev.raise(2);
  EXPECT_EQ(seen, (std::vector<int>{2, 1, 0}));
}

}  // namespace
