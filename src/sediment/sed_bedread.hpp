// Bed composition read from datasets at set-up: the percentile diameter datasets of a bed layer,
// the fractions of a layer from its percentile datasets or from one fraction dataset per class,
// and the report of a percentile dataset that cannot be read.
#pragma once
#include <string>

#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

// Stops the run: "Could not find percentile dataset " with the file and the path.
[[noreturn]] void sed_pct_missing(const std::string& file, const std::string& path);

// Reads the percentile dataset of slot s (1..13) of layer j into its values [mm] (ncellsD
// entries). A dataset that cannot be read stops the run (sed_pct_missing); a diameter that is
// not a positive number stops it naming the file, path, cell and value.
const Array1<real>& sed_pct_read(int j, int s);

// Fractions of layer j from all its percentile datasets: the percentage finer than each class
// limit (linear in diameter between the datasets that bracket it); returns the number read.
int sed_percentile_read(int j);

// Fractions of layer j from one dataset per class ("<path>_03 (2)" for class 3 of layer 2, or
// "<path>_03" when the first is missing), each share at least 1e-20, normalised per cell.
void sed_frac_datasets(int j, const std::string& file, const std::string& path);

// The plane of layer j of the bed fractions (cells x classes).
View2<real> sed_pbk_layer(int j);

}  // namespace tav
