#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/anim/AnimationSystem.h"
#include "platform/core/AssetFile.h"
#include "toolkit/interaction/ToolkitFixture.h"

namespace farm::testing {

// The toolkit scene with clip players stepped, and a frame length that adds up exactly.
class EffectsTest : public ToolkitTest {
 protected:
  static constexpr double Eighth = 0.125;

  EffectsTest() { AnimationSystem::Install(scene()); }

  // One frame of `dt`, so that the next routine step sees it as the last frame time.
  void Prime(double dt) { Frame(dt); }
};

// An asset root of its own for the test's lifetime.
class AssetFolder {
 public:
  AssetFolder() : previous_(AssetRoot()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "farm-effects-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
    EXPECT_FALSE(path_.empty()) << "mkdtemp failed";
    SetAssetRoot(path_);
  }
  ~AssetFolder() {
    SetAssetRoot(previous_);
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  AssetFolder(const AssetFolder&) = delete;
  AssetFolder& operator=(const AssetFolder&) = delete;

  void Write(const std::string& name, const std::string& text) const {
    std::filesystem::path file = std::filesystem::path(path_) / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
  }

 private:
  std::string previous_;
  std::string path_;
};

}  // namespace farm::testing

#include "support/CaseNames.h"
