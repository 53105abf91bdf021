// Checks every built sound clip against the list of required clips and the level limits.
// Usage: farm_clip_test BUILT_SOUND_DIR SOUND_SOURCE_DIR DOCS_FILE [gtest flags]
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

fs::path gBuilt;
fs::path gSource;
fs::path gDocs;

struct RequiredClip {
  std::string folder, name, kind;
  double minSeconds = 0.0, maxSeconds = 0.0;  // 0 = no limit
  int line = 0;
};

struct Limits {
  double sampleRate = 0, maxPeakDb = 0, minRmsDb = 0, buttonMaxSeconds = 0;
  double joinWindowSeconds = 0, joinStepPercentile = 0, joinMargin = 0;
};

std::vector<RequiredClip> gClips;
std::string gListError;
Limits gLimits;

// Reads assets/sound/required.txt: Folder Name Kind Seconds Description.
std::vector<RequiredClip> ReadRequired(const fs::path& path, std::string& error) {
  std::vector<RequiredClip> out;
  std::ifstream in(path);
  if (!in) {
    error = "cannot read " + path.string();
    return out;
  }
  static const std::set<std::string> kFolders = {"UI", "Farm", "Background", "Random"};
  static const std::set<std::string> kKinds = {"button", "once", "loop"};
  std::string text;
  int lineNo = 0;
  while (std::getline(in, text)) {
    ++lineNo;
    if (text.empty() || text[0] == '#') continue;
    std::istringstream ls(text);
    RequiredClip c;
    std::string seconds;
    c.line = lineNo;
    // The words are split at white space and the description is left unread. On a short line the
    // later fields stay empty, which the check below catches through seconds.empty().
    ls >> c.folder >> c.name >> c.kind >> seconds;
    const std::string where = path.string() + ":" + std::to_string(lineNo) + ": ";
    if (!kFolders.count(c.folder) || !kKinds.count(c.kind) || seconds.empty()) {
      error = where + "expected Folder Name Kind Seconds Description";
      // One bad row also drops the rows already read, so a partial list is never tested.
      return {};
    }
    if (seconds != "-") {
      // The first dash splits the range: "0.5-2" gives 0.5 and 2. A lone number has no dash and is
      // thrown into the same handler as text that std::stod refuses.
      const size_t dash = seconds.find('-');
      try {
        if (dash == std::string::npos) throw std::invalid_argument(seconds);
        c.minSeconds = std::stod(seconds.substr(0, dash));
        c.maxSeconds = std::stod(seconds.substr(dash + 1));
      } catch (const std::exception&) {
        error = where + "Seconds must be \"-\" or \"min-max\"";
        return {};
      }
    }
    out.push_back(c);
  }
  return out;
}

// Throws when the file cannot be parsed or a key is missing, since at() does not fall back to a
// default; main catches this and stops with code 2.
Limits ReadLimits(const fs::path& path) {
  std::ifstream in(path);
  const nlohmann::json j = nlohmann::json::parse(in, nullptr, true, true);
  const nlohmann::json& c = j.at("check");
  Limits l;
  l.sampleRate = j.at("sampleRate").get<double>();
  l.maxPeakDb = c.at("maxPeakDb").get<double>();
  l.minRmsDb = c.at("minRmsDb").get<double>();
  l.buttonMaxSeconds = c.at("buttonMaxSeconds").get<double>();
  l.joinWindowSeconds = c.at("joinWindowSeconds").get<double>();
  l.joinStepPercentile = c.at("joinStepPercentile").get<double>();
  l.joinMargin = c.at("joinMargin").get<double>();
  return l;
}

struct Audio {
  std::vector<std::vector<float>> channels;
  long rate = 0;
  size_t Frames() const { return channels.empty() ? 0 : channels[0].size(); }
};

bool Decode(const fs::path& path, Audio& audio, std::string& error) {
  OggVorbis_File vf;
  if (ov_fopen(path.c_str(), &vf) != 0) {
    error = "not a readable Ogg Vorbis file";
    return false;
  }
  const vorbis_info* info = ov_info(&vf, -1);
  audio.rate = info->rate;
  audio.channels.assign(static_cast<size_t>(info->channels), {});
  for (;;) {
    float** pcm = nullptr;
    int section = 0;
    // Returns the samples read per channel, at most 4096, zero at the end and a negative code on
    // bad data. The buffers behind pcm belong to the library and are reused, so the samples are
    // copied out before the next call.
    const long n = ov_read_float(&vf, &pcm, 4096, &section);
    if (n == 0) break;
    if (n < 0) {
      error = "damaged Ogg Vorbis data";
      ov_clear(&vf);
      return false;
    }
    for (size_t c = 0; c < audio.channels.size(); ++c)
      audio.channels[c].insert(audio.channels[c].end(), pcm[c], pcm[c] + n);
  }
  ov_clear(&vf);
  return true;
}

