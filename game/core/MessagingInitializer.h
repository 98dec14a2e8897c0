// Subscribes to push messaging once the services' dependency check is over, and logs what
// arrives (never the registration token itself). The check's event comes on a worker thread and
// the messages on the messaging thread, while creation and destruction happen on the main
// thread: the subscription state is shared with the handlers and moves through atomic states
// (idle, subscribing, subscribed, gone), without locks, so a check finishing while the component
// is destroyed neither subscribes a dead component nor races; whoever comes second undoes the
// subscription.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/core/object.h"
#include "engine/services/accounts.h"

class MessagingInitializer : public engine::Component {
 public:
  void OnDependenciesChecked();
  static void OnTokenReceived(const std::string& token);
  static void OnMessageReceived(const engine::services::PushMessage& message);

  // Times OnDependenciesChecked subscribed (tests).
  int Subscriptions() const;

 protected:
  void awake() override;
  void on_destroy() override;

 private:
  struct Shared {
    enum State : int { IDLE, SUBSCRIBING, SUBSCRIBED, GONE };
    std::atomic<int> state{IDLE};
    std::atomic<int> subscriptions{0};
    engine::services::Messaging* messaging = nullptr;  // set at creation, before any check
    // Written by the subscribing thread before it publishes SUBSCRIBED; read by whoever
    // unsubscribes after seeing that state.
    uint64_t tokenHandler = 0, messageHandler = 0;
    void Subscribe();
    void Unsubscribe();
    void RemoveHandlers();
  };
  std::shared_ptr<Shared> shared = std::make_shared<Shared>();
  uint64_t checkedHandler = 0;
};
