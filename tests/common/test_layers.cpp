// The layer map: every folder under src/ sits on a floor of the ```layers table of
// docs/DESIGN.md and includes only folders on lower floors. Reads every quoted #include of every
// source and header under src/ and names the file and line of each one that reaches sideways or
// up, every folder that has no floor, and every floor entry that names no folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kRoot = TAV_SOURCE_DIR;

// Floor of each folder from the ```layers block: lines "floor folder folder ...".
std::map<std::string, int> read_layers(std::vector<std::string>& problems) {
  std::map<std::string, int> floors;
  std::ifstream in(kRoot / "docs" / "DESIGN.md");
  if (!in) {
    problems.push_back("docs/DESIGN.md: cannot be read");
    return floors;
  }
  std::string line;
  bool inside = false;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    if (!inside) {
      inside = line.rfind("```layers", 0) == 0;
      continue;
    }
    if (line.rfind("```", 0) == 0) return floors;
    std::istringstream words(line);
    int floor = 0;
    if (!(words >> floor)) {
      problems.push_back("docs/DESIGN.md:" + std::to_string(n) + ": layer line without a floor number: " + line);
      continue;
    }
    std::string folder;
    while (words >> folder) {
      if (floors.count(folder))
        problems.push_back("docs/DESIGN.md:" + std::to_string(n) + ": folder " + folder + " on two floors");
      floors[folder] = floor;
    }
  }
  problems.push_back("docs/DESIGN.md: no complete ```layers block");
  return floors;
}

// Every include-rule breach under src/, one line each: "file:line: ...".
std::vector<std::string> layer_problems() {
  std::vector<std::string> problems;
  const std::map<std::string, int> floors = read_layers(problems);
  if (floors.empty()) return problems;

  const fs::path src = kRoot / "src";
  for (const fs::directory_entry& d : fs::directory_iterator(src))
    if (d.is_directory() && !floors.count(d.path().filename().string()))
      problems.push_back("src/" + d.path().filename().string() + ": folder has no floor in the layer map");
  // A floor that names a folder the tree does not have misleads a reader of the map.
  for (const auto& [folder, floor] : floors)
    if (!fs::is_directory(src / folder))
      problems.push_back("docs/DESIGN.md: the layer map puts folder " + folder + " on floor " +
                         std::to_string(floor) + ", but src/" + folder + " does not exist");

  const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
  std::vector<fs::path> files;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(src))
    if (e.is_regular_file() && (e.path().extension() == ".cpp" || e.path().extension() == ".hpp"))
      files.push_back(e.path());
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    const fs::path rel = fs::relative(file, src);
    const std::string from = rel.begin()->string();
    const auto own = floors.find(from);
    if (own == floors.end()) continue;  // reported above
    std::ifstream in(file);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
      ++n;
      std::smatch m;
      if (!std::regex_search(line, m, include)) continue;
      const std::string target = m[1].str();
      const std::string where = "src/" + rel.generic_string() + ":" + std::to_string(n) + ": ";
      const auto slash = target.find('/');
      if (slash == std::string::npos) {
        problems.push_back(where + "include \"" + target + "\" names no folder");
        continue;
      }
      const std::string to = target.substr(0, slash);
      if (to == from) continue;
      const auto other = floors.find(to);
      if (other == floors.end())
        problems.push_back(where + "includes " + target + " from folder " + to + ", which has no floor");
      else if (other->second >= own->second)
        problems.push_back(where + from + " (floor " + std::to_string(own->second) + ") includes " + target +
                           " (floor " + std::to_string(other->second) + ")");
    }
  }
  return problems;
}

TEST(Layers, EveryIncludeReachesALowerFloor) {
  const std::vector<std::string> problems = layer_problems();
  std::string text;
  for (const std::string& p : problems) text += p + "\n";
  EXPECT_TRUE(problems.empty()) << text;
}

}  // namespace
