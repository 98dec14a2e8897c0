// Lets the tuning and test switches of PlayerSaveManager be changed remotely: at start-up it
// registers their current values as defaults, fetches, writes the fetched values back into the
// same fields and rebuilds the progress record; then it builds the cross-promotion catalogue
// from "CrossPromotionJson" and downloads its images one at a time. The service parses the reply
// and the catalogue is parsed on the worker; everything else runs on the main thread (the
// fetch's continuation and the catalogue routine are routines of this manager).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/async.h"
#include "engine/core/event.h"
#include "engine/core/routine.h"
#include "engine/services/remote_config.h"
#include "game/core/CrossPromotionData.h"
#include "game/frame/InitializableBehaviour.h"

namespace Tintwise::Core {

class PlayerSaveManager;

class RemoteConfigManager : public Utils::InitializableSingleton<RemoteConfigManager> {
 public:
  static constexpr const char* kFullTypeName = "Tintwise.Core.RemoteConfigManager";
  static constexpr const char* CROSS_PROMOTION_KEY = "CrossPromotionJson";

  // Scene data.
  bool isDeveloperMode = false;

  void AfterManagersInit() override;
  void AddDefaultConfigValues();
  void GetRemoteConfigValues();
  engine::Routine FinishAsync(std::shared_ptr<engine::AsyncOperation> _task);
  engine::Routine LoadCrossPromotionData();

  // Opens an entry's store page; only http(s) addresses are opened (others are logged).
  static bool OpenAppURL(engine::World& world, const CrossPromotionData& entry);

  std::vector<CrossPromotionDataWithImage> allCrossPromotiondata;
  // Raised once, when the catalogue and its pictures are ready.
  engine::Event<RemoteConfigManager> myAction;
  bool crossPromotionLoaded = false;

  const std::vector<std::pair<std::string, engine::services::ConfigDefault>>& ConfigValues() const {
    return configValues;
  }

  // Parses an integer value as the remote configuration writes it; false when it is not one.
  static bool ParseInt32(const std::string& text, int& out);

 private:
  engine::services::RemoteConfig* Service() const;
  void ApplyFetchedValues(engine::services::RemoteConfig& config);
  // The catalogue's groups of entries, in document order.
  using Catalogue = std::vector<std::vector<CrossPromotionData>>;
  static std::optional<Catalogue> ParseCatalogue(const std::string& json);
  void BuildCatalogue(Catalogue& catalogue);
  engine::Routine DownloadImages();

  PlayerSaveManager* playerSaveManager = nullptr;
  // Key order is the table's (defaults handed to the service).
  std::vector<std::pair<std::string, engine::services::ConfigDefault>> configValues;
  struct Settings {
    bool developerMode = false;
  } remoteConfigSet;
};

}  // namespace Tintwise::Core
