/*
 * Drives objects and components through the frames of a world and compares the calls they receive,
 * in order, with a written-out list. Probe appends each call to the shared g_calls, and a test
 * empties that list with take() after each stage, so an expectation covers just what happened
 * since the last one. Most stages run whole frames; where a test must look between the updates and
 * the destruction that follows, it calls update_frame() and end_frame() separately. The last tests
 * use components and queued actions that throw, and check the log as well as what kept running.
 */
#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "support/world_fixture.h"

using engine::Component;
using engine::Object;

namespace {

std::vector<std::string> g_calls;  // outlives the fixture's world, which tears down last

// Records every lifecycle call as "<name>.<call>".
class Probe : public Component {
 public:
  explicit Probe(std::string name) : name_(std::move(name)) {}
  // These stay set after a call, so a test that wants one effect has to clear the hook itself.
  std::function<void(Probe&)> on_awake, on_update;
  std::function<void(Probe&)> during_disable, during_destroy;  // each runs once

 protected:
  // The call is recorded before the hook runs, so whatever the hook sets off lands after it in the
  // list.
  void awake() override {
    rec("awake");
    if (on_awake) on_awake(*this);
  }
  void on_enable() override { rec("enable"); }
  void start() override { rec("start"); }
  void update() override {
    rec("update");
    if (on_update) on_update(*this);
  }
  void late_update() override { rec("late"); }
  void on_disable() override {
    rec("disable");
    // The member is emptied before the call, so a hook that brings on the same call again cannot
    // run twice, and the function lives in fn while it executes.
    if (auto fn = std::exchange(during_disable, nullptr)) fn(*this);
  }
  void on_destroy() override {
    rec("destroy");
    if (auto fn = std::exchange(during_destroy, nullptr)) fn(*this);
  }

