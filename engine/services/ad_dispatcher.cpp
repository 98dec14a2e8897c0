/*
 * Runs delayed callbacks one at a time on a thread of its own, from a list sorted by due time.
 * at() files them against the published clock, advance() moves that clock on, and loop() takes the
 * front item once it is due. One mutex guards the list, clock and flags; it is released while a
 * callback runs, so the callback can file more work.
 */
#include "engine/services/ad_dispatcher.h"

#include <algorithm>

namespace engine::services {

ServiceDispatcher::ServiceDispatcher(World& world, const char*)
    : world_(&world),
      lockstep_(dynamic_cast<FixedStepClock*>(&world.time().clock()) != nullptr),
      now_(world.time().unscaled_time()) {
  frame_hook_ =
      world.add_hook(FramePhase::FrameStart, [this] { advance(world_->time().unscaled_time()); });
  shutdown_hook_ = world.add_hook(FramePhase::Shutdown, [this] {
    stop();
    world_ = nullptr;  // the world removes its hooks itself from here on
  });
  thread_ = std::thread([this] { loop(); });
}

ServiceDispatcher::~ServiceDispatcher() {
  stop();
  if (world_) {
    world_->remove_hook(frame_hook_);
    world_->remove_hook(shutdown_hook_);
  }
}

void ServiceDispatcher::at(double delay_seconds, std::function<void()> fn) {
  std::lock_guard lock(mutex_);
  if (stopping_) return;
  // A negative delay counts as zero; with now_ at 10, a delay of 1.5 falls due at 11.5.
  Item item{now_ + std::max(0.0, delay_seconds), ++seq_, std::move(fn)};
  auto pos = std::upper_bound(items_.begin(), items_.end(), item, [](const Item& a, const Item& b) {
    return a.due < b.due || (a.due == b.due && a.seq < b.seq);
  });
  items_.insert(pos, std::move(item));
  wake_.notify_all();
}

void ServiceDispatcher::advance(double now) {
  std::unique_lock lock(mutex_);
  now_ = std::max(now_, now);
  wake_.notify_all();
  // Work that a callback files with no delay is waited for too, since delivering_ stays true until
  // that callback returns.
  if (lockstep_) idle_.wait(lock, [this] { return idle_locked(); });
}

bool ServiceDispatcher::idle_locked() const {
  return stopping_ || (!delivering_ && (items_.empty() || items_.front().due > now_));
}

void ServiceDispatcher::stop() {
  {
    std::lock_guard lock(mutex_);
    if (stopping_ && !thread_.joinable()) return;
    stopping_ = true;
    items_.clear();
    wake_.notify_all();
    idle_.notify_all();
  }
  // A callback may call stop(), and a thread cannot join itself; a later call from another thread
  // still finds it joinable.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

double ServiceDispatcher::now() const {
  std::lock_guard lock(mutex_);
  return now_;
}

size_t ServiceDispatcher::pending() const {
  std::lock_guard lock(mutex_);
  return items_.size() + (delivering_ ? 1 : 0);
}

void ServiceDispatcher::loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock,
               [this] { return stopping_ || (!items_.empty() && items_.front().due <= now_); });
    if (stopping_) return;
    std::function<void()> fn = std::move(items_.front().fn);
    items_.erase(items_.begin());
    // Set before the mutex is released, or idle_locked() could take an empty list for idle while
    // fn still runs.
    delivering_ = true;
    lock.unlock();
    fn();
    lock.lock();
    delivering_ = false;
    idle_.notify_all();
  }
}

}  // namespace engine::services
