/*
 * Splits the arguments into an argv, enters the case folder, and runs the main routine between two
 * module resets while a Console captures its output.
 */
#include "support/run_in_process.hpp"

#include <filesystem>
#include <sstream>
#include <vector>

#include "run/run_main.hpp"
#include "support/module_reset.hpp"

namespace tavtest {

RunResult run_in_process(const std::string& args, const std::string& dir, const std::string& input) {
  std::vector<std::string> words{"tav"};
  std::istringstream in(args);
  for (std::string w; in >> w;) words.push_back(w);
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  // The program takes its relative file names from the folder it starts in.
  const std::filesystem::path home = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  RunResult r{0, {}};
  {
    Console con(input);
    reset_modules();
    r.status = tav::run_protected([&] { return tav::run_main(static_cast<int>(words.size()), argv.data()); });
    // Taken before the second reset, so the text holds only what was written up to the end of the
    // run.
    r.output = con.text();
    reset_modules();
  }
  std::filesystem::current_path(home);
  return r;
}

}  // namespace tavtest
