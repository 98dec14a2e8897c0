/*
 * Evaluates keyframed clips and writes the results into an object tree, while named states decide
 * which clip runs. update() hands the scaled frame time to advance(), which takes a waiting
 * trigger, moves the state's clock and applies the frame through Track::sample() and ease().
 * current_ and time_ hold the playback position: play() sets both, and the state queries derive
 * their answers from them.
 */
#include "engine/fx/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace engine::fx {

float ease(Ease e, float t) {
  t = std::clamp(t, 0.f, 1.f);
  switch (e) {
    case Ease::Step:
      return t < 1 ? 0.f : 1.f;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad:
      return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    // Overshoots before settling: t = 0.5 gives about 1.09, while 0 and 1 still map to 0 and 1.
    case Ease::OutBack: {
      const float c = 1.70158f;
      float u = t - 1;
      return 1 + (c + 1) * u * u * u + c * u * u;
    }
    case Ease::Linear:
      break;
  }
  return t;
}

Track& Track::key(float time, Value value, Ease e) {
  assert((keys.empty() || time >= keys.back().time) && "Track::key: add keys in increasing time");
  keys.push_back({time, value, e});
  return *this;
}

Value Track::sample(float time) const {
  if (keys.empty()) return {};
  if (time <= keys.front().time) return keys.front().value;
  for (size_t i = 1; i < keys.size(); ++i) {
    const Keyframe &a = keys[i - 1], &b = keys[i];
    // The first key later than `time` closes the segment. Two keys at the same time make a jump:
    // no segment between them is ever chosen, so the division below never has a zero length.
    if (time >= b.time) continue;
    float t = ease(b.ease, (time - a.time) / (b.time - a.time));
    Value v;
    for (int k = 0; k < 4; ++k) v[k] = a.value[k] + (b.value[k] - a.value[k]) * t;
    return v;
  }
  return keys.back().value;
}

// The reference points into a vector, so it holds only until the next track() call on this clip;
// chain the key() calls at once.
Track& Clip::track(Property property, std::string target) {
  tracks.push_back({property, std::move(target), {}});
  return tracks.back();
}

float Clip::duration() const {
  float d = 0;
  for (const Track& t : tracks)
    if (!t.keys.empty()) d = std::max(d, t.keys.back().time);
  return d;
}

void Animator::add_state(const std::string& name, Clip clip) {
  if (states_.empty()) first_state_ = name;
  states_[name] = std::move(clip);
}

void Animator::add_transition(const std::string& from, const std::string& trigger,
                              const std::string& to) {
  transitions_.push_back({from, trigger, to});
}

void Animator::play(const std::string& state, float normalized_time) {
  auto it = states_.find(state);
  if (it == states_.end()) {
    log::error("Animator on " + object().path() + ": no state \"" + state +
               "\"; add it with add_state() before playing it.");
    return;
  }
  current_ = state;
  time_ = std::max(0.f, normalized_time) * it->second.duration();
  apply();
  // The nested call passes the default 0, so a chain of next states moves at most one step here.
  if (normalized_time > 0 && state_finished() && !it->second.next_state.empty())
    play(it->second.next_state);
}

float Animator::normalized_time() const {
  auto it = states_.find(current_);
  if (it == states_.end()) return 0;
  float d = it->second.duration();
  if (d <= 0) return 1;
  // With a 2 second clip and time_ at 2.5, a looping state gives 0.25 and an ended one 1.25.
  return it->second.loop ? std::fmod(time_, d) / d : time_ / d;
}

bool Animator::state_finished() const {
  auto it = states_.find(current_);
  return it != states_.end() && !it->second.loop && time_ >= it->second.duration();
}

void Animator::start() {
  if (current_.empty() && !first_state_.empty()) play(first_state_);
}

void Animator::on_disable() {
  was_disabled_ = true;
}

void Animator::on_enable() {
  // The first enable has no disable before it and does nothing here; start() picks the first state
  // then.
  if (!was_disabled_ || keep_state_on_disable || first_state_.empty()) return;
  was_disabled_ = false;
  triggers_.clear();
  play(first_state_);
}

void Animator::update() {
  double dt = unscaled_time ? world().time().unscaled_delta_time() : world().time().delta_time();
  advance(float(dt) * speed);
}

// Takes at most one transition per call: the earliest added whose trigger is set and whose source
// state fits. The trigger is used up even if play() then rejects the target.
void Animator::take_triggers() {
  for (const Transition& t : transitions_) {
    if (!triggers_.count(t.trigger)) continue;
    if (t.from != kAnyState && t.from != current_) continue;
    triggers_.erase(t.trigger);
    play(t.to);
    return;
  }
}

void Animator::advance(float seconds) {
  take_triggers();
  auto it = states_.find(current_);
  if (it == states_.end()) return;
  const Clip& clip = it->second;
  bool was_finished = state_finished();
  time_ += seconds;
  apply();
  // Only the step that crosses the end moves on. The excess is read before play() resets time_: a
  // 0.5 second clip at 0.45 advanced by 0.1 leaves 0.05 for the next state, so a chain does not
  // lose time at each hand-over.
  if (!was_finished && state_finished() && !clip.next_state.empty()) {
    float over = time_ - clip.duration();
    play(clip.next_state);
    if (over > 0) advance(over);
  }
}

void Animator::apply() const {
  auto it = states_.find(current_);
  if (it == states_.end()) return;
  const Clip& clip = it->second;
  float d = clip.duration();
  // An ended clip passes its growing time on unwrapped, and sample() holds the last key.
  float t = clip.loop && d > 0 ? std::fmod(time_, d) : time_;
  for (const Track& track : clip.tracks) apply_track(track, track.sample(t));
}

void Animator::apply_track(const Track& track, const Value& v) const {
  Object* target = track.target.empty() ? &object() : object().find(track.target);
  if (!target) return;
  Transform& tr = target->transform();
  auto* graphic = target->get_component<ui::Graphic>();
  auto byte = [](float f) { return uint8_t(std::lround(std::clamp(f, 0.f, 1.f) * 255)); };
  switch (track.property) {
    case Property::Position:
      tr.x = v[0], tr.y = v[1];
      break;
    case Property::Scale:
      tr.scale_x = v[0], tr.scale_y = v[1];
      break;
    case Property::Rotation:
      tr.rotation = v[0];
      break;
    case Property::Size:
      if (auto* rt = target->get_component<ui::RectTransform>()) rt->set_size({v[0], v[1]});
      break;
    case Property::Color:
      if (graphic) graphic->color = {byte(v[0]), byte(v[1]), byte(v[2]), byte(v[3])};
      break;
    case Property::Alpha:
      // The group wins over the graphic and takes the value unclamped; a graphic gets a byte, 0.5
      // becoming 128.
      if (auto* group = target->get_component<ui::CanvasGroup>())
        group->alpha = v[0];
      else if (graphic)
        graphic->color.a = byte(v[0]);
      break;
    case Property::Fill:
      if (auto* image = target->get_component<ui::Image>())
        image->fill_amount = std::clamp(v[0], 0.f, 1.f);
      break;
    case Property::Active:
      if (target->active_self() != (v[0] >= 0.5f)) target->set_active(v[0] >= 0.5f);
      break;
  }
}

}  // namespace engine::fx
