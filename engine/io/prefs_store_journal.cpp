/*
 * The desktop answer, fixed when built: a separate thread folds the log.
 */
#include "engine/io/prefs_store_journal.h"

namespace engine::prefs_store_journal {

bool folds_on_thread() {
  return true;
}

}  // namespace engine::prefs_store_journal
