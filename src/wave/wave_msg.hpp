// Console and log lines of the wave model: free-format lines (a leading blank, then the items
// separated by blanks), the copy to the log that a coupled run asks for, and the stop on bad
// input that names the file, the line and its text.
#pragma once
#include <initializer_list>
#include <string>

#include "base/types.hpp"

namespace tav {

class CardFile;

// One item of a free-format line: a text as it stands, an integer in its shortest width, a real
// in the shortest form that reads back to the same value.
struct WaveItem {
  std::string text;
  WaveItem(const char* s) : text(s) {}          // NOLINT: implicit by design
  WaveItem(const std::string& s) : text(s) {}   // NOLINT
  WaveItem(int v);                              // NOLINT
  WaveItem(long long v);                        // NOLINT
  WaveItem(float v);                            // NOLINT
  WaveItem(double v);                           // NOLINT
};

// The free-format line of the items: a leading blank, items separated by one blank (none after
// a text that already ends in a blank, or before one that begins with one).
std::string wave_free(std::initializer_list<WaveItem> items);

// A line to the console only.
void wave_say(const std::string& line);
// A line to the console and, in a coupled run, to the log as well.
void wave_say_log(const std::string& line);
// A line to the log only (opened for it when the caller has not kept it open).
void wave_log(const std::string& line);

// Stops the run on an item of `file` that could not be read with the free-format status given:
// names what was being read and the file, and either the end of the file or the number and
// text of the line just read.
[[noreturn]] void wave_read_error(const std::string& what, const CardFile& file, int status);

}  // namespace tav
