// Lets a background cover the whole window, not only the logical canvas. A window of another
// shape than the 1080x1920 canvas (landscape, a fullscreen desktop) shows bars beside the
// canvas, black by default; the graphics of an object with a WindowFill are drawn into them too,
// while the canvas and everything else keeps its place, centred.
//
//   background.object().add_component<ui::WindowFill>();              // a gradient: stretched
//   picture.object().add_component<ui::WindowFill>().mode = ui::WindowFill::Mode::Edges;
//
// Put it only on graphics that lie on the canvas's edges (full-screen backgrounds, a bottom
// wave, an overlay's dimming backdrop): it draws them out to the window's edges.
#pragma once

#include <memory>

#include "engine/core/object.h"
#include "engine/media/texture.h"

namespace engine::ui {

class WindowFill : public Component {
 public:
  enum class Mode {
    // The graphic is stretched with the canvas onto the whole window: for what stretches
    // without showing it (a gradient, a flat backdrop, a wave).
    Stretch,
    // The picture (the object's Image) stays as it is on the canvas, and each bar beside a
    // canvas edge it covers takes the colors along that edge, smoothed: a gradient that
    // continues the picture without distorting it or drawing out its details.
    Edges,
  };
  Mode mode = Mode::Stretch;

  // Edges: the smoothed colors along the picture's four edges, made from its pixels while it
  // still has them (they may be let go once uploaded): row r of column 0 is the left edge at
  // height r / rows, column 1 the right edge; row 0 of the second texture the top edge, row 1
  // the bottom. Null until made, or when the picture had no pixels to read.
  const Texture* side_edges() const { return sides_.get(); }
  const Texture* top_bottom_edges() const { return ends_.get(); }
  // The same, smoothed much further: what the bars fade to away from the picture, so no detail
  // of its edge runs on across a wide bar while its overall gradient does.
  const Texture* far_side_edges() const { return far_sides_.get(); }
  const Texture* far_top_bottom_edges() const { return far_ends_.get(); }
  // Makes them for the Image's current picture, unless made for it already.
  void read_edges();

 protected:
  void start() override { read_edges(); }

 private:
  std::shared_ptr<Texture> sides_, ends_, far_sides_, far_ends_;
  const Texture* read_from_ = nullptr;
};

}  // namespace engine::ui
