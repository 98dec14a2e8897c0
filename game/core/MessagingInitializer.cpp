#include "game/core/MessagingInitializer.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/core/ServicesDependencyCheck.h"

void MessagingInitializer::awake() {
  shared->messaging = world().service<engine::services::Messaging>();
  checkedHandler = ServicesDependencyCheck::OnServicesDependenciesCheckedAndFixed().add(
      [s = shared] { s->Subscribe(); });
}

void MessagingInitializer::OnDependenciesChecked() { shared->Subscribe(); }

void MessagingInitializer::Shared::Subscribe() {
  std::lock_guard lock(mutex);
  if (!alive || !messaging || tokenHandler) return;  // at most once
  tokenHandler = messaging->add_token_handler(&MessagingInitializer::OnTokenReceived);
  messageHandler = messaging->add_message_handler(&MessagingInitializer::OnMessageReceived);
  ++subscriptions;
}

void MessagingInitializer::Shared::Unsubscribe() {
  std::lock_guard lock(mutex);
  alive = false;
  if (messaging && tokenHandler) {
    messaging->remove_token_handler(tokenHandler);
    messaging->remove_message_handler(messageHandler);
  }
  tokenHandler = messageHandler = 0;
}

void MessagingInitializer::on_destroy() {
  shared->Unsubscribe();
  ServicesDependencyCheck::OnServicesDependenciesCheckedAndFixed().remove(checkedHandler);
}

int MessagingInitializer::Subscriptions() const {
  std::lock_guard lock(shared->mutex);
  return shared->subscriptions;
}

void MessagingInitializer::OnTokenReceived(const std::string&) {
  engine::log::info("Received a messaging registration token");
}

void MessagingInitializer::OnMessageReceived(const engine::services::PushMessage& message) {
  engine::log::info("Received a new message from: " + message.from);
}
