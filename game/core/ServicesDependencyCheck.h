// Checks once, on its first frame, that the online services' platform support is usable, and
// announces the end of the check through a static event. The check finishes on a worker
// thread; its answer comes back to this component on the main thread, which raises the event
// there, and subscribers (MessagingInitializer) hear it in the next frame.
#pragma once

#include "engine/core/object.h"
#include "engine/services/accounts.h"
#include "engine/services/service_signal.h"

class ServicesDependencyCheck : public engine::Component {
 public:
  // Starts out holding a handler that does nothing, so raising it never finds it empty.
  static engine::services::ServiceSignal<>& OnServicesDependenciesCheckedAndFixed();

 protected:
  void start() override;

 private:
  void CheckedAndFixed(engine::services::DependencyStatus status);
};
