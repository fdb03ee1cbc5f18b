// Small helpers shared by the tests: a temporary folder, console capture and console input,
// file reading, and running the built tav program.
#pragma once
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/diag.hpp"

namespace tavtest {

// True when part occurs in text (console output, a log, a dump).
inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
// How many times part occurs in text (overlapping occurrences counted).
inline std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
  return n;
}

// A fresh folder under the system temporary folder, removed with its contents at the end.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tavtest-XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    char* p = mkdtemp(buf.data());
    path_ = p ? p : tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  // The folder with its trailing separator, as the model keeps folder names.
  std::string folder() const { return path_.string() + "/"; }
  std::string write(const std::string& name, const std::string& text) const {
    std::string f = file(name);
    std::ofstream(f, std::ios::binary) << text;
    return f;
  }

 private:
  std::filesystem::path path_;
};

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream ss(text);
  std::string l;
  while (std::getline(ss, l)) out.push_back(l);
  return out;
}

// Sends console output to a temporary file for the lifetime of the object; feeds console input
// from a given text.
class Console {
 public:
  explicit Console(const std::string& input = "") {
    out_ = std::tmpfile();
    in_ = std::tmpfile();
    std::fputs(input.c_str(), in_);
    std::rewind(in_);
    tav::diag.console = out_;
    tav::diag.input = in_;
  }
  ~Console() {
    tav::diag.console = nullptr;
    tav::diag.input = nullptr;
    std::fclose(out_);
    std::fclose(in_);
  }
  std::string text() {
    std::fflush(out_);
    long n = std::ftell(out_);
    std::string s(static_cast<std::size_t>(n), '\0');
    std::rewind(out_);
    std::size_t got = std::fread(s.data(), 1, s.size(), out_);
    s.resize(got);
    std::fseek(out_, 0, SEEK_END);
    return s;
  }
  std::vector<std::string> lines() { return split_lines(text()); }

 private:
  std::FILE* out_;
  std::FILE* in_;
};

// Runs a shell command (h5dump, h5ls) and returns its standard output and error together.
inline std::string command_output(const std::string& cmd) {
  std::string text;
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  if (!p) return text;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
  pclose(p);
  return text;
}

// Number of occurrences of part in text.
inline std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
  return n;
}

// The numbers of a blank-separated text, in order, up to the first item that is not one.
inline std::vector<double> numbers_of(const std::string& text) {
  std::istringstream in(text);
  std::vector<double> v;
  double x;
  while (in >> x) v.push_back(x);
  return v;
}

// The boundary summary of a console or log text: the line "  Boundaries" and the lines indented
// by four or more blanks that follow it.
inline std::vector<std::string> boundary_summary(const std::string& text) {
  std::vector<std::string> b;
  bool in = false;
  for (const std::string& l : split_lines(text)) {
    if (l == "  Boundaries") in = true;
    else if (in && l.rfind("    ", 0) != 0) break;
    if (in) b.push_back(l);
  }
  return b;
}

struct RunResult {
  int status;
  std::string output;
};

// Runs the built program with the given arguments in the given folder, feeding the input text;
// captures standard output and standard error together.
inline RunResult run_tav(const std::string& args, const std::string& dir, const std::string& input = "") {
  std::string inpath = dir + "/.stdin";
  std::ofstream(inpath) << input;
  std::string cmd = "cd '" + dir + "' && '" + std::string(TAV_EXE) + "' " + args + " < '" + inpath + "' 2>&1";
  RunResult r{0, {}};
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return {-1, {}};
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

}  // namespace tavtest
