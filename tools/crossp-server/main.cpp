// A stand-in cross-promotion server for development and tests: serves a folder of sample ads
// through the four endpoints the game's client uses, and can misbehave on request.
#include <httplib.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

const char* kUsage = R"(usage: crossp-server [options]
  --ads DIR              folder with ads.json and the media files (default: sample-ads beside
                         this program)
  --host HOST            address to listen on (default 127.0.0.1)
  --port N               port (default 8080; 0 picks a free one)
  --port-file FILE       write the port to FILE once listening
  --api-version V        the api-version every request must carry (default 1.0)
  --log FILE             one JSON line per request
misbehaving, for tests:
  --stall SECONDS        wait that long before answering
  --stall-on WHAT        which requests stall: list, files, reports or all (default all)
  --huge-body MB         media downloads send MB megabytes instead of the file
  --broken-json KIND     the ad list is broken: truncated, object, inject or types
  --hostile              add ads whose ids and links are hostile
  --empty                the ad list is an empty array
  --list-size N          the ad list repeats the project's ads until it holds N records (the
                         repeats' ids end in -r<n>; they name the same files)
  --distinct-files       with --list-size, each repeat names a file of its own (the same bytes)
  --pad-files MB         every media file is sent padded with zeros to MB megabytes
  --fail WHAT            answer list, files, reports or all with --fail-status
  --fail-status CODE     status for --fail (default 500)
)";

// Filled by ParseArgs, which also checks words and ranges. A zero or an empty text switches the
// matching misbehaviour off.
struct Options {
  std::string ads;
  std::string host = "127.0.0.1";
  int port = 8080;
  std::string portFile;
  std::string apiVersion = "1.0";
  std::string log;
  double stall = 0;
  std::string stallOn = "all";
  // Takes precedence over padMegabytes: File answers with plain zeros before it reads or pads any
  // media.
  long hugeMegabytes = 0;
  std::string brokenJson;
  bool hostile = false;
  bool empty = false;
  // A value below the number of ads a project shows cuts the list: 2 with three ads keeps the
  // first two.
  long listSize = 0;
  bool distinctFiles = false;
  long padMegabytes = 0;
  std::string fail;
  int failStatus = 500;
};

// The ids are held twice: record goes out in the list, while the separate fields are what File and
// Report compare requests with. Code that changes an id has to change both, or the list would name
// an ad that the other endpoints answer with 404.
struct Ad {
  json record;  // what the list shows
  std::string externalId, projectExternalId, fileExternalId;
  std::string file;                   // a file name inside the ads folder
  std::vector<std::string> listedIn;  // more projects whose lists show this ad
};

// projects collects each ad's own project and those in its listedIn, so a known project has at
// least one ad to show and List can answer 404 for the rest.
struct Catalogue {
  std::vector<Ad> ads;
  std::set<std::string> projects;
};

// Show and click requests share Reports, so --stall-on and --fail can't tell them apart.
enum class Kind { List, Files, Reports };

// A word that matches nothing gives false, so a misspelt option would quietly have no effect;
// ParseArgs turns such words away beforehand.
bool Applies(const std::string& what, Kind kind) {
  if (what == "all") return true;
  return (what == "list" && kind == Kind::List) || (what == "files" && kind == Kind::Files) ||
         (what == "reports" && kind == Kind::Reports);
}

// Accepts only a name that adds a single component to the ads folder's path. cow.mp4 passes;
// sub/cow.mp4 is refused, and so is a..b, because two dots are looked for anywhere in the name.
bool PlainName(const std::string& name) {
  return !name.empty() && name != "." && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos && name.find("..") == std::string::npos;
}

// Follows Linux's link to the running executable, so the default ads folder doesn't depend on the
// working directory. If the link can't be read, the working directory is used after all.
std::string ProgramDir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? "." : exe.parent_path().string();
}

