// The local messaging service: the registration token and messages come from its own thread,
// and only to handlers that are still subscribed when the delivery happens.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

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
  uint64_t a = messaging.add_token_handler(token_handler);
  uint64_t b = messaging.add_token_handler(token_handler);
  uint64_t m = messaging.add_message_handler([&](const PushMessage& message) {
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
  messaging.remove_token_handler(a);
  messaging.remove_token_handler(b);
  messaging.remove_message_handler(m);
}

TEST_F(LocalMessagingTest, AHandlerRemovedBeforeTheDeliveryIsNotCalled) {
  // Hold the messaging thread inside a delivery: the token is due at once, and on a slow machine
  // the thread would otherwise deliver it before the removal below.
  std::atomic<bool> held{false}, release{false};
  uint64_t hold = messaging.add_message_handler([&](const PushMessage& message) {
    if (message.from != "hold") return;
    held = true;
    while (!release) std::this_thread::yield();
  });
  messaging.deliver({"hold", ""}, 0);
  while (!held) std::this_thread::yield();

  std::atomic<int> tokens{0}, messages{0};
  uint64_t t = messaging.add_token_handler([&](const std::string&) { ++tokens; });
  messaging.remove_token_handler(t);
  uint64_t m = messaging.add_message_handler([&](const PushMessage&) { ++messages; });
  messaging.deliver({"friend", "hi"}, 0.2);
  messaging.remove_message_handler(m);
  release = true;
  // A handler still subscribed shows when the deliveries are over.
  std::atomic<int> witness{0};
  uint64_t w = messaging.add_message_handler([&](const PushMessage&) { ++witness; });
  ASSERT_TRUE(tick_until(
      world, [&] { return witness == 1; }, 60));
  frames(2);
  EXPECT_EQ(tokens, 0);
  EXPECT_EQ(messages, 0);
  messaging.remove_message_handler(w);
  messaging.remove_message_handler(hold);
}

}  // namespace
