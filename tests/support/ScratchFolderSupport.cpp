/*
 * Makes a uniquely named temp folder in the constructor and deletes the tree in the destructor.
 * Between them, file access goes through operator/, which joins the folder and a relative name.
 * Failing to create the folder or write a file is reported as a test failure, not thrown.
 */
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace platform::testing {

ScratchFolder::ScratchFolder(std::string_view tag) {
  std::error_code ec;
  auto temp = std::filesystem::temp_directory_path(ec);
  if (ec) temp = "/tmp";
  std::string pattern = (temp / ("farm-" + std::string(tag) + "-XXXXXX")).string();
  // mkdtemp fills in the X's in place, so `pattern` is the real name only on success; otherwise
  // path_ stays empty.
  if (::mkdtemp(pattern.data())) path_ = pattern;
  if (path_.empty()) ADD_FAILURE() << "cannot make a scratch folder like " << pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

std::string ScratchFolder::operator/(std::string_view name) const {
  return path_ + "/" + std::string(name);
}

std::string ScratchFolder::Write(std::string_view name, std::string_view bytes) const {
  std::string file = *this / name;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so the check below also catches errors that appear only then.
  out.close();
  if (!out) ADD_FAILURE() << "cannot write " << file;
  return file;
}

std::string ScratchFolder::Read(std::string_view name) const {
  std::ifstream in(*this / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool ScratchFolder::Exists(std::string_view name) const {
  std::error_code ec;
  // symlink_status looks at the link itself, not its target.
  return std::filesystem::exists(std::filesystem::symlink_status(*this / name, ec));
}

std::vector<std::string> ScratchFolder::List() const {
  std::vector<std::string> names;
  std::error_code ec;
  for (auto& e : std::filesystem::directory_iterator(path_, ec)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace platform::testing