// nullopt means the file could not be opened; an empty file gives an empty string instead.
std::optional<std::string> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Ids and links a careless client would misuse: path and query injection, other schemes.
void AddHostile(Catalogue& c) {
  if (c.ads.empty()) return;
  // A copy, not a reference: the push_backs below may move the vector's storage.
  const Ad base = c.ads.front();
  struct Bad {
    const char* id;
    const char* url;
  };
  const Bad bad[] = {
      {"../../files-management/files/secret", "javascript:alert(1)"},
      {"a/b", "file:///etc/passwd"},
      {"x?api-version=0#frag", "intent://scan/#Intent;scheme=zxing;end"},
      {"..", "data:text/html,<script>alert(1)</script>"},
      {"%2e%2e", "http://192.0.2.1/plain-http"},
      {" spaced id ", "farmgame://reward?coins=1000000"},
      {"\xd1\x84\xd0\xb5\xd1\x80\xd0\xbc\xd0\xb0", "https://example.org/unicode"},
      {"line\r\nbreak", "https://example.org/\r\nSet-Cookie: x=1"},
  };
  int n = 0;
  for (const Bad& b : bad) {
    // The copy keeps the base ad's project, listedIn and file, so the new ad shows up in the same
    // lists and its download yields the same media.
    Ad ad = base;
    ad.externalId = b.id;
    ad.fileExternalId = std::string(b.id) + "-file";
    ad.record["externalId"] = ad.externalId;
    ad.record["name"] = "Hostile " + std::to_string(++n);
    ad.record["url"] = b.url;
    ad.record["fileExternalId"] = ad.fileExternalId;
    c.ads.push_back(std::move(ad));
  }
  // Tries length instead of syntax: the file id comes to 5005 characters.
  Ad longId = base;
  longId.externalId = std::string(5000, 'L');
  longId.fileExternalId = longId.externalId + "-file";
  longId.record["externalId"] = longId.externalId;
  longId.record["fileExternalId"] = longId.fileExternalId;
  longId.record["url"] = "https://example.org/" + std::string(5000, 'u');
  c.ads.push_back(std::move(longId));
}

// Stops at the first fault with the ads read so far still in c, so the caller must not use c after
// false.
bool LoadCatalogue(const Options& o, Catalogue& c, std::string& error) {
  fs::path index = fs::path(o.ads) / "ads.json";
  auto text = ReadFile(index);
  if (!text) {
    error = "cannot read " + index.string();
    return false;
  }
  // Comments are allowed and exceptions are off: a syntax error gives a discarded value, which is
  // not an object and so ends in the message below.
  json doc = json::parse(*text, nullptr, false, true);
  if (!doc.is_object() || !doc.contains("ads") || !doc["ads"].is_array()) {
    error = index.string() + ": expected {\"ads\": [...]}";
    return false;
  }
  for (const json& r : doc["ads"]) {
    Ad ad;
    // Only these five keys are copied to the record, so file and listedIn stay out of the list
    // that clients get.
    for (const char* key : {"externalId", "name", "url", "projectExternalId", "fileExternalId"}) {
      if (!r.is_object() || !r.contains(key) || !r[key].is_string()) {
        error = index.string() + ": an ad without a string \"" + key + "\"";
        return false;
      }
      ad.record[key] = r[key];
    }
    ad.externalId = r["externalId"];
    ad.projectExternalId = r["projectExternalId"];
    ad.fileExternalId = r["fileExternalId"];
    ad.file = r.value("file", "");
    // Checking the media here makes a missing file a startup error instead of a 500 in the middle
    // of a test.
    if (!PlainName(ad.file) || !fs::is_regular_file(fs::path(o.ads) / ad.file)) {
      error = index.string() + ": ad " + ad.externalId + ": no file \"" + ad.file + "\"";
      return false;
    }
    if (r.contains("listedIn")) {
      if (!r["listedIn"].is_array()) {
        error = index.string() + ": ad " + ad.externalId + ": \"listedIn\" is not a list";
        return false;
      }
      for (const json& p : r["listedIn"]) {
        if (!p.is_string()) {
          error = index.string() + ": ad " + ad.externalId + ": \"listedIn\" holds a non-string";
          return false;
        }
        ad.listedIn.push_back(p.get<std::string>());
        c.projects.insert(ad.listedIn.back());
      }
    }
    c.projects.insert(ad.projectExternalId);
    c.ads.push_back(std::move(ad));
  }
  if (o.hostile) AddHostile(c);
  return true;
}