// Full scale 1.0 is 0 dB and 0.5 is about -6 dB. Silence gives a finite -300 instead of the minus
// infinity that log10(0) would return.
double Db(double v) { return v > 0.0 ? 20.0 * std::log10(v) : -300.0; }

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0.0;
  const size_t k = std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1)));
  std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
  return v[k];
}

// The jump from the last sample back to the first, and the allowed size: the typical
// sample-to-sample step near both ends (a percentile of the steps), with a margin for the codec.
struct Join {
  double jump = 0.0, allowed = 0.0;
};

Join MeasureJoin(const std::vector<float>& x, size_t window, double percentile, double margin) {
  Join j;
  const size_t n = x.size();
  // Too few samples to have a join: jump and allowed both stay 0, so the caller's check passes.
  if (n < 2) return j;
  // Half the signal at most, so the two ends never share a sample.
  window = std::min(window, n / 2);
  std::vector<double> steps;
  // A window of 882 samples gives 881 steps at each end. With a window of 0 both loops add nothing
  // and Percentile returns 0.
  for (size_t i = 0; i + 1 < window; ++i) steps.push_back(std::abs(x[i + 1] - x[i]));
  for (size_t i = n - window; i + 1 < n; ++i) steps.push_back(std::abs(x[i + 1] - x[i]));
  j.jump = std::abs(x[0] - x[n - 1]);
  // The small constant, about 0.00006, keeps the allowance above zero when both ends are flat.
  j.allowed = margin * Percentile(steps, percentile) + 2.0 / 32768.0;
  return j;
}

void PrintTo(const RequiredClip& c, std::ostream* os) { *os << c.folder << "/" << c.name; }

class Clip : public testing::TestWithParam<RequiredClip> {};

// The ASSERT checks stop the test where later steps need decoded, non-empty audio, as both
// divisions below do. The limits use EXPECT, so one run reports every limit a clip breaks.
TEST_P(Clip, MeetsItsLimits) {
  const RequiredClip& c = GetParam();
  const fs::path file = gBuilt / c.folder / (c.name + ".ogg");
  ASSERT_TRUE(fs::exists(file)) << "missing clip " << file << " (add a recipe "
                                << "assets/sound/" << c.folder << "/" << c.name << ".json)";
  Audio a;
  std::string error;
  ASSERT_TRUE(Decode(file, a, error)) << file << ": " << error;
  ASSERT_GT(a.Frames(), 0u) << file << " is empty";
  EXPECT_EQ(a.rate, static_cast<long>(gLimits.sampleRate));

  double peak = 0.0, sum = 0.0;
  size_t count = 0;
  for (const auto& ch : a.channels) {
    for (float v : ch) {
      peak = std::max(peak, static_cast<double>(std::abs(v)));
      sum += static_cast<double>(v) * v;
    }
    count += ch.size();
  }
  const double seconds = static_cast<double>(a.Frames()) / a.rate;
  EXPECT_LE(Db(peak), gLimits.maxPeakDb) << "too loud at its peak";
  EXPECT_GE(Db(std::sqrt(sum / count)), gLimits.minRmsDb) << "too quiet overall";
  if (c.kind == "button") {
    EXPECT_LE(seconds, gLimits.buttonMaxSeconds) << "a button sound is short";
  }
  if (c.maxSeconds > 0.0) {
    EXPECT_GE(seconds, c.minSeconds) << "shorter than required.txt allows";
    EXPECT_LE(seconds, c.maxSeconds) << "longer than required.txt allows";
  }
  if (c.kind == "loop") {
    const size_t window = static_cast<size_t>(gLimits.joinWindowSeconds * a.rate);
    for (size_t ch = 0; ch < a.channels.size(); ++ch) {
      const Join j =
          MeasureJoin(a.channels[ch], window, gLimits.joinStepPercentile, gLimits.joinMargin);
      EXPECT_LE(j.jump, j.allowed) << "clicks where the loop joins (channel " << ch << ")";
    }
  }
}

