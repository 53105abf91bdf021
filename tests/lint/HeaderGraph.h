#pragma once
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace farm::lint {

// The folder a file under src/ belongs to: its top folder ("platform", "shell", "hub" ...), and
// for a mini-game's own files "minigames/<game>".
inline std::string FolderOf(const std::string& relative) {
  auto slash = relative.find('/');
  if (slash == std::string::npos) return "";
  std::string top = relative.substr(0, slash);
  if (top != "minigames") return top;
  auto next = relative.find('/', slash + 1);
  if (next == std::string::npos) return top;
  return relative.substr(0, next);
}

// One include between folders: `header` (under src/) includes `included`.
struct IncludeEdge {
  std::string from, to;
  std::string header, included;
};

// Every #include "..." of every header (.h) under `srcRoot` that crosses folders.
inline std::vector<IncludeEdge> ReadHeaderEdges(const std::filesystem::path& srcRoot) {
  namespace fs = std::filesystem;
  static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
  std::vector<IncludeEdge> edges;
  for (const auto& entry : fs::recursive_directory_iterator(srcRoot)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".h") continue;
    const std::string header = fs::relative(entry.path(), srcRoot).generic_string();
    std::ifstream in(entry.path());
    std::string line;
    std::smatch m;
    while (std::getline(in, line)) {
      if (!std::regex_search(line, m, include)) continue;
      std::string included = m[1];
      std::string from = FolderOf(header), to = FolderOf(included);
      if (from.empty() || to.empty() || from == to) continue;
      edges.push_back({from, to, header, included});
    }
  }
  std::sort(edges.begin(), edges.end(), [](const IncludeEdge& a, const IncludeEdge& b) {
    return std::tie(a.from, a.to, a.header, a.included) <
           std::tie(b.from, b.to, b.header, b.included);
  });
  return edges;
}

// A cycle of the folder graph, as its folders with the first one again at the end
// ({"framework", "shell", "framework"}); empty when the graph is acyclic.
inline std::vector<std::string> FindCycle(const std::vector<IncludeEdge>& edges) {
  std::map<std::string, std::set<std::string>> next;
  for (const IncludeEdge& e : edges) {
    next[e.from].insert(e.to);
    next[e.to];
  }
  std::map<std::string, int> state;  // 0 unseen, 1 on the path, 2 done
  std::vector<std::string> path, cycle;
  std::function<bool(const std::string&)> visit = [&](const std::string& f) {
    state[f] = 1;
    path.push_back(f);
    for (const std::string& t : next[f]) {
      if (state[t] == 1) {
        auto start = std::find(path.begin(), path.end(), t);
        cycle.assign(start, path.end());
        cycle.push_back(t);
        return true;
      }
      if (state[t] == 0 && visit(t)) return true;
    }
    path.pop_back();
    state[f] = 2;
    return false;
  };
  for (auto& [folder, targets] : next) {
    if (state[folder] == 0 && visit(folder)) return cycle;
  }
  return {};
}

// The cycle with the headers that make each of its steps, one step a line.
inline std::string DescribeCycle(const std::vector<std::string>& cycle,
                                 const std::vector<IncludeEdge>& edges) {
  std::string out;
  for (size_t i = 0; i + 1 < cycle.size(); ++i) {
    out += cycle[i] + " -> " + cycle[i + 1] + ":";
    for (const IncludeEdge& e : edges) {
      if (e.from == cycle[i] && e.to == cycle[i + 1]) {
        out += " " + e.header + " includes " + e.included + ";";
      }
    }
    out += "\n";
  }
  return out;
}

}  // namespace farm::lint