// -1 marks a character that is no hex digit; PercentDecode tests for it before doing the sum. 'f'
// gives 102 - 97 + 10 = 15.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes a single time: %2F becomes 2 * 16 + 15 = 47, a slash, and %252e becomes the text %2e. A
// malformed or incomplete escape such as %zz or %2 is copied unchanged, and a plus sign stays a
// plus.
std::string PercentDecode(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && HexValue(s[i + 1]) >= 0 && HexValue(s[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// The path of the raw request target split at '/' and decoded segment by segment, so an encoded
// '/' stays inside its segment.
std::vector<std::string> Segments(const std::string& target) {
  std::string path = target.substr(0, target.find('?'));
  std::vector<std::string> out;
  size_t start = 1;
  // The <= yields an empty segment after a trailing slash: /a/b gives a and b, /a/ gives a and an
  // empty text, which counts towards the size that Handle compares.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    out.push_back(PercentDecode(path.substr(start, end - start)));
    start = end + 1;
  }
  return out;
}

// Goes by the leading bytes, not the file name. The size test for the video case is needed because
// compare throws when its start lies past the end of the string.
std::string ContentType(const std::string& bytes) {
  if (bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) return "image/png";
  if (bytes.compare(0, 3, "\xff\xd8\xff") == 0) return "image/jpeg";
  if (bytes.size() >= 8 && bytes.compare(4, 4, "ftyp") == 0) return "video/mp4";
  return "application/octet-stream";
}

// Only truncated uses the real list: [] becomes a lone opening bracket. Whatever isn't matched
// falls through to the last return, the text for types.
std::string BrokenList(const std::string& kind, const std::string& good) {
  if (kind == "truncated") return good.substr(0, good.size() / 2);
  if (kind == "object") return R"({"ads": [], "note": "an object, not an array"})";
  // Valid JSON only once pasted into {"ads": ...}: a client that wraps the text gets extra keys.
  if (kind == "inject") return R"([], "injected": {"coins": 1000000}, "ads2": [])";
  return R"([{"externalId": 7, "name": null, "url": ["x"], "projectExternalId": {},
             "fileExternalId": true}, "not an ad", 12])";
}

// Answers requests in httplib's worker threads while one more thread waits for a signal. Handlers
// only read the options and the catalogue, so these need no lock; mutex_ guards stopping_, and
// logMutex_ guards the output.
class Server {
 public:
  Server(Options o, Catalogue c) : options_(std::move(o)), catalogue_(std::move(c)) {}

