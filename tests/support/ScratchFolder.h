#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace platform::testing {

// A fresh folder under the system temp folder ("farm-<tag>-XXXXXX"), removed with everything in
// it when the object goes. Names are relative to the folder; "a/b.txt" creates "a" on Write.
class ScratchFolder {
 public:
  explicit ScratchFolder(std::string_view tag = "test");
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // The folder, without a trailing slash (empty, with a test failure, when it could not be made).
  const std::string& Path() const { return path_; }
  // <folder>/<name>.
  std::string operator/(std::string_view name) const;

  // Writes `bytes` to <folder>/<name> (replacing it) and returns that path.
  std::string Write(std::string_view name, std::string_view bytes) const;
  // The whole file, empty when it is missing.
  std::string Read(std::string_view name) const;
  // Whether the entry exists (a dangling link counts).
  bool Exists(std::string_view name) const;
  // Names of the entries directly inside, sorted.
  std::vector<std::string> List() const;

 private:
  std::string path_;
};

}  // namespace platform::testing
