/*
 * Builds the toast and the lives counter as small object trees and sets their motion as animator
 * clips. Both builders work in the same order: create and place a holder, add its parts, describe
 * the clips, then add the driving component and give it pointers to those parts. The clips find
 * what they move by child name, so "Message", "Heart" and "Count" must be spelled alike in both
 * places. AddLivesCounter calls AddToast for the message of a gain, so the two share one timing.
 */
#include "game/scenes/FeedbackKit.h"

#include "engine/core/world.h"
#include "engine/fx/animator.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "game/scenes/SceneKit.h"
#include "game/widgets/LivesCounter.h"
#include "game/widgets/Toast.h"

namespace Tintwise::Scenes {
namespace {

using engine::fx::Clip;
using engine::fx::Ease;
using engine::fx::Property;

constexpr float kToastSeconds = 1.9f;  // in, a moment to read, out

// White here means that red, green and blue all reach 200: {255, 255, 255} gets the shadow, while
// {232, 58, 102} returns early because of its green and blue.
void ShadowIfWhite(engine::ui::Text& text) {
  if (text.color.r < 200 || text.color.g < 200 || text.color.b < 200) return;
  auto& shadow = text.object().add_component<engine::ui::DropShadow>();
  shadow.offset = {0, 4};
  shadow.color = {40, 40, 110, 190};
}

}  // namespace

Toast& AddToast(engine::Object& parent, std::string name, engine::Vec2 anchor,
                engine::Vec2 position, engine::Vec2 box, int size, engine::Rgba color) {
  engine::Object& holder = parent.create_child(std::move(name));
  Place(holder, anchor, position, box);
  auto& label = AddLabel(holder, "Message", "", size, {0.5f, 0.5f}, {0, 0}, box, color);
  ShadowIfWhite(label);
  // Starts off, the same value the Hidden clip holds, so the empty label does not show before a
  // toast is played.
  label.object().set_active(false);

  auto& animator = holder.add_component<engine::fx::Animator>();
  Clip hidden;
  hidden.track(Property::Active, "Message").key(0, {0});
  animator.add_state("Hidden", hidden);
  Clip show;
  // The step ease suits an active flag, which has no values between on and off.
  show.track(Property::Active, "Message").key(0, {1}).key(kToastSeconds, {0}, Ease::Step);
  show.track(Property::Scale, "Message")
      .key(0, {0.6f, 0.6f})
      .key(0.25f, {1, 1}, Ease::OutBack)
      .key(kToastSeconds, {1.08f, 1.08f});
  // Opaque from 0.15 to 1.4 seconds (1.9 - 0.5), then fading out. These keys stay in order only
  // while kToastSeconds is above 0.65.
  show.track(Property::Alpha, "Message")
      .key(0, {0})
      .key(0.15f, {1})
      .key(kToastSeconds - 0.5f, {1})
      .key(kToastSeconds, {0});
  show.next_state = "Hidden";
  animator.add_state("Show", show);

  auto& toast = holder.add_component<Toast>();
  toast.label = &label;
  toast.animator = &animator;
  return toast;
}

LivesCounter& AddLivesCounter(engine::Object& parent, engine::Vec2 anchor, engine::Vec2 position,
                              bool gainAbove, engine::Rgba ink) {
  engine::World& world = parent.world();
  engine::Object& holder = parent.create_child("Lives");
  Place(holder, anchor, position, {280, 120});
  auto& heart =
      AddImage(holder, "Heart", UiSprite(world, "icons/heart"), {0, 0.5f}, {0, 0}, {110, 110});
  heart.raycast_target = false;
  // The pulse must grow from the heart's middle, so the pivot leaves the left edge. The x of 55,
  // half of 110, then keeps the heart where it was.
  heart.object().get_component<engine::ui::RectTransform>()->pivot = {0.5f, 0.5f};
  heart.object().get_component<engine::ui::RectTransform>()->set_anchored_position({55, 0});
  auto& count = AddLabel(holder, "Count", "", 72, {0, 0.5f}, {130, 0}, {150, 110}, ink);
  count.alignment = engine::ui::Alignment::MiddleLeft;
  ShadowIfWhite(count);

  auto& animator = holder.add_component<engine::fx::Animator>();
  Clip idle;
  idle.track(Property::Scale, "Heart").key(0, {1, 1});
  animator.add_state("Idle", idle);
  Clip gain;
  gain.track(Property::Scale, "Heart")
      .key(0, {1, 1})
      .key(0.18f, {1.5f, 1.5f}, Ease::OutBack)
      .key(0.5f, {1, 1}, Ease::InOutQuad);
  gain.track(Property::Scale, "Count").key(0, {1, 1}).key(0.18f, {1.3f, 1.3f}).key(0.5f, {1, 1});
  gain.next_state = "Idle";
  animator.add_state("Gain", gain);

  auto& counter = holder.add_component<LivesCounter>();
  counter.countText = &count;
  counter.animator = &animator;
  // The 110-unit offset less the toast's height of 90 leaves a gap of 20 on either side. A
  // negative y goes up.
  counter.gainedToast = &AddToast(holder, "Gained", {0.5f, gainAbove ? 0.0f : 1.0f},
                                  {0, gainAbove ? -110.0f : 110.0f}, {420, 90}, 54);
  return counter;
}

}  // namespace Tintwise::Scenes
