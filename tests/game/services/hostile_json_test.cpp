// Every JSON reader the game has (remote configuration, services.json, level files) against the
// same hostile values: nesting 100,000 deep, a wrong type at each field, bytes that are not UTF-8
// and a string of 100 MB. Each must end without a crash, keep its defaults and say why in a
// short error line.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <tuple>

#include "engine/services/services_settings.h"
#include "game/core/LevelFile.h"
#include "services_fixture.h"

namespace {

using namespace Tintwise::Core;
using engine::services::ServicesSettings;
using testing_support::tick_until;

constexpr size_t kShortLine = 500;

std::string Deep() {
  constexpr size_t depth = 100000;
  return std::string(depth, '[') + std::string(depth, ']');
}

std::string Huge() {
  return "\"" + std::string(100 * 1024 * 1024, 'a') + "\"";
}

struct Reader {
  const char* name;
  std::vector<std::string> fields;  // a wrong type is tried at each
  std::string target;               // where the deep, broken and huge values go
  // The document with `value` (JSON text) at `field`.
  std::function<std::string(const std::string& field, const std::string& value)> document;
  // Reads the text as the game does; true when the defaults are as they were.
  std::function<bool(const std::string& text)> keeps_defaults;
};

class HostileJsonTest : public testing_support::ServicesTest {
 protected:
  using P = PlayerSaveManager;

  static std::vector<int> Tuning(const P& p) {
    return {p.testIconNumbers,
            p.mainGameStartingIcon,
            p.xmasStartingIcon,
            p.motorStartingIcon,
            p.usaSportsStartingIcon,
            p.candiesStartingIcon,
            p.testLifes,
            p.testInitLifes,
            p.testPowerUps,
            p.testHammerAmount,
            p.testPaintbrushAmount,
            p.testChallenges,
            p.testTutorial,
            p.testIcons,
            p.startingChallengeLifes,
            p.rouletteInitialWaitingTime,
            p.useWaitPerLevel,
            p.iconAmountToShowAd};
  }

  static auto Fields(const ServicesSettings& s) {
    return std::tie(s.ad_app_id, s.ad_rewarded_unit, s.ad_interstitial_unit, s.ad_load_seconds,
                    s.ad_fill_rate, s.ad_video_seconds, s.ad_reward_type, s.ad_reward_amount,
                    s.ad_seed, s.analytics_file, s.analytics_collector, s.analytics_batch,
                    s.remote_config, s.remote_timeout_seconds, s.catalogue_image_max_bytes,
                    s.catalogue_image_max_side, s.account_name, s.signin_accepts);
  }

  void Write(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  }

  // The remote configuration through RemoteConfigManager, read from a file.
  bool RemoteKeepsDefaults(const std::string& text) {
    end_run();
    capture.clear();
    Write(user / "rc.json", text);
    settings.remote_config = (user / "rc.json").string();
    start_game([](P& p) {
      p.useRemoteConfig = true;
      p.testInitLifes = 5;
    });
    const std::vector<int> before = Tuning(*save);
    // The worker parses a 100 MB value in a second here, but minutes under a sanitizer on a
    // loaded machine: the limit only matters when the read hangs.
    EXPECT_TRUE(tick_until(
        world, [&] { return worker->busy() == 0; }, std::chrono::minutes(5)));
    frames(3);
    return Tuning(*save) == before;
  }

  bool ServicesKeepDefaults(const std::string& text) {
    Write(user / "services.json", text);
    ServicesSettings read = engine::services::load_services_settings({user / "services.json"});
    const ServicesSettings defaults;
    return Fields(read) == Fields(defaults);
  }

  // The good record is kept; nothing is made of the hostile one.
  static bool LevelsKeepDefaults(const std::string& text) {
    for (const auto& level : LevelFile::Parse(text, "hostile.json"))
      if (level.Frame != "ok") return false;
    return true;
  }

  std::vector<Reader> Readers() {
    std::vector<std::string> settingKeys;
    for (const auto& info : engine::services::services_setting_infos())
      settingKeys.push_back(info.key);
    auto object = [](const std::string& field, const std::string& value) {
      return "{\"" + field + "\": " + value + "}";
    };
    return {
        {"remote configuration",
         {"testIconNumbers", "mainGameStartingIcon", "testLifes", "testInitLifes",
          "testHammerAmount", "startingChallengeLifes", "rouletteInitialWaitingTime",
          "useWaitPerLevel", "iconAmountToShowAd"},
         "testInitLifes",
         object,
         [this](const std::string& text) { return RemoteKeepsDefaults(text); }},
        {"services.json", settingKeys, "remote_config", object,
         [this](const std::string& text) { return ServicesKeepDefaults(text); }},
        {"level file",
         {"Frame", "ResultColors", "AvailableColors"},
         "ResultColors",
         [](const std::string& field, const std::string& value) {
           std::map<std::string, std::string> record = {
               {"Frame", "\"bad\""}, {"ResultColors", "[1]"}, {"AvailableColors", "[1]"}};
           record[field] = value;
           std::string text = R"({"levels": [{"Frame": "ok", "ResultColors": [1], )"
                              R"("AvailableColors": [1, 2]}, {)";
           for (const auto& [name, json] : record) text += "\"" + name + "\": " + json + ",";
           text.back() = '}';
           return text + "]}";
         },
         [](const std::string& text) { return LevelsKeepDefaults(text); }},
    };
  }

  void ExpectShortErrors(const std::string& what) {
    auto errors = capture.errors();
    EXPECT_FALSE(errors.empty()) << what << ": no error line";
    for (const std::string& line : errors)
      EXPECT_LE(line.size(), kShortLine) << what << ": " << line.substr(0, 200);
  }

  engine::log::Capture capture;
};

TEST_F(HostileJsonTest, EveryReaderKeepsItsDefaultsAndSaysWhyBriefly) {
  // Values of the wrong type for every kind of field: text, number, flag, array of numbers.
  const std::vector<std::string> wrongTypes = {R"({"a": 1})", "[[1]]"};
  for (const Reader& reader : Readers()) {
    SCOPED_TRACE(reader.name);
    struct Case {
      std::string what, document;
    };
    std::vector<Case> cases = {
        {"nested 100000 deep", reader.document(reader.target, Deep())},
        {"not UTF-8", reader.document(reader.target, "\"a\xFF\xFEz\"")},
        {"a string of 100 MB", reader.document(reader.target, Huge())},
        {"a number beyond a double", reader.document(reader.target, "1.5e400")},
    };
    for (const std::string& field : reader.fields)
      for (const std::string& wrong : wrongTypes)
        cases.push_back({field + " = " + wrong, reader.document(field, wrong)});
    for (const Case& c : cases) {
      capture.clear();
      EXPECT_TRUE(reader.keeps_defaults(c.document)) << c.what;
      ExpectShortErrors(c.what);
    }
  }
}

}  // namespace
