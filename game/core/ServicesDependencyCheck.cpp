/*
 * Requests the platform check in start and handles the answer in CheckedAndFixed, which raises the
 * shared static event and then, if the services are available, asks for the default app.
 */
#include "game/core/ServicesDependencyCheck.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"

engine::services::ServiceSignal<>&
ServicesDependencyCheck::OnServicesDependenciesCheckedAndFixed() {
  // Built on first use and not deleted, so it outlives any component and stays usable during
  // static destruction.
  static engine::services::ServiceSignal<>* event = [] {
    auto* e = new engine::services::ServiceSignal<>();
    e->add([] {});
    return e;
  }();
  return *event;
}

void ServicesDependencyCheck::start() {
  auto* platform = world().service<engine::services::ServicesPlatform>();
  if (!platform) {
    engine::log::error("ServicesDependencyCheck: no services platform to check");
    return;
  }
  platform->check_and_fix_dependencies(
      engine::services::main_thread_callback(*this, &ServicesDependencyCheck::CheckedAndFixed));
}

void ServicesDependencyCheck::CheckedAndFixed(engine::services::DependencyStatus status) {
  engine::log::info("Services dependency check finished");
  // Raised before the status is examined, so subscribers learn that the check ended, not that it
  // succeeded.
  OnServicesDependenciesCheckedAndFixed().raise();
  if (status != engine::services::DependencyStatus::Available) {
    engine::log::error(std::string("Could not resolve all services dependencies: ") +
                       engine::services::dependency_status_name(status));
    return;
  }
  if (auto* platform = world().service<engine::services::ServicesPlatform>())
    platform->default_app();
}
