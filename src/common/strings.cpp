/*
 * Splits, joins and tests file paths and edits short texts in place. Paths are handled as plain
 * text: a folder keeps its trailing separator, so that joining it to a name is simple
 * concatenation. as_folder supplies that separator, file_beside relies on it, and file_find builds
 * on file_beside before asking the disk.
 */
#include "common/strings.hpp"

#include <filesystem>
#include <system_error>

#include "base/fixfmt.hpp"

namespace tav {

namespace {
// Position (from 0) of the last folder separator, or npos.
std::size_t last_sep(std::string_view s) { return s.find_last_of("\\/"); }
}  // namespace

// Cuts at the last separator, then at the last dot: "run/a.b/grid.v2.h5" gives "run/a.b/",
// "grid.v2" and "h5". Without a dot in the file name, base is the whole name and ext is empty.
void fileparts(std::string_view name, std::string& folder, std::string& base, std::string& ext) {
  const std::string s = rtrim(name);
  folder.clear();
  ext.clear();
  const std::size_t p = last_sep(s);
  const std::size_t start = (p == std::string::npos) ? 0 : p + 1;
  folder = s.substr(0, start);
  base = s.substr(start);
  // A dot inside a folder name is never taken for the extension: look only past the separator.
  const std::size_t k = s.find_last_of('.');
  if (k != std::string::npos && k >= start) {
    ext = s.substr(k + 1);
    base = rtrim(std::string_view(s).substr(start, k - start));
  }
}

void filepath(std::string_view name, std::string& folder) {
  const std::string s = rtrim(name);
  const std::size_t p = last_sep(s);
  folder = (p == std::string::npos) ? std::string() : s.substr(0, p + 1);
}

void fileext(std::string_view name, std::string& ext) {
  ext.clear();
  const std::string s = rtrim(name);
  const std::size_t n = s.size();
  // Positions from 1; p = 0 when the name has no separator.
  std::size_t p = 0;
  if (std::size_t b = s.find('\\'); b != std::string::npos) p = b + 1;
  else if (std::size_t f = s.find('/'); f != std::string::npos) p = f + 1;
  // True for an empty name or one that ends at its first separator; ext stays empty.
  if (p >= n) return;
  const std::size_t k = s.find_last_of('.');
  if (k != std::string::npos && k + 1 > p) ext = s.substr(k + 1);
}

void underscore2blank(std::string& text) {
  for (char& c : text)
    if (c == '_') c = ' ';
}

void uppercase(std::string& text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

void lowercase(std::string& text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

// Clamps len to the text before stepping back over blanks, so the index stays in range: "ab  "
// with len 3 gives 2, a negative len gives 0.
int trim_len(std::string_view text, int len) {
  int n = len;
  if (n > static_cast<int>(text.size())) n = static_cast<int>(text.size());
  while (n > 0 && text[static_cast<std::size_t>(n - 1)] == ' ') --n;
  return n < 0 ? 0 : n;
}

// Keeps what lies between the first two quotes and drops the rest; text without a closing quote
// stays unchanged.
void strip_quotes(std::string& text) {
  const std::size_t n = rtrim(text).size();
  for (std::size_t i = 0; i + 1 < n; ++i) {
    if (text[i] != '"') continue;
    const std::size_t j = text.find('"', i + 1);
    if (j == std::string::npos || j >= n) return;
    text = text.substr(i + 1, j - i - 1);
    return;
  }
}

void file_delete(const std::string& name) {
  std::error_code ec;
  const std::string f = rtrim(name);
  // Missing names and folders are left alone; the error_code overloads report failures in ec,
  // which is dropped here.
  if (f.empty() || !std::filesystem::exists(f, ec) || std::filesystem::is_directory(f, ec)) return;
  std::filesystem::remove(f, ec);
}

bool file_is_absolute(std::string_view name) {
  if (name.empty()) return false;
  if (name[0] == '/' || name[0] == '\\') return true;
  const char c = name[0];
  return name.size() >= 2 && name[1] == ':' && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
}

std::string file_beside(std::string_view folder, std::string_view name) {
  std::string n = rtrim(name);
  if (n.empty() || file_is_absolute(n)) return n;
  // No separator is inserted, so folder must already end in one.
  return rtrim(folder) + n;
}

std::string file_find(std::string_view folder, std::string_view name) {
  std::string beside = file_beside(folder, name);
  std::error_code ec;
  const auto is_file = [&](const std::string& f) {
    return std::filesystem::exists(f, ec) && !std::filesystem::is_directory(f, ec);
  };
  if (is_file(beside)) return beside;
  std::string as_given = rtrim(name);
  if (!as_given.empty() && is_file(as_given)) return as_given;
  // Neither place has the file: the caller still gets a path and must handle the failed open.
  return beside;
}

std::string as_folder(std::string_view text) {
  std::string f(text);
  while (!f.empty() && f.back() == ' ') f.pop_back();
  // An empty folder stays empty, since a lone "/" would mean the root.
  if (!f.empty() && f.back() != '/' && f.back() != '\\') f += '/';
  return f;
}

bool file_exists(const std::string& name) {
  std::error_code ec;
  return !name.empty() && std::filesystem::is_regular_file(name, ec);
}

}  // namespace tav
