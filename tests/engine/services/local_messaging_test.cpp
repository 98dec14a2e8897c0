// The local messaging service: the registration token and messages are raised on its own
// thread, and only to handlers that are still there when the delivery happens.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "engine/services/local_accounts.h"
#include "support/frame_wait.h"
#include "support/world_fixture.h"

namespace {

using namespace engine::services;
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

TEST_F(LocalMessagingTest, AHandlerRemovedBeforeTheDeliveryIsNotCalled) {
  std::atomic<int> tokens{0}, messages{0};
  uint64_t t = messaging.token_received.add([&](const std::string&) { ++tokens; });
  messaging.token_received.remove(t);  // before the messaging thread delivered the token
  uint64_t m = messaging.message_received.add([&](const PushMessage&) { ++messages; });
  messaging.deliver({"friend", "hi"}, 0.2);
  messaging.message_received.remove(m);
  // A handler still subscribed shows when the deliveries are over.
  std::atomic<int> witness{0};
  uint64_t w = messaging.message_received.add([&](const PushMessage&) { ++witness; });
  ASSERT_TRUE(tick_until(
      world, [&] { return witness == 1; }, 60));
  frames(2);
  EXPECT_EQ(tokens, 0);
  EXPECT_EQ(messages, 0);
  messaging.message_received.remove(w);
}

}  // namespace