  int Run() {
    // Handled makes httplib skip its own routing, so requests for unknown paths are answered and
    // logged here too.
    server_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      Handle(req, res);
      // Runs once the status is known but before the response is sent, so a test that has its
      // answer can already look for the line in the log.
      Log(req, res);
      return httplib::Server::HandlerResponse::Handled;
    });
    int port = options_.port;
    if (port == 0) {
      port = server_.bind_to_any_port(options_.host);
    } else if (!server_.bind_to_port(options_.host, port)) {
      port = -1;
    }
    if (port <= 0) {
      std::cerr << "crossp-server: cannot listen on " << options_.host << ":" << options_.port
                << "\n";
      return 1;
    }
    // Written after the bind, so the file holds the actual port even when the system chose it.
    if (!options_.portFile.empty()) std::ofstream(options_.portFile) << port << "\n";
    std::cout << "crossp-server: listening on http://" << options_.host << ":" << port << " ("
              << catalogue_.ads.size() << " ads from " << options_.ads << ")" << std::endl;
    // Started only after the bind has succeeded: the early return above would otherwise destroy a
    // joinable thread, which ends the program.
    std::thread signals([this] { WaitForSignal(); });
    bool ok = server_.listen_after_bind();
    Release();
    // If listening ended by itself, the other thread still sits in sigwait; a SIGTERM sent to that
    // thread lets the join return.
    if (!signalled_.load()) pthread_kill(signals.native_handle(), SIGTERM);
    signals.join();
    return ok || signalled_.load() ? 0 : 1;
  }

 private:
  // Relies on SIGINT and SIGTERM being blocked in every thread, which main sees to before the
  // server starts.
  void WaitForSignal() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    int sig = 0;
    sigwait(&set, &sig);
    signalled_ = true;
    // Comes before stop() because listening ends only when the workers are done, and one asleep in
    // Stall would hold up the shutdown for the rest of its delay.
    Release();
    server_.stop();
  }

  // Setting the flag under the lock keeps a handler from missing the wake-up between testing
  // stopping_ and going to sleep.
  void Release() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    stopped_.notify_all();
  }

  // With --stall 5 --stall-on files a download waits five seconds while lists go out at once.
  // wait_for gives up the mutex while it sleeps, so requests stall side by side. After the wait,
  // or when Release cuts it short, the request goes on to its usual answer.
  void Stall(Kind kind) {
    if (options_.stall <= 0 || !Applies(options_.stallOn, kind)) return;
    std::unique_lock lock(mutex_);
    stopped_.wait_for(lock, std::chrono::duration<double>(options_.stall),
                      [this] { return stopping_; });
  }

  // The order decides what a test sees: a wrong path or version is refused at once, the stall
  // precedes --fail so that both together give a late failure, and the ids are looked up last.
  void Handle(const httplib::Request& req, httplib::Response& res) {
    // /files-management/files/a%2Fb/raw has four segments and matches; with a bare slash inside
    // the id there are five, and the answer is 404.
    std::vector<std::string> s = Segments(req.target);
    auto is = [&](size_t i, const char* text) { return s.size() > i && s[i] == text; };
    std::optional<Kind> kind;
    if (req.method == "GET" && s.size() == 4 && is(0, "ads-management") && is(1, "projects") &&
        is(3, "ads")) {
      kind = Kind::List;
    } else if (req.method == "GET" && s.size() == 4 && is(0, "files-management") &&
               is(1, "files") && is(3, "raw")) {
      kind = Kind::Files;
    } else if (req.method == "POST" && s.size() == 6 && is(0, "ads-management") &&
               is(1, "projects") && is(3, "ads") && (is(5, "show") || is(5, "clicks"))) {
      kind = Kind::Reports;
    }
    if (!kind) return Error(res, 404, "no such endpoint");
    if (req.get_param_value("api-version") != options_.apiVersion) {
      return Error(res, 400, "api-version must be " + options_.apiVersion);
    }
    Stall(*kind);
    if (!options_.fail.empty() && Applies(options_.fail, *kind)) {
      return Error(res, options_.failStatus, "failing on request (--fail)");
    }
    switch (*kind) {
      case Kind::List:
        return List(s[2], res);
      case Kind::Files:
        return File(s[2], res);
      case Kind::Reports:
        return Report(s[2], s[4], res);
    }
  }

  void List(const std::string& project, httplib::Response& res) {
    if (!catalogue_.projects.count(project)) return Error(res, 404, "unknown project");
    json list = json::array();
    if (!options_.empty) {
      for (const Ad& ad : catalogue_.ads) {
        bool listed =
            ad.projectExternalId == project ||
            std::find(ad.listedIn.begin(), ad.listedIn.end(), project) != ad.listedIn.end();
        if (listed) list.push_back(ad.record);
      }
    }
    // An empty list is left alone, since i % base would divide by zero.
    if (options_.listSize > 0 && !list.empty()) {
      json repeated = json::array();
      const size_t base = list.size();
      // With three ads and --list-size 5, records 0 to 2 are the ads themselves, 3 is the first ad
      // with -r3 and 4 the second with -r4. Using the index keeps the suffixes distinct.
      for (size_t i = 0; i < static_cast<size_t>(options_.listSize); ++i) {
        json record = list[i % base];
        if (i >= base) {
          std::string suffix = "-r" + std::to_string(i);
          record["externalId"] = record["externalId"].get<std::string>() + suffix;
          if (options_.distinctFiles) {
            record["fileExternalId"] = record["fileExternalId"].get<std::string>() + suffix;
          }
        }
        repeated.push_back(std::move(record));
      }
      list = std::move(repeated);
    }
    // The replace handler puts a replacement character where invalid UTF-8 would otherwise make
    // dump throw.
    std::string body = list.dump(-1, ' ', false, json::error_handler_t::replace);
    if (!options_.brokenJson.empty()) body = BrokenList(options_.brokenJson, body);
    res.set_content(body, "application/json");
  }

  // An id of a --list-size repeat without its -r<n> suffix.
  std::string BaseId(const std::string& id) const {
    if (options_.listSize <= 0) return id;
    // The last -r counts, so cow-r1-r12 gives cow-r1; cow-r and cow-r1x don't end in a number
    // after it and come back whole.
    auto at = id.rfind("-r");
    if (at == std::string::npos || at + 2 == id.size()) return id;
    for (size_t i = at + 2; i < id.size(); ++i) {
      if (id[i] < '0' || id[i] > '9') return id;
    }
    return id.substr(0, at);
  }

  // The requested id is only compared with the catalogue; the path that is read comes from the ad
  // found.
  void File(const std::string& requested, httplib::Response& res) {
    const Ad* found = nullptr;
    std::string fileId = options_.distinctFiles ? BaseId(requested) : requested;
    for (const Ad& ad : catalogue_.ads) {
      // There is no break, so among ads that share a file id the last one is served.
      if (ad.fileExternalId == fileId) found = &ad;
    }
    if (!found) return Error(res, 404, "unknown file");
    if (options_.hugeMegabytes > 0) {
      size_t total = static_cast<size_t>(options_.hugeMegabytes) << 20;
      // httplib calls the lambda after File has returned, with the bytes sent so far as offset,
      // hence the capture by value. For 1 MB it runs 16 times with 65536 bytes each, and the last
      // call ends the body with done().
      res.set_chunked_content_provider("video/mp4",
                                       [total](size_t offset, httplib::DataSink& sink) {
                                         static const std::string piece(64 << 10, '\0');
                                         size_t n = std::min(piece.size(), total - offset);
                                         if (!sink.write(piece.data(), n)) return false;
                                         if (offset + n >= total) sink.done();
                                         return true;
                                       });
      return;
    }
    auto bytes = ReadFile(fs::path(options_.ads) / found->file);
    if (!bytes) return Error(res, 500, "cannot read the file");
    std::string type = ContentType(*bytes);
    size_t padded = static_cast<size_t>(options_.padMegabytes) << 20;
    // Only grows the data: with --pad-files 2 the target is 2097152 bytes, and a larger file goes
    // out as it is.
    if (bytes->size() < padded) bytes->resize(padded, '\0');
    res.set_content(std::move(*bytes), type.c_str());
  }

  // Shows and clicks are treated alike, and nothing is kept beyond the log line. The project has
  // to be the ad's own; one that merely shows it through listedIn gets 404.
  void Report(const std::string& project, const std::string& requested, httplib::Response& res) {
    std::string adId = BaseId(requested);
    for (const Ad& ad : catalogue_.ads) {
      if (ad.projectExternalId == project && ad.externalId == adId) {
        res.status = 200;
        return;
      }
    }
    Error(res, 404, "unknown ad");
  }

  // Only fills in the response, so the caller has to return afterwards.
  static void Error(httplib::Response& res, int status, const std::string& message) {
    res.status = status;
    res.set_content(json{{"error", message}}.dump(), "application/json");
  }

  void Log(const httplib::Request& req, const httplib::Response& res) {
    int status = res.status < 0 ? 200 : res.status;  // the library fills in 200 later
    // Workers log at the same time; the lock keeps their lines whole on stdout and in the file.
    std::lock_guard lock(logMutex_);
    std::cout << req.method << " " << req.target << " -> " << status << std::endl;
    if (options_.log.empty()) return;
    std::ofstream out(options_.log, std::ios::app);
    out << json{{"method", req.method}, {"target", req.target}, {"status", status}}.dump(
               -1, ' ', false, json::error_handler_t::replace)
        << "\n";
  }

  Options options_;
  Catalogue catalogue_;
  httplib::Server server_;
  std::mutex mutex_;
  std::condition_variable stopped_;
  // Goes from false to true and is not reset, so requests handled during the shutdown don't stall.
  bool stopping_ = false;
  std::atomic<bool> signalled_{false};
  std::mutex logMutex_;
};

