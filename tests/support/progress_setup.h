// A test's one way to set the progress record up directly. Play changes the record only through
// PlayerSaveManager's operations, each saving what it changed; a test that needs a progress
// those operations would take many steps to reach sets it here instead.
#pragma once

#include <functional>

#include "game/core/PlayerSaveManager.h"

namespace testing_support {

struct ProgressSetup {
  static Tintwise::Pocos::PlayerSaveData& Record(Tintwise::Core::PlayerSaveManager& save) {
    return save.playerData;
  }
};

// Changes the record the run holds; the store keeps what it had until something saves.
inline void EditProgress(Tintwise::Core::PlayerSaveManager& save,
                         const std::function<void(Tintwise::Pocos::PlayerSaveData&)>& change) {
  change(ProgressSetup::Record(save));
}

// Changes the record and saves all of it, as a progress carried over from an earlier run.
inline void StoreProgress(Tintwise::Core::PlayerSaveManager& save,
                          const std::function<void(Tintwise::Pocos::PlayerSaveData&)>& change) {
  EditProgress(save, change);
  save.UpdatePlayerData();
}

}  // namespace testing_support