// Test names may hold only letters, digits and underscores, so the slash used elsewhere becomes an
// underscore.
std::string ClipName(const testing::TestParamInfo<RequiredClip>& info) {
  return info.param.folder + "_" + info.param.name;
}

// gtest evaluates ValuesIn(gClips) during InitGoogleTest, not at static initialisation, so it sees
// the list that main has loaded by then.
INSTANTIATE_TEST_SUITE_P(Required, Clip, testing::ValuesIn(gClips), ClipName);

TEST(ClipList, Reads) {
  // A list that failed to load leaves gClips empty, and the loops over it then check nothing; this
  // line reports the reason and fails the run.
  EXPECT_TRUE(gListError.empty()) << gListError;
  std::set<std::string> seen;
  for (const RequiredClip& c : gClips)
    EXPECT_TRUE(seen.insert(c.folder + "/" + c.name).second)
        << "listed twice: " << c.folder << "/" << c.name << " (line " << c.line << ")";
}

TEST(ClipList, EveryBuiltClipIsListed) {
  std::set<std::string> listed;
  for (const RequiredClip& c : gClips) listed.insert(c.folder + "/" + c.name);
  for (const auto& entry : fs::recursive_directory_iterator(gBuilt)) {
    if (entry.path().extension() != ".ogg") continue;
    const std::string key =
        entry.path().parent_path().filename().string() + "/" + entry.path().stem().string();
    EXPECT_TRUE(listed.count(key)) << key << " is built but not in required.txt";
  }
}

TEST(ClipList, DocsDescribeEveryClip) {
  std::ifstream in(gDocs);
  ASSERT_TRUE(in) << "cannot read " << gDocs;
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string docs = ss.str();
  // Searching with the backticks keeps a name from matching inside a longer one. The folder is not
  // compared.
  for (const RequiredClip& c : gClips)
    EXPECT_TRUE(docs.find("`" + c.name + "`") != std::string::npos)
        << gDocs << " does not describe `" << c.name << "`";
}

// Pure checks of the join measure itself, on made-up signals.
TEST(JoinMeasure, TellsSmoothFromClicking) {
  const double pi = 3.14159265358979323846;
  struct Case {
    const char* what;
    double cycles;  // over the whole signal
    bool clicks;
  };
  // With 50 periods the last sample lies one ordinary step before the first, about 0.0036, below
  // 1.5 times the typical step. At 50.37 the end lies 0.37 of a period in, a jump of about 0.36.
  // At 3.25 it ends at the crest, a jump of 0.5 against steps of at most 0.00023.
  const Case cases[] = {
      {"whole periods of a sine", 50.0, false},
      {"a sine cut mid-period", 50.37, true},
      {"a low sine cut mid-period", 3.25, true},
  };
  for (const Case& c : cases) {
    std::vector<float> x(44100);
    for (size_t i = 0; i < x.size(); ++i)
      x[i] = static_cast<float>(0.5 * std::sin(2 * pi * c.cycles * i / x.size()));
    const Join j = MeasureJoin(x, 882, 0.9, 1.5);
    EXPECT_EQ(j.jump > j.allowed, c.clicks) << c.what;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The clip table must be known before gtest registers the parameterised tests.
  std::vector<std::string> paths;
  // Arguments that start with --gtest are passed over here, so they may stand anywhere among the
  // three paths; InitGoogleTest still gets them through argv.
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]).rfind("--gtest", 0) != 0) paths.push_back(argv[i]);
  if (paths.size() != 3) {
    fprintf(stderr, "usage: %s BUILT_SOUND_DIR SOUND_SOURCE_DIR DOCS_FILE\n", argv[0]);
    return 2;
  }
  gBuilt = paths[0];
  gSource = paths[1];
  gDocs = paths[2];
  // The Clip tests cannot judge anything without the limits, so bad settings end the run before
  // gtest starts, unlike a bad list.
  try {
    gLimits = ReadLimits(gSource / "settings.json");
  } catch (const std::exception& e) {
    fprintf(stderr, "%s: %s\n", (gSource / "settings.json").c_str(), e.what());
    return 2;
  }
  gClips = ReadRequired(gSource / "required.txt", gListError);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
