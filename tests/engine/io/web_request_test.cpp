/*
 * Runs web requests against an HTTP server on the local machine, so success, error pages, silence
 * and a closed port can all be produced at will. A request is started on the worker, and the test
 * then ticks the world until the operation is done, because results are delivered during frames.
 * The fixture owns the server, the worker and the sample picture that the tests share. Text, file
 * addresses, time-outs, shutdown and the limits on images are each covered.
 */
#include "engine/io/web_request.h"

#include <fstream>

#include "engine/io/data_folder.h"
#include "support/frame_wait.h"
#include "support/image_bytes.h"
#include "support/loopback_http_server.h"
#include "support/temp_folder.h"
#include "support/world_fixture.h"

using engine::WebOptions;
using engine::WebRequest;
using testing_support::LoopbackHttpServer;
using testing_support::tick_until;
namespace fs = std::filesystem;

namespace {

class WebRequestTest : public testing_support::WorldTest {
 protected:
  // The sample picture is saved and read back to get real PNG bytes, which /icon.png then serves.
  // Its sides differ (2 and 3), so a swapped width and height would show.
  WebRequestTest() {
    engine::save_png(engine::Image(2, 3, {10, 20, 30, 255}), folder / "icon.png");
    png = *engine::read_file(folder / "icon.png");
    server.route("/hello", {200, "hi there"});
    server.route("/empty", {204, ""});
    server.route("/gone", {404, "no such page"});
    server.route("/broken", {500, "oops"});
    server.route("/icon.png", {200, png, "image/png"});
    server.route("/text-as-image", {200, "not pixels"});
    server.route("/big.png", {200, std::string(5000, 'x'), "image/png"});
    server.route("/slow", LoopbackHttpServer::Response::hanging());
  }

  template <class Op>
  std::shared_ptr<Op> finish(std::shared_ptr<Op> op) {
    // Ticking is what lets the operation complete; a plain wait on the main thread would never see
    // it done. A wait that runs out is recorded as a failure, but the operation is still returned.
    EXPECT_TRUE(tick_until(world, [&] { return op->is_done(); }));
    return op;
  }
  std::shared_ptr<WebRequest::TextResult> text(const std::string& url, WebOptions o = {}) {
    return finish(WebRequest::get_text(worker, url, o));
  }

