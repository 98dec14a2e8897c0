/*
 * Draws and runs the house video as a tree of UI objects. open() makes the root object, hands the
 * overlay its video and length, and then builds the backdrop, the animated panel with its bar, the
 * texts and the buttons. From then on update() adds up the elapsed time each frame, and that one
 * number drives the bar, the color, the countdown and the single end report. Closing reports first
 * and then destroys the whole tree.
 */
#include "engine/services/house_video_overlay.h"

#include <cmath>
#include <string>

#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/window_fill.h"

namespace engine::services {
namespace {

ui::RectTransform& place(Object& o, Vec2 anchor, Vec2 size, Vec2 position) {
  auto& rt = o.add_component<ui::RectTransform>();
  rt.set_anchor(anchor);
  rt.set_size(size);
  rt.set_anchored_position(position);
  return rt;
}

ui::Text& label(Object& o, const std::filesystem::path& font, int size, std::string text) {
  auto& t = o.add_component<ui::Text>();
  t.font_path = font;
  t.font_size = size;
  t.alignment = ui::Alignment::MiddleCenter;
  t.set_text(std::move(text));
  return t;
}

// The caption is a child named "Label", and build() looks it up by that name to replace the text
// of "LearnMore".
ui::Button& button(Object& parent, const char* name, Vec2 anchor, Vec2 size, Vec2 position,
                   const std::filesystem::path& font, const char* text) {
  Object& o = parent.create_child(name);
  place(o, anchor, size, position);
  o.add_component<ui::Image>().color = {255, 255, 255, 230};
  Object& caption = o.create_child("Label");
  auto& rt = caption.add_component<ui::RectTransform>();
  // Anchors at both corners with a zero size delta stretch the caption over the whole button,
  // whatever its size.
  rt.set_anchors({0, 0}, {1, 1});
  rt.set_size_delta({0, 0});
  label(caption, font, 44, text).color = {30, 30, 40, 255};
  return o.add_component<ui::Button>();
}

// The phrase `key` when the game's texts have it (in the player's language), else `english`.
void say(ui::Text& t, const char* key, const std::string& english,
         std::vector<text::Phrase::Arg> args = {}) {
  const auto* strings = t.object().world().service<text::Strings>();
  text::Phrase phrase(key, std::move(args));
  // An empty source means the texts lack this key, and the English wording is used instead.
  if (strings && !strings->source_of(phrase).empty()) {
    // The countdown comes through here every frame, so a phrase equal to the one already shown is
    // not set again.
    if (!t.phrase() || !(*t.phrase() == phrase)) t.set_phrase(std::move(phrase));
    return;
  }
  if (t.text() != english) t.set_text(english);
}

}  // namespace

HouseVideoOverlay& HouseVideoOverlay::open(World& world, std::weak_ptr<RewardedVideo> video,
                                           double seconds, const std::filesystem::path& font) {
  Object& root = world.create_object("HouseVideo");
  world.keep_alive(root);
  root.add_component<ui::Canvas>().sorting_order = kSortingOrder;
  root.add_component<ui::RectTransform>();
  // The component exists before its fields are filled in, so build() has to come last: it draws
  // the first countdown from seconds_, which would still be 0.
  auto& overlay = root.add_component<HouseVideoOverlay>();
  overlay.video_ = std::move(video);
  overlay.seconds_ = seconds;
  overlay.build(font);
  return overlay;
}

void HouseVideoOverlay::build(const std::filesystem::path& font) {
  Object& root = object();
  Object& backdrop = root.create_child("Backdrop");
  auto& rt = backdrop.add_component<ui::RectTransform>();
  rt.set_anchors({0, 0}, {1, 1});
  rt.set_size_delta({0, 0});
  backdrop.add_component<ui::Image>().color = {12, 14, 24, 245};  // also blocks the pointer
  backdrop.add_component<ui::WindowFill>();                       // the whole window, bars too

  Object& screen = root.create_child("Screen");
  place(screen, {0.5f, 0.5f}, {900, 600}, {0, -80});
  screen_ = &screen.add_component<ui::Image>();
  Object& bar = screen.create_child("Progress");
  place(bar, {0.5f, 1}, {900, 24}, {0, 12});
  progress_ = &bar.add_component<ui::Image>();
  progress_->color = {255, 210, 80, 255};
  progress_->type = ui::ImageType::Filled;
  progress_->fill_method = ui::FillMethod::Horizontal;
  progress_->fill_amount = 0;

  Object& title = root.create_child("Title");
  place(title, {0.5f, 0.5f}, {900, 100}, {0, -460});
  say(label(title, font, 56, ""), "video.title", "Tintwise house video");
  Object& countdown = root.create_child("Countdown");
  place(countdown, {0.5f, 0.5f}, {900, 100}, {0, 320});
  countdown_ = &label(countdown, font, 52, "");
  // Gives the countdown its text at once, without waiting for the first update().
  show_countdown();

  buttons_.push_back(button(root, "Close", {1, 0}, {120, 120}, {-90, 90}, font, "X")
                         .on_click.connect(this, &HouseVideoOverlay::close));
  auto& more = button(root, "LearnMore", {0.5f, 1}, {480, 120}, {0, -160}, font, "");
  if (auto* caption = more.object().find("Label"))
    say(*caption->get_component<ui::Text>(), "video.learn_more", "Learn more");
  buttons_.push_back(more.on_click.connect(this, &HouseVideoOverlay::learn_more));
}

void HouseVideoOverlay::show_countdown() {
  if (!countdown_) return;
  if (finished_) {
    say(*countdown_, "video.reward_earned", "Reward earned");
    return;
  }
  // Rounds up, so with 4.2 seconds left it reads 5, and it still reads 1 during the last fraction
  // of a second.
  const int left = int(std::ceil(remaining()));
  say(*countdown_, "video.reward_in", "Reward in " + std::to_string(left), {left});
}

void HouseVideoOverlay::update() {
  if (closed_ || finished_) return;
  elapsed_ += world().time().unscaled_delta_time();
  // A length of zero or less counts as complete, which avoids the division; 2 seconds into a 5
  // second video gives 0.4.
  float t = seconds_ > 0 ? float(std::min(1.0, elapsed_ / seconds_)) : 1.0f;
  progress_->fill_amount = t;
  // The animation: the screen's color sweeps through the game's palette.
  double phase = elapsed_ * 2.0;
  // Each channel stays between 28 and 228, so it fits a byte; the offsets 2.1 and 4.2 put the
  // three about a third of a cycle apart.
  screen_->color = {uint8_t(128 + 100 * std::sin(phase)),
                    uint8_t(128 + 100 * std::sin(phase + 2.1)),
                    uint8_t(128 + 100 * std::sin(phase + 4.2)), 255};
  if (elapsed_ >= seconds_) {
    // Set before reporting, and checked at the top of update(), so the end is reported once;
    // show_countdown() below then switches to the reward text in the same frame.
    finished_ = true;
    report_end();
  }
  show_countdown();
}

void HouseVideoOverlay::close() {
  if (closed_) return;
  // Set first, so a second call changes nothing and update() stops counting even if it runs again
  // before the object is gone.
  closed_ = true;
  report_close();
  object().destroy();
}

}  // namespace engine::services
