#include <string>
#include <vector>

#include "engine/scene/scene_manager.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "game/frame/CameraFade.h"
#include "game/frame/ScenesTransitionsManager.h"
#include "game/frame/ShortTween.h"
#include "support/world_fixture.h"

using namespace Tintwise::Utils;

namespace {

class TweenFadeTest : public testing_support::WorldTest {
 protected:
  TweenFadeTest() : scenes(world) {
    // get_component gives a pointer; `[0]` dereferences it and the leading `&` takes the address
    // again, so `manager` is that same pointer.
    manager = &world
                   .instantiate([&]() -> engine::Object& {
                     engine::Object& root = scene->create_object("Managers");
                     root.add_component<ScenesTransitionsManager>();
                     return root;
                   })
                   .get_component<ScenesTransitionsManager>()[0];
    manager->Init();
    host = &scene->create_object("host").add_component<Host>();
  }
  // The hook is static and outlives the test, while a handler set in a test may capture its locals
  // by reference. An empty handler replaces it before another test can call it.
  ~TweenFadeTest() override {
    ShortTween::OnTweenFinished = [] {};
  }

  class Host : public engine::Component {};
  engine::Rgba FaderColor() {
    return CameraFade::Instance()->overlayCanvas->get_component<engine::ui::Image>()->color;
  }
  bool FaderOn() { return CameraFade::Instance()->overlayCanvas->enabled(); }

