// A world with the engine services the managers use (store, data folders, resources, worker),
// over temporary folders, and helpers to write level files and icon packages into the app data
// folder, and the game's texts in English. start() builds the start-up object with the given
// managers and runs ManagersInit.
#pragma once

#include <gtest/gtest.h>
#include <zip.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/io/data_folder.h"
#include "engine/io/prefs_store.h"
#include "engine/io/worker.h"
#include "engine/media/image.h"
#include "game/frame/ManagersInit.h"
#include "game/text/Texts.h"
#include "support/frame_wait.h"
#include "support/temp_folder.h"
#include "support/world_fixture.h"

namespace testing_support {

class GameTest : public WorldTest {
 protected:
  GameTest() {
    Tintwise::Texts::AddLanguages(strings);
    world.set_service<engine::text::Strings>(&strings);
    open_services();
  }
  ~GameTest() override {
    close_services();
    world.set_service<engine::text::Strings>(nullptr);
  }

  void open_services() {
    folders.app_data = app / "data";
    folders.user_data = user.path();
    folders.logs = user / "logs";
    std::filesystem::create_directories(folders.app_data);
    write_palette();
    store = std::make_unique<engine::PrefsStore>(user / "prefs.sqlite");
    store->attach(world);
    resources = std::make_unique<engine::Resources>(folders.app_data);
    worker = std::make_unique<engine::Worker>(world);
    world.set_service<engine::DataFolders>(&folders);
    world.set_service<engine::Resources>(resources.get());
    world.set_service<engine::Worker>(worker.get());
  }

  engine::text::Strings strings;

  void close_services() {
    world.set_service<engine::DataFolders>(nullptr);
    world.set_service<engine::Resources>(nullptr);
    world.set_service<engine::Worker>(nullptr);
    worker->stop();
    store->commit();
    store->detach();
  }

  // Builds the start-up object: `add` adds the managers; ManagersInit takes them in order.
  engine::Object& start(const std::function<void(engine::Object&)>& add) {
    return world.instantiate([&]() -> engine::Object& {
      engine::Object& root = scene->create_object("Managers");
      add(root);
      root.add_component<Tintwise::Utils::ManagersInit>();
      return root;
    });
  }

  // The 35 palette swatches among the built-in resources.
  void write_palette() {
    auto folder = folders.app_data / "Resources" / "Sprites" / "interface" / "colors";
    std::filesystem::create_directories(folder);
    for (int n = 1; n <= 35; ++n) {
      char name[16];
      std::snprintf(name, sizeof name, "color%02d.png", n);
      engine::save_png(engine::Image(2, 2, {uint8_t(n * 7), 90, 200, 255}), folder / name);
    }
  }

  void write_text(const std::string& name, const std::string& text) {
    std::filesystem::create_directories((folders.app_data / name).parent_path());
    std::ofstream(folders.app_data / name, std::ios::binary) << text;
  }

  // A level file with one array of records {frame, result colors, candidates}.
  struct Level {
    std::string frame;
    std::vector<int> result, available;
  };
  void write_levels(const std::string& name, const std::vector<Level>& levels) {
    std::string text = "{\"levels\": [";
    for (size_t i = 0; i < levels.size(); ++i) {
      auto list = [](const std::vector<int>& v) {
        std::string s = "[";
        for (size_t k = 0; k < v.size(); ++k) {
          if (k) s += ",";
          s += std::to_string(v[k]);
        }
        return s + "]";
      };
      if (i) text += ",";
      text += "{\"Frame\":\"" + levels[i].frame + "\",\"ResultColors\":" + list(levels[i].result) +
              ",\"AvailableColors\":" + list(levels[i].available) + "}";
    }
    write_text(name, text + "]}");
  }

  // A zip package of small PNG sprites named as given.
  void write_package(const std::string& name, const std::vector<std::string>& sprites) {
    auto path = folders.app_data / "AssetBundles" / name;
    std::filesystem::create_directories(path.parent_path());
    int error = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(zip, nullptr);
    std::vector<std::string> buffers;
    buffers.reserve(sprites.size());
    for (const std::string& sprite : sprites) {
      auto png = user / "sprite.png";
      ASSERT_TRUE(engine::save_png(engine::Image(4, 4, {200, 10, 10, 255}), png));
      std::ifstream in(png, std::ios::binary);
      buffers.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      zip_source_t* source =
          zip_source_buffer(zip, buffers.back().data(), buffers.back().size(), 0);
      zip_file_add(zip, (sprite + ".png").c_str(), source, ZIP_FL_OVERWRITE);
    }
    ASSERT_EQ(zip_close(zip), 0);
  }

  TempFolder app, user;
  engine::DataFolders folders;
  std::unique_ptr<engine::PrefsStore> store;
  std::unique_ptr<engine::Resources> resources;
  std::unique_ptr<engine::Worker> worker;
};

}  // namespace testing_support
