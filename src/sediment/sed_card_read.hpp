// Value readers shared by the sediment card reader and its block readers: each reads the card
// line just offered again and stops the run, naming the card line, its number and the text, when
// the value is missing or does not read.
#pragma once
#include <string>
#include <string_view>

#include "base/array.hpp"
#include "base/types.hpp"
#include "common/card_values.hpp"
#include "common/listread.hpp"

namespace tav {

// Stops the run: "Invalid Card Specification: ", the card line, `why` and where the line stands.
[[noreturn]] void sed_bad_card(CardFile& cards, std::string_view why);
// Stops the run when no value follows the card name on its line.
void sed_need_value(CardFile& cards);

// One word after the card name (at most 37 characters).
std::string sed_read_word(CardFile& cards);
// A plain number, or an integer.
real sed_read_real(CardFile& cards);
int sed_read_int(CardFile& cards);
// A number with an optional unit, converted from `unit` (or the unit given) to `internal`.
real sed_read_units(CardFile& cards, std::string_view unit, std::string_view internal);
// A value that must be larger than zero (a length, a time, a grain size).
void sed_require_positive(CardFile& cards, real value);

// Grain diameters and class limits [mm] the transport and fall-velocity formulas hold for:
// non-cohesive grains from fine silt to cobbles. A diameter outside stops the run at its card.
inline constexpr CardRange kSedDiameterRange{0.01f, 128.0f};
// Grain densities [kg/m^3] the formulas hold for: grains heavier than fresh water, up to the
// heaviest minerals found in beds.
inline constexpr CardRange kSedDensityRange{1000.0f, 8000.0f, true};
// A grain diameter or class limit [mm] of card `card`: larger than zero and within
// kSedDiameterRange, else the run stops naming the card, the value and the range.
void sed_check_diameter(CardFile& cards, std::string_view card, real d_mm);
// "NAME n v1 .. vn": the count (not negative) and its n values.
Array1<real> sed_read_list(CardFile& cards);
// "NAME file path": two texts of at most 200 characters, both required; the file is looked for
// beside the card file (file_find).
void sed_read_file_path(CardFile& cards, std::string& file, std::string& path);
// A dataset reference, with the grid file as default file and the card file's folder.
void sed_read_dataset(CardFile& cards, std::string& file, std::string& path);
// The slot (1..13) of the percentile written as two digits; the run stops naming the card when
// the text is not one of the percentiles of kSedPercentiles.
int sed_pct_slot_of(CardFile& cards, std::string_view digits);

// A word that names none of a card's choices: the user is told, with what happens instead.
void sed_word_warning(const CardFile& cards, std::string_view card, std::string_view word,
                      std::string_view outcome = "  The setting keeps its previous value");

}  // namespace tav
