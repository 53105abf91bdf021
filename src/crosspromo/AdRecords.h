#pragma once
#include <cstddef>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace farm {

// One ad as the server lists it. The field names are the JSON keys.
struct AdDto {
  std::string externalId;         // the ad's id: report URLs and log lines
  std::string name;               // not used by the client
  std::string url;                // opened when the sticker is tapped
  std::string projectExternalId;  // the project the ad belongs to: report URLs
  std::string fileExternalId;     // the ad's media file: the download URL

  const std::string& ExternalId() const { return externalId; }
  const std::string& Name() const { return name; }
  const std::string& Url() const { return url; }
  const std::string& ProjectExternalId() const { return projectExternalId; }
  const std::string& FileExternalId() const { return fileExternalId; }

  bool operator==(const AdDto&) const = default;
};

// What ReadListBody takes from a list and what it left out.
struct AdListRead {
  std::vector<AdDto> ads;
  // Why members were left out ("record 3: ..."), the first `maxSkippedNamed` of them.
  std::vector<std::string> skipped;
  size_t skippedCount = 0;
  // Records after the first `maxAds` good ones: not read at all.
  size_t beyondMaxAds = 0;
};

struct AdListLimits {
  size_t maxAds = std::numeric_limits<size_t>::max();
  size_t maxSkippedNamed = std::numeric_limits<size_t>::max();
};

// The ad list of one project.
struct AdDtosWrapper {
  std::vector<AdDto> ads;

  const std::vector<AdDto>& Ads() const { return ads; }

  // Reads the list endpoint's body, a JSON array of ad records, keeping at most `limits.maxAds`
  // records; each one is read as it is parsed, so a huge list holds one record at a time beside
  // those taken. False, with `error` set, when the body is not a JSON array (or nests deeper
  // than 256 levels). Thread-safe: it touches nothing but its arguments.
  static bool ReadListBody(std::string_view body, const AdListLimits& limits, AdListRead& out,
                           std::string* error = nullptr);

  // Reads the list endpoint's body, a JSON array of ad records. Keys match the field names
  // exactly; other keys are ignored; a missing key or null leaves the field empty. False, with
  // `error` set and `out` untouched, when the body is not a JSON array. A member that is not a
  // record (not an object, or a field that is not a string) is left out and described in
  // `skipped`.
  static bool FromListBody(std::string_view body, AdDtosWrapper& out, std::string* error = nullptr,
                           std::vector<std::string>* skipped = nullptr);
};

// An ad whose media file is in memory, ready to show.
class AdData {
 public:
  enum class FileType { Image = 0, Video = 1 };

  AdData(AdDto ad, std::string fileData, FileType type)
      : AdData(std::move(ad), std::make_shared<const std::string>(std::move(fileData)), type) {}
  // Ads that name the same file share its bytes.
  AdData(AdDto ad, std::shared_ptr<const std::string> fileData, FileType type)
      : ad_(std::move(ad)), fileData_(std::move(fileData)), type_(type) {}

  const AdDto& Ad() const { return ad_; }
  // The whole downloaded file.
  const std::string& FileData() const { return *fileData_; }
  const std::shared_ptr<const std::string>& SharedFileData() const { return fileData_; }
  FileType Type() const { return type_; }

  // How to show a file, from its first bytes: PNG and JPEG are pictures, MP4 is a clip; nothing
  // for anything else.
  static std::optional<FileType> TypeOf(std::string_view bytes);

 private:
  AdDto ad_;
  std::shared_ptr<const std::string> fileData_;
  FileType type_;
};

const char* FileTypeName(AdData::FileType type);

}  // namespace farm
