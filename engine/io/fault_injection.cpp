/*
 * Holds one armed fault, a path and a kind of failure, and tells callers whether an operation on a
 * file must fail and with which errno. arm() and disarm() change that record under its mutex and
 * flip an atomic flag. check() reads the flag first, so an unarmed run takes no lock, then matches
 * the file's path and maps fault and operation to an errno.
 */
#include "engine/io/fault_injection.h"

#include <atomic>
#include <cerrno>
#include <mutex>
#include <string>
#include <system_error>

namespace engine::fault_injection {
namespace {

struct Armed {
  std::mutex mutex;
  std::string folder;  // with a trailing separator
  std::string file;    // the same without it: the folder itself, or a single file
  Fault fault = Fault::FullDisk;
};

Armed& state() {
  static Armed* instance = new Armed;  // never destroyed: threads may write during exit
  return *instance;
}
std::atomic<bool> g_armed{false};

int error_of(Fault fault, Op op) {
  switch (fault) {
    case Fault::Unreadable:
      return op == Op::Open ? EACCES : 0;
    case Fault::ReadOnlyFolder:
      return op == Op::Create || op == Op::Rename ? EACCES : 0;
    case Fault::FullDisk:
      return op == Op::Write ? ENOSPC : 0;
    case Fault::ReadOnlyFile:
      return op == Op::OpenToWrite ? EACCES : 0;
  }
  return 0;
}

}  // namespace

bool armed() {
  return g_armed.load(std::memory_order_relaxed);
}

int check(Op op, const std::filesystem::path& file) {
  if (!g_armed.load(std::memory_order_relaxed)) return 0;
  Armed& a = state();
  std::lock_guard lock(a.mutex);
  std::error_code ec;
  std::string name = std::filesystem::absolute(file, ec).lexically_normal().string();
  // The trailing separator keeps sibling names apart: armed on /tmp/a, /tmp/a/x matches and
  // /tmp/ab does not, while /tmp/a itself matches through `file`.
  if (name != a.file && name.compare(0, a.folder.size(), a.folder) != 0) return 0;
  return error_of(a.fault, op);
}

void arm(const std::filesystem::path& folder, Fault fault) {
  Armed& a = state();
  std::lock_guard lock(a.mutex);
  std::error_code ec;
  a.folder = (std::filesystem::absolute(folder, ec).lexically_normal() / "").string();
  a.file = a.folder.substr(0, a.folder.size() - 1);
  a.fault = fault;
  g_armed = true;
}

void disarm() {
  Armed& a = state();
  std::lock_guard lock(a.mutex);
  g_armed = false;
  a.folder.clear();
  a.file.clear();
}

}  // namespace engine::fault_injection
