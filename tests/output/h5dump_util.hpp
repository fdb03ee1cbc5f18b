// Looking into model data files written by the tests through the h5dump tool (h5dump of the
// data file tests).
#pragma once
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "datafile/xf_testutil.hpp"
#include "support/testutil.hpp"

namespace tavtest {

// Every dataset group under `label` of the file with its "DatasetUnits" text.
inline std::map<std::string, std::string> h5_units(const std::string& file, const std::string& label = "Simulation") {
  std::map<std::string, std::string> units;
  const std::string text = h5dump("-A", file);
  const std::string key = "GROUP \"";
  std::size_t p = text.find("GROUP \"" + label + "\"");
  if (p == std::string::npos) return units;
  for (p = text.find(key, p + 1); p != std::string::npos; p = text.find(key, p + 1)) {
    const std::size_t b = p + key.size();
    const std::string name = text.substr(b, text.find('"', b) - b);
    if (name == "PROPERTIES") continue;
    const std::size_t next = text.find(key, b);
    const std::size_t u = text.find("ATTRIBUTE \"DatasetUnits\"", b);
    std::string value = "?";
    if (u != std::string::npos && u < next) {
      const std::size_t q = text.find("(0): \"", u) + 6;
      value = text.substr(q, text.find('"', q) - q);
    }
    units[name] = value;
  }
  return units;
}

// The numbers of one dataset of the file, in storage order.
inline std::vector<double> h5_values(const std::string& file, const std::string& path) {
  std::vector<double> v;
  const std::string text = h5dump("-m %.9g -d " + path, file);
  std::size_t p = text.find("DATA {");
  if (p == std::string::npos) return v;
  const std::size_t end = text.find('}', p);
  for (p = text.find("):", p); p != std::string::npos && p < end; p = text.find("):", p)) {
    p += 2;
    const std::size_t stop = std::min(text.find('(', p), end);
    std::string row = text.substr(p, stop - p);
    for (char& c : row)
      if (c == ',') c = ' ';
    const char* s = row.c_str();
    char* e = nullptr;
    for (double x = std::strtod(s, &e); e != s; x = std::strtod(s, &e)) {
      v.push_back(x);
      s = e;
    }
  }
  return v;
}

}  // namespace tavtest
