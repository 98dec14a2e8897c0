/*
 * Checks events and the connections that tie listeners to them: who is called, in what order, and
 * when a listener stops being called. Handlers write to a vector or a counter, which the test
 * compares after each raise. The harder cases change things in the middle of a raise: a handler
 * disconnects, adds a listener, raises again, or destroys a listener or the event itself. The
 * component tests need a world, since a destroyed component stays in memory until the frame ends.
 */
#include "engine/core/event.h"

#include <string>
#include <vector>

#include "support/world_fixture.h"

namespace {

// Only the owner may raise; the tests play the owner.
struct Owner {
  engine::Event<Owner, int> changed;
  engine::Event<Owner> ping;
  // Test bodies and handlers raise through these two methods, since raising is open only to the
  // type named first in the event's template arguments.
  void raise(int v) { changed.raise(v); }
  void raise_ping() { ping.raise(); }
};

struct Listener {
  std::vector<int>* seen;
  int id;
  // The id goes into the hundreds so that one vector shows who heard what: id 2 with value 5
  // records 205.
  void on(int v) { seen->push_back(id * 100 + v); }
};

class ComponentListener : public engine::Component {
 public:
  std::vector<int>* seen = nullptr;
  // Held by the component, so the listener is disconnected at the latest when the component's
  // memory is freed.
  engine::Connection connection;
  void on(int v) { seen->push_back(v); }
};

TEST(Event, ConnectionsDisconnectWhenTheyGo) {
  Owner owner;
  std::vector<int> seen;
  Listener a{&seen, 1}, b{&seen, 2};
  engine::Connection ca = owner.changed.connect(&a, &Listener::on);
  std::vector<engine::Connection> many;
  {
    engine::Connection scoped = owner.changed.connect([&](int v) { seen.push_back(-v); });
    // Moved into a vector that outlives the block, so b stays connected when the scoped listener
    // goes.
    many.push_back(owner.changed.connect(&b, &Listener::on));
    owner.raise(5);
    EXPECT_EQ(seen, (std::vector<int>{105, -5, 205}));
  }
  seen.clear();
  owner.raise(6);
  EXPECT_EQ(seen, (std::vector<int>{106, 206})) << "the scoped connection went with its scope";

  seen.clear();
  engine::Connection moved = std::move(ca);
  EXPECT_FALSE(ca.connected());
  EXPECT_TRUE(moved.connected()) << "moving keeps the listener connected";
  moved.disconnect();
  moved.disconnect();  // twice does nothing
  ca.disconnect();     // an empty connection does nothing
  owner.raise(7);
  EXPECT_EQ(seen, (std::vector<int>{207}));

  many.clear();
  EXPECT_TRUE(owner.changed.empty());
}

TEST(Event, ReassigningAConnectionDropsTheOldListener) {
  Owner owner;
  std::vector<int> seen;
  engine::Connection c = owner.changed.connect([&](int v) { seen.push_back(v); });
  // The right side runs first, so both listeners are connected for a moment; the assignment then
  // drops the old one, and the raise records 10 rather than 1 and 10.
  c = owner.changed.connect([&](int v) { seen.push_back(10 * v); });
  owner.raise(1);
  EXPECT_EQ(seen, (std::vector<int>{10}));
  EXPECT_EQ(owner.changed.size(), 1u);
}

TEST(Event, AConnectionMayOutliveItsEvent) {
  engine::Connection c;
  {
    Owner owner;
    c = owner.changed.connect([](int) {});
    EXPECT_TRUE(c.connected());
  }
  // The connection has to notice by itself that the event has gone, as nobody disconnected it.
  EXPECT_FALSE(c.connected());
  c.disconnect();  // must not touch the freed event
}

TEST(Event, ChangesDuringARaise) {
  // Three listeners a, b, c; `a` changes the list while it runs.
  using V = std::vector<std::string>;
  struct Run {
    Owner owner;
    V calls;
    engine::Connection ca, cb, cc, cd;
  };
  // Raises twice and returns the calls of each raise apart, so a change can be judged both in the
  // raise it happens in and in the next one.
  auto run = [](auto change) {
    auto r = std::make_unique<Run>();
    r->ca = r->owner.ping.connect([&r = *r, change] {
      r.calls.push_back("a");
      change(r);
    });
    r->cb = r->owner.ping.connect([&r = *r] { r.calls.push_back("b"); });
    r->cc = r->owner.ping.connect([&r = *r] { r.calls.push_back("c"); });
    r->owner.raise_ping();
    V first = r->calls;
    r->calls.clear();
    r->owner.raise_ping();
    return std::make_pair(first, r->calls);
  };
  auto removes_itself = run([](Run& r) { r.ca.disconnect(); });
  EXPECT_EQ(removes_itself.first, (V{"a", "b", "c"}));
  EXPECT_EQ(removes_itself.second, (V{"b", "c"}));

  auto removes_next = run([](Run& r) { r.cb.disconnect(); });
  EXPECT_EQ(removes_next.first, (V{"a", "c"})) << "a listener removed before its turn is skipped";
  EXPECT_EQ(removes_next.second, (V{"a", "c"}));

  auto adds = run([](Run& r) {
    // Without this check the second raise would replace d's connection before d's turn, and d
    // would be missing from the second list.
    if (!r.cd.connected()) r.cd = r.owner.ping.connect([&r] { r.calls.push_back("d"); });
  });
  EXPECT_EQ(adds.first, (V{"a", "b", "c"}))
      << "a listener added meanwhile waits for the next raise";
  EXPECT_EQ(adds.second, (V{"a", "b", "c", "d"}));
}

class EventWorldTest : public testing_support::WorldTest {};

TEST_F(EventWorldTest, ListenerDestroyedDuringTheRaiseIsSkipped) {
  Owner owner;
  std::vector<int> seen;
  auto& victim = scene->create_object("victim").add_component<ComponentListener>();
  victim.seen = &seen;
  // Connected before the victim, so the object is already marked destroyed when the victim's turn
  // comes.
  auto killer = owner.changed.connect([&](int) { victim.object().destroy(); });
  victim.connection = owner.changed.connect(&victim, &ComponentListener::on);
  owner.raise(3);
  EXPECT_TRUE(seen.empty());
  // This handler refers to the victim, whose memory goes in the tick, so it must be disconnected
  // before the next raise.
  killer.disconnect();
  world.tick();  // the component's memory goes now, and its connection with it
  owner.raise(4);
  EXPECT_TRUE(seen.empty());
  EXPECT_TRUE(owner.changed.empty());
}

TEST_F(EventWorldTest, ListenersOfDestroyedComponentsDoNotPileUp) {
  // A connection kept elsewhere than in the component: the event drops it once the owner is gone.
  Owner owner;
  std::vector<int> seen;
  std::vector<engine::Connection> kept;
  for (int i = 0; i < 50; ++i) {
    auto& c = scene->create_object("screen").add_component<ComponentListener>();
    c.seen = &seen;
    kept.push_back(owner.changed.connect(&c, &ComponentListener::on));
    c.object().destroy();
    world.tick();
  }
  // The bound leaves room for one dead entry, the last one connected, but not for a list that
  // grows with all 50.
  EXPECT_LE(owner.changed.size(), 1u);
  owner.raise(1);
  EXPECT_TRUE(seen.empty());
  kept.clear();  // disconnecting what the event already dropped does nothing
}

TEST(Event, ReentrantRaise) {
  Owner owner;
  std::vector<int> seen;
  auto c = owner.changed.connect([&](int v) {
    seen.push_back(v);
    // Each raise runs inside the one before it, and the value is recorded before going deeper, so
    // 2 gives 2, 1, 0; reaching 0 ends the recursion.
    if (v > 0) owner.raise(v - 1);
  });
  owner.raise(2);
  EXPECT_EQ(seen, (std::vector<int>{2, 1, 0}));
}

TEST(Event, AHandlerMayDestroyTheEventItRuns) {
  auto owner = std::make_unique<Owner>();
  int calls = 0;
  auto first = owner->ping.connect([&] {
    ++calls;
    // Frees the event while its raise is still running, with the second listener yet to be called.
    owner.reset();
  });
  auto second = owner->ping.connect([&] { ++calls; });
  owner->raise_ping();
  EXPECT_EQ(calls, 2) << "the raise finishes over its snapshot";
  EXPECT_FALSE(first.connected());
}

}  // namespace
