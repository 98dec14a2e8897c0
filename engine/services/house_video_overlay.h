// The house video on screen: a full-screen canvas above every other (sorting order 30000) with
// a backdrop that swallows the pointer, an animated "screen" with a progress bar, a countdown,
// a close button and a "Learn more" button. It counts unscaled engine time, so a paused game
// does not pause the video, and on the fixed-step clock it ends at the same frame every run.
// It reports to its video (which raises the notifications on the network's thread) and
// destroys itself when closed.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace engine::ui {
class Text;
class Image;
}  // namespace engine::ui

namespace engine::services {

class RewardedVideo;

class HouseVideoOverlay : public Component {
 public:
  static constexpr int kSortingOrder = 30000;

  // Creates the overlay object in the persistent scene and returns its component.
  static HouseVideoOverlay& open(World& world, std::weak_ptr<RewardedVideo> video, double seconds,
                                 const std::filesystem::path& font);

  double remaining() const { return seconds_ - elapsed_; }
  bool finished() const { return finished_; }
  // What the close button does (also for tests without a pointer).
  void close();
  void learn_more() { report_learn_more(); }

 protected:
  void update() override;

 private:
  void build(const std::filesystem::path& font);
  void report_end();
  void report_close();
  void report_learn_more();
  void show_countdown();

  std::weak_ptr<RewardedVideo> video_;
  double seconds_ = 0, elapsed_ = 0;
  bool finished_ = false, closed_ = false;
  ui::Text* countdown_ = nullptr;
  ui::Image* screen_ = nullptr;
  ui::Image* progress_ = nullptr;
  std::vector<Connection> buttons_;
};

}  // namespace engine::services
