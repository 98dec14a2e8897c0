// Animator: named states, each a small clip of property tracks over time, and triggers that
// move between states.
//
//   fx::Clip move_in;
//   move_in.track(fx::Property::Position).key(0, {0, 1920}).key(0.5f, {0, 0}, fx::Ease::OutQuad);
//   move_in.track(fx::Property::Alpha, "Panel").key(0, {0}).key(0.3f, {1});
//   auto& animator = loader.add_component<fx::Animator>();
//   animator.add_state("MoveToCenter", move_in);
//   animator.add_state("Exit", exit_clip);
//   animator.add_transition(fx::Animator::kAnyState, "Break", "Broken");
//   animator.play("MoveToCenter");          // applies its first frame at once
//   animator.set_trigger("Break");          // taken on the animator's next update
//
// Values: Position (x, y: the transform's local position), Size (w, h: the RectTransform's
// size), Scale (x, y), Rotation (degrees), Color (r, g, b, a in 0..1 on the target's first
// Graphic), Alpha (the target's CanvasGroup alpha, or its Graphic's alpha without a group), Fill
// (the fill amount of the target's ui::Image, 0..1: a wipe) and Active (on when the value is 0.5
// or more). A track aims at the animator's object or at a
// path below it ("Panel/Icon"). Between two keys the value is eased by the later key's easing;
// before the first and after the last key it holds. A state loops or ends; an ended state holds
// its last frame and can name a next state to go on with. The first state added plays on the
// first frame unless play() chose another. Time is game time (unscaled_time: real time).
// A trigger that no transition takes stays set until reset_trigger() or a transition uses it.
// An animator switched off and on again (its object deactivated and reactivated) starts over
// from its first state, like a fresh one, unless keep_state_on_disable is set.
#pragma once

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/object.h"

namespace engine::fx {

enum class Property { Position, Size, Scale, Rotation, Color, Alpha, Fill, Active };
enum class Ease { Linear, Step, InQuad, OutQuad, InOutQuad, OutBack };

float ease(Ease e, float t);

using Value = std::array<float, 4>;

struct Keyframe {
  float time;
  Value value;
  Ease ease;
};

struct Track {
  Property property;
  std::string target;  // path below the animator's object; empty: the object itself
  std::vector<Keyframe> keys;

  // Keys must come in increasing time.
  Track& key(float time, Value value, Ease e = Ease::Linear);
  Value sample(float time) const;
};

struct Clip {
  std::vector<Track> tracks;
  bool loop = false;
  std::string next_state;  // played when a non-looping clip ends; empty: hold

  Track& track(Property property, std::string target = {});
  // The time of the last key over every track.
  float duration() const;
};

class Animator : public Component {
 public:
  static constexpr const char* kAnyState = "";
  bool unscaled_time = false;
  float speed = 1;
  bool keep_state_on_disable = false;

  void add_state(const std::string& name, Clip clip);
  bool has_state(const std::string& name) const { return states_.count(name) > 0; }
  void add_transition(const std::string& from, const std::string& trigger, const std::string& to);

  // Starts `state` at `normalized_time` of its duration (0: its beginning, 1: its end) and
  // applies that frame; unknown names log an error. A state started at its end goes straight on
  // to its next state, if it names one.
  void play(const std::string& state, float normalized_time = 0);
  void set_trigger(const std::string& trigger) { triggers_.insert(trigger); }
  void reset_trigger(const std::string& trigger) { triggers_.erase(trigger); }

  const std::string& current_state() const { return current_; }
  bool is_playing(const std::string& state) const { return current_ == state; }
  float state_time() const { return time_; }
  // The current state's time over its duration (beyond 1 for an ended state, wraps when looping).
  float normalized_time() const;
  // True once a non-looping current state has reached its end.
  bool state_finished() const;

  // Advances by `seconds` and applies the values (update() does this each frame).
  void advance(float seconds);

 protected:
  void start() override;
  void update() override;
  void on_enable() override;
  void on_disable() override;

 private:
  struct Transition {
    std::string from, trigger, to;
  };
  void take_triggers();
  void apply() const;
  void apply_track(const Track& track, const Value& v) const;

  std::map<std::string, Clip> states_;
  std::string first_state_;
  std::vector<Transition> transitions_;
  std::set<std::string> triggers_;
  std::string current_;
  float time_ = 0;
  bool was_disabled_ = false;
};

}  // namespace engine::fx
