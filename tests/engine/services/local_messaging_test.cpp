// The local messaging service: the registration token (to each newcomer) and messages are
// raised on its own thread; subscribers hear them on the main thread while subscribed.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "engine/services/local_accounts.h"
#include "support/frame_wait.h"
#include "support/world_fixture.h"

namespace {

using namespace engine::services;
using engine::services::ServiceConnection;
using testing_support::tick_until;

class LocalMessagingTest : public testing_support::WorldTest {
 protected:
  LocalMessaging messaging{world};
};

TEST_F(LocalMessagingTest, TokenAndMessagesArriveOnTheMessagingThread) {
  std::mutex mutex;
  std::vector<std::string> tokens;
  std::atomic<int> offMain{0}, messages{0};
  auto token_handler = [&](const std::string& t) {
    std::lock_guard lock(mutex);
    tokens.push_back(t);
    if (!engine::on_main_thread()) ++offMain;
  };
  uint64_t a = messaging.token_received.add(token_handler);
  uint64_t b = messaging.token_received.add(token_handler);
  uint64_t m = messaging.message_received.add([&](const PushMessage& message) {
    if (!engine::on_main_thread() && message.from == "friend") ++offMain;
    ++messages;
  });
  messaging.deliver({"friend", "hi"}, 0.5);
  ASSERT_TRUE(tick_until(
      world, [&] { return messages == 1; }, 60));
  {
    std::lock_guard lock(mutex);
    ASSERT_EQ(tokens.size(), 2u) << "each new token handler gets the token";
    EXPECT_EQ(tokens[0], tokens[1]);
    EXPECT_FALSE(tokens[0].empty());
  }
  EXPECT_EQ(offMain, 3);
  messaging.token_received.remove(a);
  messaging.token_received.remove(b);
  messaging.message_received.remove(m);
}

// As game code hears it: a subscription dropped before the delivery reaches the main thread
// hears nothing, however far the messaging thread has got with it.
TEST_F(LocalMessagingTest, ASubscriptionDroppedBeforeTheDeliveryHearsNothing) {
  int tokens = 0, messages = 0, witness = 0;
  ServiceConnection t =
      messaging.token_received.subscribe(world, [&](const std::string&) { ++tokens; });
  t.disconnect();  // the token may be raised already
  ServiceConnection m =
      messaging.message_received.subscribe(world, [&](const PushMessage&) { ++messages; });
  messaging.deliver({"friend", "hi"}, 0.2);
  ServiceConnection w =
      messaging.message_received.subscribe(world, [&](const PushMessage&) { ++witness; });
  ServiceConnection late =
      messaging.token_received.subscribe(world, [&](const std::string&) { ++witness; });
  ASSERT_TRUE(tick_until(
      world, [&] { return witness == 1; }, 60));  // the late subscriber's token
  m.disconnect();
  ASSERT_TRUE(tick_until(
      world, [&] { return witness == 2; }, 60));  // the message
  frames(2);
  EXPECT_EQ(tokens, 0);
  EXPECT_EQ(messages, 0);
}

}  // namespace
