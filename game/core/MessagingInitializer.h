// Subscribes to push messaging once the services' dependency check is over, and logs what
// arrives (never the registration token itself). Every notice reaches it on the main thread,
// and none after it is destroyed.
#pragma once

#include <string>

#include "engine/core/object.h"
#include "engine/services/accounts.h"

class MessagingInitializer : public engine::Component {
 public:
  void OnDependenciesChecked();
  static void OnTokenReceived(const std::string& token);
  static void OnMessageReceived(const engine::services::PushMessage& message);

  // Times OnDependenciesChecked subscribed (tests).
  int Subscriptions() const { return subscriptions; }

 protected:
  void awake() override;
  void on_destroy() override;

 private:
  engine::services::ServiceConnection checked, tokens, messages;
  int subscriptions = 0;
};
