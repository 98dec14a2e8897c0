// Checks once, on its first frame, that the online services' platform support is usable, and
// announces the end of the check through a static event. The check finishes on a worker
// thread, so the event is raised there: its handlers only log or subscribe to thread-safe
// services (MessagingInitializer).
#pragma once

#include "engine/core/object.h"
#include "engine/services/service_signal.h"

class ServicesDependencyCheck : public engine::Component {
 public:
  // Starts out holding a handler that does nothing, so raising it never finds it empty.
  static engine::services::ServiceSignal<>& OnServicesDependenciesCheckedAndFixed();

 protected:
  void start() override;
};
