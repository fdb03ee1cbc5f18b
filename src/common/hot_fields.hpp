// Rows of the hot-start field table. A module whose state must survive a restart gives one row
// per field (a family of datasets: the face fluxes, the concentration of each class) in a
// function of its own folder (flow_hot_fields, sed_hot_fields, ...); output/hot_fields.cpp
// gathers them in one module table, and the hot-start writer and reader walk it. A new module's
// state reaches the hot-start file through its rows and one row of that table.
#pragma once
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/array.hpp"
#include "base/types.hpp"
#include "common/card_values.hpp"

namespace tav {

// What a dataset of the hot-start file holds.
enum class HotShape : unsigned char {
  kCells,   // one value per active cell
  kVector,  // two components per active cell
  kPoints,  // values of points of their own (not grid cells), as many as the run has
};

// One dataset a field writes: its name and unit and how its values are got from the state.
struct HotDataset {
  std::string name;
  std::string unit;
  HotShape shape = HotShape::kCells;
  // The values into `buf`: cells 1..ncells (the x component of a vector), or for points a new
  // array of one value per point.
  std::function<void(Array1<real>&)> get;
  std::function<void(Array1<real>&)> get_y;  // the y component of a vector
};

// How the reader brings a field back. A plain field is one dataset read into one array, checked
// against its range; a missing one leaves the array or fills it, with the row's warning. The
// others have readers of their own in the hot-start reader: names tried in turn, one dataset
// derived from another, fallbacks formed from other datasets of the file.
enum class HotRead : unsigned char {
  kPlain,
  kLevel,          // water level (several names) and pressure, each formed from the other
  kVelocity,       // current velocity, or its components u and v
  kWet,            // wet flags
  kFlux,           // face fluxes, face by face up to the first missing one
  kGhostLevels,    // levels of the ghost cells of the boundary strings
  kBed,            // bed elevation as depths, with the double-precision remainder
  kConcentration,  // sediment concentration, in total or by class
  kBedLayers,      // thickness and composition of the bed layers
};

// One field of a module's state that the hot-start file carries.
struct HotField {
  std::string_view name{};   // dataset name (of the first dataset of a family)
  std::string_view unit{};   // unit of its values
  std::string_view group{};  // what it belongs to: "flow", "boundary", "sediment", "salinity", "friction"
  std::string_view owner{};  // the module instance whose state holds it ("flow", "sed", ...)
  std::string_view what{};   // one line saying what it is
  bool (*on)() = nullptr;  // whether the run carries it; null: every run
  // The state array of a plain field (active and ghost cells).
  Array1<real>& (*array)() = nullptr;
  // The datasets written, in order, where they are not the one dataset of `array`.
  void (*datasets)(std::vector<HotDataset>&) = nullptr;
  HotRead read = HotRead::kPlain;
  // Plain reads. `quantity` names the values for the check of the dataset as read (empty: any
  // number); `range` is the range that stops the run after it.
  std::string_view quantity{};
  CardRange range{};
  std::string_view read_message{};              // the line on a read, before the dataset path
  std::array<const char*, 2> missing_warning{};  // lines on a missing dataset; none: kept silently
  real missing_fill = 0;                      // the value a missing dataset leaves, with a warning

  bool carried() const { return on == nullptr || on(); }
  // The datasets the field writes in the run as it stands.
  void append_datasets(std::vector<HotDataset>& out) const;
};

inline void HotField::append_datasets(std::vector<HotDataset>& out) const {
  if (datasets != nullptr) {
    datasets(out);
    return;
  }
  Array1<real>& (*a)() = array;
  out.push_back({std::string(name), std::string(unit), HotShape::kCells, [a](Array1<real>& buf) {
                   const Array1<real>& v = a();
                   for (int i = 1; i <= buf.size() && i <= v.size(); ++i) buf(i) = v(i);
                 }, {}});
}

}  // namespace tav
