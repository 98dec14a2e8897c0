#include <string>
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
  std::function<void(Probe&)> on_awake, on_update;

 protected:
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
  void on_disable() override { rec("disable"); }
  void on_destroy() override { rec("destroy"); }

 private:
  void rec(const char* what) { g_calls.push_back(name_ + "." + what); }
  std::string name_;
};

class Marker : public Component {};

class LifecycleTest : public testing_support::WorldTest {
 protected:
  LifecycleTest() { g_calls.clear(); }
  std::vector<std::string> take() { return std::exchange(g_calls, {}); }
  const std::vector<std::string>& calls = g_calls;
};

using Calls = std::vector<std::string>;

TEST_F(LifecycleTest, CallsRunInOrderAcrossFrames) {
  Object& o = scene->create_object("o");
  o.add_component<Probe>("a");
  EXPECT_EQ(take(), (Calls{"a.awake", "a.enable"}));
  frames(1);
  EXPECT_EQ(take(), (Calls{"a.start", "a.update", "a.late"}));
  frames(1);
  EXPECT_EQ(take(), (Calls{"a.update", "a.late"}));
  o.destroy();
  EXPECT_TRUE(take().empty()) << "destruction waits for the end of the frame";
  world.end_frame();
  EXPECT_EQ(take(), (Calls{"a.disable", "a.destroy"}));
}

TEST_F(LifecycleTest, InstantiateDefersCreationUntilTheTemplateIsBuilt) {
  Probe* probe = nullptr;
  int seen_field = 0;
  world.instantiate([&]() -> Object& {
    Object& root = scene->create_object("root");
    probe = &root.create_child("child").add_component<Probe>("c");
    probe->on_awake = [&](Probe&) { seen_field = 42; };
    root.add_component<Probe>("r");
    EXPECT_TRUE(calls.empty());
    return root;
  });
  EXPECT_EQ(seen_field, 42);
  EXPECT_EQ(take(), (Calls{"r.awake", "r.enable", "c.awake", "c.enable"}))
      << "hierarchy order: the object's own components, then its children";
}

TEST_F(LifecycleTest, InactiveObjectsWaitForActivationAndStopUpdating) {
  Object& o = scene->create_object("o");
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
  EXPECT_EQ(take(), (Calls{"a.update", "b.awake", "b.enable", "a.late"}));
  frames(1);
  EXPECT_EQ(take(), (Calls{"b.start", "a.update", "b.update", "a.late", "b.late"}));
}

TEST_F(LifecycleTest, DestroyingAParentDuringUpdateTakesChildrenAtFrameEnd) {
  Object& parent = scene->create_object("p");
  parent.add_component<Probe>("p");
  Object& child = parent.create_child("c");
  child.add_component<Probe>("c");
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

TEST_F(LifecycleTest, FindsComponentsInHierarchyOrder) {
  Object& root = scene->create_object("root");
  Marker& m0 = root.add_component<Marker>();
  Object& a = root.create_child("a");
  Marker& m1 = a.create_child("a1").add_component<Marker>();
  Object& b = root.create_child("b");
  Marker& m2 = b.add_component<Marker>();
  Marker& m3 = b.add_component<Marker>();
  a.set_active(false);

  EXPECT_EQ(root.get_components_in_children<Marker>(), (std::vector<Marker*>{&m0, &m2, &m3}));
  EXPECT_EQ(root.get_components_in_children<Marker>(true),
            (std::vector<Marker*>{&m0, &m1, &m2, &m3}));
  EXPECT_EQ(b.get_component<Marker>(), &m2);
  EXPECT_EQ(a.get_component_in_children<Marker>(), nullptr);
  EXPECT_EQ(a.get_component_in_children<Marker>(true), &m1);
  EXPECT_EQ(root.find("a/a1"), &m1.object());
  EXPECT_EQ(scene->find("root/b"), &b);
  EXPECT_EQ(root.find("a/missing"), nullptr);
}

TEST_F(LifecycleTest, ReparentingKeepsOrderAndRefusesCycles) {
  Object& a = scene->create_object("a");
  Object& b = scene->create_object("b");
  Object& c = a.create_child("c");
  b.set_parent(&a, 0);
  EXPECT_EQ(&a.child(0), &b);
  EXPECT_EQ(&a.child(1), &c);
  engine::log::Capture capture;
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
  EXPECT_EQ(take(), (Calls{"a.disable", "a.destroy"}));
  EXPECT_TRUE(o.components().empty());
}

TEST_F(LifecycleTest, SceneNotYetActivatedKeepsObjectsAsleep) {
  engine::Scene& later = world.add_scene("Later");
  later.create_object("o").add_component<Probe>("a");
  frames(1);
  EXPECT_TRUE(take().empty());
  world.activate_scene(later);
  EXPECT_EQ(take(), (Calls{"a.awake", "a.enable"}));
}

}  // namespace