 private:
  void rec(const char* what) { g_calls.push_back(name_ + "." + what); }
  std::string name_;
};

// Does nothing of its own; the lookup test compares the addresses of its instances.
class Marker : public Component {};

class LifecycleTest : public testing_support::WorldTest {
 protected:
  // The list is global, so calls from an earlier test, its world's teardown included, would
  // otherwise show up in this one.
  LifecycleTest() { g_calls.clear(); }
  // Returns the calls so far and leaves the list empty in one step.
  std::vector<std::string> take() { return std::exchange(g_calls, {}); }
  // A view for looking at the list without emptying it.
  const std::vector<std::string>& calls = g_calls;
};

using Calls = std::vector<std::string>;

TEST_F(LifecycleTest, CallsRunInOrderAcrossFrames) {
  Object& o = scene->create_object("o");
  o.add_component<Probe>("a");
  // In an active scene awake and enable run inside add_component itself; start waits for the next
  // frame.
  EXPECT_EQ(take(), (Calls{"a.awake", "a.enable"}));
  frames(1);
  EXPECT_EQ(take(), (Calls{"a.start", "a.update", "a.late"}));
  frames(1);
  EXPECT_EQ(take(), (Calls{"a.update", "a.late"}));
  o.destroy();
  EXPECT_TRUE(take().empty()) << "destruction waits for the end of the frame";
  // Ends the frame without updating, so the list holds the two teardown calls and no update.
  world.end_frame();
  EXPECT_EQ(take(), (Calls{"a.disable", "a.destroy"}));
}

TEST_F(LifecycleTest, InstantiateDefersCreationUntilTheTemplateIsBuilt) {
  Probe* probe = nullptr;
  int seen_field = 0;
  world.instantiate([&]() -> Object& {
    Object& root = scene->create_object("root");
    // The child's component is added before the root's, yet r is expected to wake first: the order
    // comes from the hierarchy, not from the order of creation.
    probe = &root.create_child("child").add_component<Probe>("c");
    // Set after add_component has returned, so it takes effect just because awake is held back.
    // Had awake run at once, seen_field would still be 0.
    probe->on_awake = [&](Probe&) { seen_field = 42; };
    root.add_component<Probe>("r");
    EXPECT_TRUE(calls.empty());
    return root;
  });
  EXPECT_EQ(seen_field, 42);
  EXPECT_EQ(take(), (Calls{"r.awake", "r.enable", "c.awake", "c.enable"}))
      << "hierarchy order: the object's own components, then its children";
}

TEST_F(LifecycleTest, ATemplateThatThrowsHoldsNothingBackAndLeavesNothingBehind) {
  EXPECT_THROW(world.instantiate([&]() -> Object& {
    scene->create_object("half").add_component<Probe>("h");
    throw std::runtime_error("broken template");
  }),
               std::runtime_error);
  // If the failed template had left creation on hold, this probe would record nothing.
  scene->create_object("next").add_component<Probe>("n");
  EXPECT_EQ(take(), (Calls{"n.awake", "n.enable"})) << "creation calls are no longer held";

  // A nested template that throws takes only its own objects with it.
  world.instantiate([&]() -> Object& {
    Object& root = scene->create_object("outer");
    root.add_component<Probe>("o");
    try {
      world.instantiate([&]() -> Object& {
        root.create_child("inner").add_component<Probe>("i");
        // The object "next" stands outside both templates. The failed inner one must take back the
        // component it put there but leave the object.
        scene->find("next")->add_component<Probe>("x");
        throw std::runtime_error("broken part");
      });
    } catch (const std::runtime_error&) {
    }
    // The inner exception was caught above, so the outer template completes and keeps its root.
    return root;
  });
  EXPECT_EQ(take(), (Calls{"o.awake", "o.enable"}));
  frames(1);
  EXPECT_EQ(scene->find("half"), nullptr);
  EXPECT_EQ(scene->find("outer/inner"), nullptr);
  // The one component left is n; x went with the failed inner template.
  EXPECT_EQ(scene->find("next")->components().size(), 1u);
  // Names are told apart by their first letter: a call from h, i or x would mean that a discarded
  // probe had come to life.
  for (const std::string& call : take()) EXPECT_TRUE(call[0] == 'n' || call[0] == 'o') << call;
}

TEST_F(LifecycleTest, InactiveObjectsWaitForActivationAndStopUpdating) {
  Object& o = scene->create_object("o");
  // Switched off before the probe is added, so the probe has not been awake when set_active(true)
  // comes.
  o.set_active(false);
  o.add_component<Probe>("a");
  frames(2);
  EXPECT_TRUE(take().empty());
  o.set_active(true);
  EXPECT_EQ(take(), (Calls{"a.awake", "a.enable"}));
  frames(1);
  EXPECT_EQ(take(), (Calls{"a.start", "a.update", "a.late"}));
  o.set_active(false);
  EXPECT_EQ(take(), (Calls{"a.disable"}));
  frames(1);
  EXPECT_TRUE(take().empty());
  o.set_active(true);
  EXPECT_EQ(take(), (Calls{"a.enable"})) << "awake and start run once only";
}

TEST_F(LifecycleTest, DeactivatingAParentDisablesTheWholeSubtree) {
  Object& parent = scene->create_object("p");
  Object& child = parent.create_child("c");
  child.add_component<Probe>("c");
  take();
  parent.set_active(false);
  EXPECT_FALSE(child.active_in_hierarchy());
  // The child's own flag is untouched; it is off because of its parent.
  EXPECT_TRUE(child.active_self());
  EXPECT_EQ(take(), (Calls{"c.disable"}));
}

TEST_F(LifecycleTest, ObjectsCreatedDuringUpdateStartNextFrame) {
  Object& o = scene->create_object("o");
  auto& a = o.add_component<Probe>("a");
  frames(1);
  take();
  a.on_update = [&](Probe& self) {
    self.on_update = nullptr;
    scene->create_object("late").add_component<Probe>("b");
  };
  frames(1);
  // b wakes in the middle of a's update, hence its place before a.late. It gets no update or late
  // call in this frame because it has not started.
  EXPECT_EQ(take(), (Calls{"a.update", "b.awake", "b.enable", "a.late"}));
  frames(1);
  EXPECT_EQ(take(), (Calls{"b.start", "a.update", "b.update", "a.late", "b.late"}));
}

TEST_F(LifecycleTest, DestroyingAParentDuringUpdateTakesChildrenAtFrameEnd) {
  Object& parent = scene->create_object("p");
  parent.add_component<Probe>("p");
  Object& child = parent.create_child("c");
  child.add_component<Probe>("c");
  // Created after p, so p and c have had their update by the time k destroys them. What they miss
  // is the late update.
  auto& killer = scene->create_object("k").add_component<Probe>("k");
  frames(1);
  take();
  killer.on_update = [&](Probe& self) {
    self.on_update = nullptr;
    parent.destroy();
  };
  world.update_frame();
  EXPECT_EQ(take(), (Calls{"p.update", "c.update", "k.update", "k.late"}))
      << "destroyed objects get no further calls in the frame";
  world.end_frame();
  EXPECT_EQ(take(), (Calls{"p.disable", "p.destroy", "c.disable", "c.destroy"}));
  EXPECT_EQ(scene->root_count(), 1u);
}

// A disable or destroy call that changes the hierarchy while its parent goes off or away.
TEST_F(LifecycleTest, HierarchyChangesDuringDisableAndDestroyCalls) {
  // Each trigger is combined with each hook and each change, less the pair skipped below: 3 x 2 x
  // 3 = 18, minus 3, leaves 15 cases.
  enum class Trigger { Deactivate, Destroy, RemoveScene };
  enum class Hook { Disable, Destroy };
  enum class Change { CreateSibling, MoveSibling, CreateRoot };
  const char* trigger_names[] = {"deactivate", "destroy", "remove scene"};
  const char* change_names[] = {"create sibling", "move sibling", "create root"};
  for (Trigger trigger : {Trigger::Deactivate, Trigger::Destroy, Trigger::RemoveScene}) {
    for (Hook hook : {Hook::Disable, Hook::Destroy}) {
      // Deactivating destroys nothing, so a hook in on_destroy would not run.
      if (trigger == Trigger::Deactivate && hook == Hook::Destroy) continue;
      for (Change change : {Change::CreateSibling, Change::MoveSibling, Change::CreateRoot}) {
        SCOPED_TRACE(std::string(trigger_names[int(trigger)]) + ", in on_" +
                     (hook == Hook::Disable ? "disable" : "destroy") + ", " +
                     change_names[int(change)]);
        engine::Scene& home = world.add_scene("Home");
        engine::Scene& away = world.add_scene("Away");
        world.activate_scene(home);
        world.activate_scene(away);
        // Lives in the other scene, so it survives whatever happens to p and can take in the moved
        // child.
        Object& outside = away.create_object("outside");
        Object& parent = home.create_object("p");
        parent.add_component<Probe>("p");
        // Four children fill the list's capacity: one more moves the list in memory.
        std::vector<Object*> kids;
        for (const char* name : {"a", "b", "c", "d"}) {
          kids.push_back(&parent.create_child(name));
          kids.back()->add_component<Probe>(name);
        }
        // The second child changes the hierarchy around it.
        Probe& actor = *kids[1]->get_component<Probe>();
        auto act = [&, change](Probe& self) {
          // The actor is b and the moved child is a, the one before it. If a left the list at
          // once, c would slide into b's place and a walk by index would pass over it.
          if (change == Change::CreateSibling)
            parent.create_child("n").add_component<Probe>("n");
          else if (change == Change::MoveSibling)
            kids[0]->set_parent(&outside);
          else
            self.object().scene().create_object("r").add_component<Probe>("r");
        };
        (hook == Hook::Disable ? actor.during_disable : actor.during_destroy) = act;
        // Drops the awake and enable calls of the setup.
        take();

        if (trigger == Trigger::Deactivate)
          parent.set_active(false);
        else if (trigger == Trigger::Destroy)
          parent.destroy();
        else
          world.remove_scene(home);
        world.end_frame();
        const Calls got = take();
        auto count = [&](const std::string& call) {
          return std::count(got.begin(), got.end(), call);
        };

        const int destroys = trigger == Trigger::Deactivate ? 0 : 1;
        for (const char* name : {"p", "a", "b", "c", "d"}) {
          // Exactly one: zero would mean the walk skipped a child, two that it visited one again.
          EXPECT_EQ(count(std::string(name) + ".disable"), 1) << name;
          EXPECT_EQ(count(std::string(name) + ".destroy"), destroys) << name;
        }
        EXPECT_EQ(count("n.awake"), 0) << "a child made under a parent going off stays asleep";
        if (change == Change::MoveSibling) {
          // Moved once the walk is over: into the light, or still doomed.
          EXPECT_EQ(count("a.enable"), trigger == Trigger::Deactivate ? 1 : 0);
          // After a deactivation a lives on as the one child of outside. With the other two
          // triggers it is destroyed with p, so outside ends up empty.
          EXPECT_EQ(outside.child_count(), trigger == Trigger::Deactivate ? 1u : 0u);
        }
        if (change == Change::CreateRoot) {
          // The new root wakes even when its scene is on the way out, and is then destroyed once
          // with that scene.
          EXPECT_EQ(count("r.awake"), 1);
          EXPECT_EQ(count("r.destroy"), trigger == Trigger::RemoveScene ? 1 : 0)
              << "a root made in a scene being removed goes with it";
        }
        // Home is already gone in the remove-scene cases, so each scene is looked up by name
        // before it is removed.
        for (const char* name : {"Home", "Away"})
          if (engine::Scene* s = world.find_scene(name)) world.remove_scene(*s);
        world.end_frame();
        // Clears the teardown calls, which would otherwise count in the next case.
        take();
      }
    }
  }
}

TEST_F(LifecycleTest, FindsComponentsInHierarchyOrder) {
  Object& root = scene->create_object("root");
  Marker& m0 = root.add_component<Marker>();
  Object& a = root.create_child("a");
  Marker& m1 = a.create_child("a1").add_component<Marker>();
  Object& b = root.create_child("b");
  Marker& m2 = b.add_component<Marker>();
  Marker& m3 = b.add_component<Marker>();
  // Puts m1, on a's child, out of reach of searches that skip inactive objects.
  a.set_active(false);

  EXPECT_EQ(root.get_components_in_children<Marker>(), (std::vector<Marker*>{&m0, &m2, &m3}));
  EXPECT_EQ(root.get_components_in_children<Marker>(true),
            (std::vector<Marker*>{&m0, &m1, &m2, &m3}));
  // With two markers on one object, the first one added is returned.
  EXPECT_EQ(b.get_component<Marker>(), &m2);
  EXPECT_EQ(a.get_component_in_children<Marker>(), nullptr);
  EXPECT_EQ(a.get_component_in_children<Marker>(true), &m1);
  // A path goes through inactive objects too. It starts below the object searched, while a scene's
  // path starts with the root's name.
  EXPECT_EQ(root.find("a/a1"), &m1.object());
  EXPECT_EQ(scene->find("root/b"), &b);
  EXPECT_EQ(root.find("a/missing"), nullptr);
}

TEST_F(LifecycleTest, ReparentingKeepsOrderAndRefusesCycles) {
  Object& a = scene->create_object("a");
  Object& b = scene->create_object("b");
  Object& c = a.create_child("c");
  // Index 0 puts b ahead of c, which was there first.
  b.set_parent(&a, 0);
  EXPECT_EQ(&a.child(0), &b);
  EXPECT_EQ(&a.child(1), &c);
  engine::log::Capture capture;
  // b is now a child of a, so this would close a loop. The call logs an error and a stays a root.
  a.set_parent(&b);
  EXPECT_TRUE(capture.contains_error("below itself"));
  EXPECT_EQ(a.parent(), nullptr);
  c.set_sibling_index(0);
  EXPECT_EQ(c.sibling_index(), 0);
}

TEST_F(LifecycleTest, RemovingAComponentAtFrameEnd) {
  Object& o = scene->create_object("o");
  auto& p = o.add_component<Probe>("a");
  frames(1);
  take();
  p.destroy();
  EXPECT_EQ(o.get_component<Probe>(), nullptr) << "a destroyed component is no longer found";
  world.tick();
  // No update or late call appears: the component is cut off as soon as destroy() is called,
  // though its teardown waits for the end of the frame.
  EXPECT_EQ(take(), (Calls{"a.disable", "a.destroy"}));
  EXPECT_TRUE(o.components().empty());
}

TEST_F(LifecycleTest, SceneNotYetActivatedKeepsObjectsAsleep) {
  engine::Scene& later = world.add_scene("Later");
  later.create_object("o").add_component<Probe>("a");
  frames(1);
  EXPECT_TRUE(take().empty());
  world.activate_scene(later);
  // Activating the scene wakes its objects at once, without waiting for a frame.
  EXPECT_EQ(take(), (Calls{"a.awake", "a.enable"}));
}

// A component whose own code throws is switched off with an error line naming its type, its
// object and the step; the frame and the other components go on.
class Thrower : public Component {
 public:
  // The step must match one of the names passed to Throw exactly; with another name nothing
  // throws.
  explicit Thrower(std::string step) : step_(std::move(step)) {}
  int updates = 0;