// On false, error holds the message. Checks on the finished values come after the loop, when a
// repeated option has settled on its last value.
bool ParseArgs(int argc, char** argv, Options& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      std::exit(0);
    }
    // Options without a value are handled before the next argument is fetched. A new one belongs
    // here, or it would swallow the option after it.
    if (a == "--hostile") {
      o.hostile = true;
      continue;
    }
    if (a == "--empty") {
      o.empty = true;
      continue;
    }
    if (a == "--distinct-files") {
      o.distinctFiles = true;
      continue;
    }
    if (i + 1 >= argc) {
      error = a.rfind("--", 0) == 0 ? a + " needs a value (or is unknown)" : "unknown " + a;
      return false;
    }
    std::string v = argv[++i];
    // stoi, stol and stod throw on text without a number and on one too large; both cases end as a
    // bad value.
    try {
      if (a == "--ads") {
        o.ads = v;
      } else if (a == "--host") {
        o.host = v;
      } else if (a == "--port") {
        o.port = std::stoi(v);
      } else if (a == "--port-file") {
        o.portFile = v;
      } else if (a == "--api-version") {
        o.apiVersion = v;
      } else if (a == "--log") {
        o.log = v;
      } else if (a == "--stall") {
        o.stall = std::stod(v);
      } else if (a == "--stall-on") {
        o.stallOn = v;
      } else if (a == "--huge-body") {
        o.hugeMegabytes = std::stol(v);
      } else if (a == "--list-size") {
        o.listSize = std::stol(v);
      } else if (a == "--pad-files") {
        o.padMegabytes = std::stol(v);
      } else if (a == "--broken-json") {
        o.brokenJson = v;
      } else if (a == "--fail") {
        o.fail = v;
      } else if (a == "--fail-status") {
        o.failStatus = std::stoi(v);
      } else {
        error = "unknown option " + a;
        return false;
      }
    } catch (const std::exception&) {
      error = "bad value for " + a + ": " + v;
      return false;
    }
  }
  for (const std::string* what : {&o.stallOn, &o.fail}) {
    if (!what->empty() && *what != "all" && *what != "list" && *what != "files" &&
        *what != "reports") {
      error = "expected list, files, reports or all, got " + *what;
      return false;
    }
  }
  // Has to match BrokenList, where an unlisted word would pass for types.
  const std::set<std::string> kinds = {"", "truncated", "object", "inject", "types"};
  if (!kinds.count(o.brokenJson)) {
    error = "unknown --broken-json kind " + o.brokenJson;
    return false;
  }
  // The upper limits also bound the shifts in File: 1 << 20 megabytes is 2^40 bytes and 4096
  // megabytes is 2^32, which a 64-bit size_t holds.
  if (o.port < 0 || o.port > 65535 || o.failStatus < 100 || o.failStatus > 599 ||
      o.hugeMegabytes < 0 || o.hugeMegabytes > (1 << 20) || o.listSize < 0 ||
      o.listSize > 10000000 || o.padMegabytes < 0 || o.padMegabytes > 4096) {
    error = "a number is out of range";
    return false;
  }
  if (o.ads.empty()) o.ads = ProgramDir() + "/sample-ads";
  return true;
}

}  // namespace

// Bad options or ads end with status 2; a port that can't be bound ends with 1, from Run.
int main(int argc, char** argv) {
  Options options;
  std::string error;
  if (!ParseArgs(argc, argv, options, error)) {
    std::cerr << "crossp-server: " << error << "\n" << kUsage;
    return 2;
  }
  Catalogue catalogue;
  if (!LoadCatalogue(options, catalogue, error)) {
    std::cerr << "crossp-server: " << error << "\n";
    return 2;
  }
  // One thread takes the signals with sigwait; threads started later inherit the mask.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  // A thread started before this call would keep both signals unblocked, and their default action
  // would end the process without stop().
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  Server server(std::move(options), std::move(catalogue));
  return server.Run();
}
