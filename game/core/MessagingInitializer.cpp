/*
 * Waits in awake for the dependency check to finish, then hooks two log-only handlers to the
 * messaging service. The three connections are kept as members so that on_destroy can drop them
 * together.
 */
#include "game/core/MessagingInitializer.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/core/ServicesDependencyCheck.h"

void MessagingInitializer::awake() {
  checked = ServicesDependencyCheck::OnServicesDependenciesCheckedAndFixed().subscribe(
      *this, &MessagingInitializer::OnDependenciesChecked);
}

void MessagingInitializer::OnDependenciesChecked() {
  auto* messaging = world().service<engine::services::Messaging>();
  // A live token connection stands for both subscriptions, so a repeated notice changes nothing.
  // Without a messaging service nothing is connected or counted, and a later notice tries again.
  if (!messaging || tokens.connected()) return;  // at most once
  tokens = messaging->token_received.subscribe(*this, &MessagingInitializer::OnTokenReceived);
  messages = messaging->message_received.subscribe(*this, &MessagingInitializer::OnMessageReceived);
  ++subscriptions;
}

void MessagingInitializer::on_destroy() {
  tokens.disconnect();
  messages.disconnect();
  checked.disconnect();
}

void MessagingInitializer::OnTokenReceived(const std::string&) {
  engine::log::info("Received a messaging registration token");
}

void MessagingInitializer::OnMessageReceived(const engine::services::PushMessage& message) {
  engine::log::info("Received a new message from: " + message.from);
}