 protected:
  void awake() override { Throw("awake"); }
  void on_enable() override { Throw("on_enable"); }
  void start() override { Throw("start"); }
  void update() override {
    // Counted before the throw, so an update that throws still counts as one.
    ++updates;
    Throw("update");
  }
  void late_update() override { Throw("late_update"); }

 private:
  void Throw(const char* step) {
    // The text ends up in the log line: for "start" it reads "broken start".
    if (step_ == step) throw std::runtime_error("broken " + step_);
  }
  std::string step_;
};

TEST_F(LifecycleTest, AComponentThatThrowsIsSwitchedOffAndTheFrameGoesOn) {
  for (const char* step : {"awake", "on_enable", "start", "update", "late_update"}) {
    SCOPED_TRACE(step);
    engine::log::Capture capture;
    Object& o = scene->create_object(std::string("o_") + step);
    auto& thrower = o.add_component<Thrower>(step);
    o.add_component<Probe>("next");
    // Three frames, so a component that was not switched off would throw again and add a second
    // error line.
    frames(3);
    EXPECT_TRUE(capture.contains_error("Thrower on 'o_" + std::string(step) + "' threw in " + step +
                                       " (broken " + step + "); it is switched off."));
    EXPECT_EQ(capture.errors().size(), 1u) << "once";
    EXPECT_FALSE(thrower.enabled());
    // One when update or late_update throws, since the first update has run by then; a component
    // that fails earlier need not reach an update.
    EXPECT_LE(thrower.updates, 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "next.update"), 3)
        << "the object's other component goes on";
    o.destroy();
    world.end_frame();
    // Empties the list so that the count of three starts afresh for the next step.
    take();
  }
}

TEST_F(LifecycleTest, AMainThreadActionThatThrowsLeavesTheOthersToRun) {
  engine::log::Capture capture;
  std::vector<int> ran;
  world.main_queue().post([&] { ran.push_back(1); });
  // Queued between two others, so the test shows that the action before it and the one after it
  // both run.
  world.main_queue().post([] { throw std::runtime_error("a notice for a screen that broke"); });
  world.main_queue().post([&] { ran.push_back(3); });
  frames(1);
  EXPECT_EQ(ran, (std::vector<int>{1, 3}));
  EXPECT_TRUE(
      capture.contains_error("A main-thread action threw: a notice for a screen that broke"));
}

}  // namespace