  testing_support::TempFolder folder;
  std::string png;
  LoopbackHttpServer server;
  // Declared last so that it is destroyed first, while the server and the world it refers to still
  // exist.
  engine::Worker worker{world, "web"};
};

TEST_F(WebRequestTest, GetsTextOverHttpAndReportsHttpErrors) {
  struct Case {
    const char* path;
    bool ok;
    const char* expected;  // the body, or a fragment of the error
  };
  // /unrouted has no route in the fixture, so the 404 for it comes from the server's own fallback,
  // unlike /gone, which is routed to one.
  for (const Case& c :
       {Case{"/hello", true, "hi there"}, Case{"/empty", true, ""},
        Case{"/gone", false, "HTTP error 404"}, Case{"/broken", false, "HTTP error 500"},
        Case{"/unrouted", false, "HTTP error 404"}}) {
    auto op = text(server.url(c.path));
    ASSERT_TRUE(op->is_done());
    EXPECT_EQ(!op->failed(), c.ok) << c.path << ": " << op->error();
    if (c.ok) {
      EXPECT_EQ(op->value(), c.expected);
    } else {
      EXPECT_NE(op->error().find(c.expected), std::string::npos) << op->error();
      EXPECT_NE(op->error().find(c.path), std::string::npos) << "the error names the address";
      EXPECT_TRUE(op->value().empty()) << "no error page body as a value";
    }
  }
}

TEST_F(WebRequestTest, CompletesOnTheMainThreadInALaterFrame) {
  auto op = WebRequest::get_text(worker, server.url("/hello"));
  bool on_main = false;
  op->on_completed([&](engine::AsyncOperation&) { on_main = engine::on_main_thread(); });
  // No frame has run since the request was made, so it must still be pending however quickly the
  // server answered. This also means the callback above was registered before completion.
  EXPECT_FALSE(op->is_done());
  finish(op);
  EXPECT_TRUE(on_main);
}

TEST_F(WebRequestTest, ReadsFileAddresses) {
  // The stream is a temporary, closed at the end of this statement, so the whole text is on disk
  // before the request reads it.
  std::ofstream(folder / "level.json") << R"({"a":[]})";
  EXPECT_EQ(text("file://" + (folder / "level.json").string())->value(), R"({"a":[]})");
  auto missing = text("file://" + (folder / "nope.json").string());
  EXPECT_TRUE(missing->failed());
  EXPECT_NE(missing->error().find("nope.json"), std::string::npos);
}

TEST_F(WebRequestTest, RefusesOtherSchemesWithoutSending) {
  for (const char* url : {"ftp://127.0.0.1/x", "gopher://127.0.0.1/x", "dict://127.0.0.1/x", ""}) {
    auto op = text(url);
    EXPECT_TRUE(op->failed()) << url;
    EXPECT_FALSE(op->error().empty());
  }
  EXPECT_TRUE(server.requested().empty());
}

TEST_F(WebRequestTest, ANetworkErrorFailsWithItsText) {
  // The address is taken while the server still runs, since it is needed after the stop.
  std::string url = server.url("/hello");
  server.stop();  // nothing listens on that port now
  auto op = text(url);
  EXPECT_TRUE(op->failed());
  // Leaving out the first letter matches both "Connect" and "connect" in the network library's
  // message.
  EXPECT_NE(op->error().find("onnect"), std::string::npos) << op->error();
}

TEST_F(WebRequestTest, AServerThatNeverAnswersTimesOut) {
  WebOptions quick;
  quick.timeout_seconds = 0.3;
  auto op = text(server.url("/slow"), quick);
  EXPECT_TRUE(op->failed());
  EXPECT_NE(op->error().find("timed out"), std::string::npos) << op->error();
}

TEST_F(WebRequestTest, ShutdownAbandonsARequestInFlight) {
  auto op = WebRequest::get_text(worker, server.url("/slow"));  // 30 s time-out
  // Waits until the server has seen the request, so that the shutdown below meets one that is
  // really in flight and not one still queued.
  ASSERT_TRUE(tick_until(world, [&] { return server.requested().size() == 1; }));
  world.shutdown();  // returns without waiting for the time-out
  // An abandoned request is left pending: it neither succeeds nor fails. A request made after the
  // shutdown, as below, fails at once without a tick.
  EXPECT_FALSE(op->is_done());
  EXPECT_TRUE(WebRequest::get_text(worker, server.url("/hello"))->failed());
}

TEST_F(WebRequestTest, GetsImagesAsSprites) {
  auto op = finish(WebRequest::get_image(worker, server.url("/icon.png")));
  ASSERT_FALSE(op->failed()) << op->error();
  ASSERT_NE(op->value(), nullptr);
  EXPECT_EQ(op->value()->width, 2);
  EXPECT_EQ(op->value()->height, 3);
  // Column 1, row 2 is the last pixel of the 2x3 picture, so the rows must have arrived in full.
  EXPECT_EQ(op->value()->texture->image().at(1, 2), (engine::Rgba{10, 20, 30, 255}));
}

TEST_F(WebRequestTest, RefusesImagesThatAreNotImagesOrTooLarge) {
  // A few hundred bytes whose header claims 40000 x 40000 pixels: 6.4 GB once decoded.
  server.route("/claims-huge.png",
               {200, testing_support::with_claimed_png_size(png, 40000, 40000), "image/png"});
  // The 5000 bytes of /big.png exceed this limit, while the other bodies fetched with it fit and
  // have to be refused for another reason.
  WebOptions small;
  small.max_bytes = 1000;
  WebOptions narrow;
  // The icon is 2 wide and 3 high, so only its height breaks this limit: both sides have to be
  // checked.
  narrow.max_image_side = 2;
  struct Case {
    const char* path;
    WebOptions options;
    const char* error;
  };
  for (const Case& c :
       {Case{"/text-as-image", small, "not a readable image"},
        Case{"/big.png", small, "larger than 1000 bytes"}, Case{"/gone", small, "HTTP error 404"},
        Case{"/claims-huge.png", small,
             "the image is 40000x40000 pixels, larger than 4096 a side; it is not "
             "decoded"},
        Case{"/icon.png", narrow, "2x3 pixels, larger than 2 a side"}}) {
    auto op = finish(WebRequest::get_image(worker, server.url(c.path), c.options));
    EXPECT_TRUE(op->failed()) << c.path;
    EXPECT_EQ(op->value(), nullptr);
    EXPECT_NE(op->error().find(c.error), std::string::npos) << op->error();
  }
}

}  // namespace