  engine::SceneManager scenes;
  ScenesTransitionsManager* manager = nullptr;
  Host* host = nullptr;
};

TEST_F(TweenFadeTest, TweenHandsOutStartIntermediateAndExactEnd) {
  std::vector<float> values;
  std::vector<std::string> order;
  ShortTween::OnTweenFinished = [&] { order.push_back("finished"); };
  auto h = host->start_routine(ShortTween::Play(0.3, [&](float v) {
    values.push_back(v);
    if (v >= 1) order.push_back("end");
  }));
  EXPECT_EQ(values, (std::vector<float>{0.0f})) << "the first value comes in the starting frame";
  // 0.3 s is 18 frames, so 30 leave room for the tween to end.
  frames(30);
  ASSERT_TRUE(h.done());
  EXPECT_EQ(values.back(), 1.0f);
  EXPECT_EQ(std::count(values.begin(), values.end(), 1.0f), 1);
  EXPECT_GT(values.size(), 10u);
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
  // The hook fires before the final value is handed out, so code run at `v >= 1` can count on
  // OnTweenFinished having been called.
  EXPECT_EQ(order, (std::vector<std::string>{"finished", "end"}));
}

// Whatever the clock reads when a tween starts, only its last call carries the end value: an
// action taken at "v >= 1" runs once.
TEST_F(TweenFadeTest, OnlyTheLastValueIsTheEnd) {
  // Each round starts 26 frames after the one before, at another clock reading, so the elapsed
  // time is rounded differently. A rounding that reached 1 a frame early would give two end values
  // and fail the count.
  for (int offset = 0; offset < 60; ++offset) {
    SCOPED_TRACE(offset);
    std::vector<float> values;
    auto h = host->start_routine(ShortTween::Play(0.3, [&](float v) { values.push_back(v); }));
    frames(25);
    ASSERT_TRUE(h.done());
    EXPECT_EQ(std::count_if(values.begin(), values.end(), [](float v) { return v >= 1; }), 1);
    EXPECT_EQ(values.back(), 1.0f);
    frames(1);  // the next tween starts one frame later on the clock
  }
}

TEST_F(TweenFadeTest, ZeroTweenEndsAtOnceAndPausedTimeHoldsATween) {
  std::vector<float> values;
  // With no duration the start value 2 is skipped and only the end value 5 is handed out.
  host->start_routine(ShortTween::Play(0, 2, 5, [&](float v) { values.push_back(v); }));
  EXPECT_EQ(values, (std::vector<float>{5.0f}));

  values.clear();
  world.time().set_time_scale(0);
  auto h = host->start_routine(ShortTween::Play(0.3, [&](float v) { values.push_back(v); }));
  frames(60);
  EXPECT_FALSE(h.done());
  for (float v : values) EXPECT_EQ(v, 0.0f);
}

TEST_F(TweenFadeTest, BlackAtOnceThenFadeOutInRealTime) {
  CameraFade::Instance()->StartFade(Color::Black(), 0);
  EXPECT_EQ(FaderColor(), (engine::Rgba{0, 0, 0, 255})) << "black in the same frame";
  EXPECT_TRUE(FaderOn());
  EXPECT_EQ(CameraFade::Instance()->overlayCanvas->sorting_order, 99);

  world.time().set_time_scale(0);  // real time drives fades
  bool done = false;
  CameraFade::Instance()->StartFade(Color::Clear(), 0.4f, 99, [&] { done = true; });
  frames(12);
  EXPECT_GT(FaderColor().a, 0);
  EXPECT_LT(FaderColor().a, 255);
  frames(14);
  EXPECT_EQ(FaderColor().a, 0);
  EXPECT_FALSE(FaderOn()) << "a fade to transparent switches the fader off";
  EXPECT_FALSE(done) << "the callback comes one frame after the blend";
  frames(1);
  EXPECT_TRUE(done);
}

TEST_F(TweenFadeTest, SequenceRunsStepsWaitsAndActions) {
  std::vector<std::pair<std::string, uint64_t>> log;
  FadeData data{{Color::Black(), Color{1, 0, 0, 1}, Color::Clear()}, {0.2f, 0, 0.5f}, {0.1f, 0, 0}};
  EXPECT_FLOAT_EQ(data.Duration(), 0.8f);
  auto at = [&](const char* what) {
    return [&, what] { log.push_back({what, world.time().frame_count()}); };
  };
  const uint64_t start = world.time().frame_count();
  CameraFade::Instance()->StartFade(data.colors, data.durations, data.waits, 99,
                                    {at("a"), at("b"), at("c")});
  frames(80);
  ASSERT_EQ(log.size(), 3u);
  // A 0.2 s blend (12 frames) and a 0.1 s wait (6) before the first action, plus a frame for
  // each hand-over between the routines; the second step is immediate.
  EXPECT_NEAR(double(log[0].second - start), 20, 2);
  EXPECT_NEAR(double(log[1].second - log[0].second), 1, 1);
  EXPECT_NEAR(double(log[2].second - log[1].second), 32, 2);
  EXPECT_FALSE(FaderOn());
}

// A fade started while another runs waits its turn: the first reaches its own color and runs
// its action, then the second blends from there. Neither retargets the other.
TEST_F(TweenFadeTest, OverlappingFadesRunOneAfterTheOther) {
  CameraFade* fade = CameraFade::Instance();
  ASSERT_NE(fade, nullptr);
  std::vector<std::string> log;
  fade->StartFade(Color::Black(), 0.4f, 99,
                  [&] { log.push_back("black, alpha " + std::to_string(FaderColor().a)); });
  frames(6);
  fade->StartFade(Color{1, 0, 0, 1}, 0.2f, 99, [&] { log.push_back("red"); });
  uint8_t alpha = FaderColor().a;
  for (int i = 0; i < 30 && log.empty(); ++i) {  // 0.3 s of the black to go, and hand-overs
    frames(1);
    if (!log.empty()) break;  // the black is complete: the red starts in the same frame
    ASSERT_EQ(FaderColor().r, 0) << "no red before the black is complete, frame " << i;
    EXPECT_GE(FaderColor().a, alpha) << "the first fade goes on toward black";
    alpha = FaderColor().a;
  }
  EXPECT_EQ(log, (std::vector<std::string>{"black, alpha 255"}));
  frames(16);
  EXPECT_EQ(FaderColor(), (engine::Rgba{255, 0, 0, 255}));
  EXPECT_EQ(log, (std::vector<std::string>{"black, alpha 255", "red"}));
  EXPECT_FALSE(fade->Fading());
  EXPECT_EQ(CameraFade::Instance(), fade) << "one fade for the world, on the start-up object";
  EXPECT_EQ(fade->object().get_component<ScenesTransitionsManager>(), manager);
}

}  // namespace
