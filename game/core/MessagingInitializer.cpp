#include "game/core/MessagingInitializer.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/core/ServicesDependencyCheck.h"

void MessagingInitializer::awake() {
  shared->messaging = world().service<engine::services::Messaging>();
  checkedHandler = ServicesDependencyCheck::OnServicesDependenciesCheckedAndFixed().add(
      [s = shared] { s->Subscribe(); });
}

void MessagingInitializer::OnDependenciesChecked() {
  shared->Subscribe();
}

void MessagingInitializer::Shared::Subscribe() {
  int expected = IDLE;
  if (!messaging || !state.compare_exchange_strong(expected, SUBSCRIBING)) return;  // at most once
  tokenHandler = messaging->add_token_handler(&MessagingInitializer::OnTokenReceived);
  messageHandler = messaging->add_message_handler(&MessagingInitializer::OnMessageReceived);
  subscriptions.fetch_add(1);
  expected = SUBSCRIBING;
  // Destroyed meanwhile (GONE): the component is gone, so this thread undoes what it did.
  if (!state.compare_exchange_strong(expected, SUBSCRIBED)) RemoveHandlers();
}

void MessagingInitializer::Shared::Unsubscribe() {
  // SUBSCRIBING: the subscribing thread sees GONE and removes the handlers itself.
  if (state.exchange(GONE) == SUBSCRIBED) RemoveHandlers();
}

void MessagingInitializer::Shared::RemoveHandlers() {
  messaging->remove_token_handler(tokenHandler);
  messaging->remove_message_handler(messageHandler);
}

void MessagingInitializer::on_destroy() {
  shared->Unsubscribe();
  ServicesDependencyCheck::OnServicesDependenciesCheckedAndFixed().remove(checkedHandler);
}

int MessagingInitializer::Subscriptions() const {
  return shared->subscriptions.load();
}

void MessagingInitializer::OnTokenReceived(const std::string&) {
  engine::log::info("Received a messaging registration token");
}

void MessagingInitializer::OnMessageReceived(const engine::services::PushMessage& message) {
  engine::log::info("Received a new message from: " + message.from);
}
