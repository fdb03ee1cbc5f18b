/*
 * Moves values and cell numbers between two numberings of the same grid by looking up grid.idact,
 * which gives the active number of a full-grid cell, or zero or less where there is none. The
 * array routines first check the maps and array lengths, then loop over the full grid, so one pass
 * serves both directions. Spreading fills the target with the empty value before copying, while
 * gathering writes only the active entries. Every failed check ends in a fatal message naming the
 * mapping or the cell.
 */
#include "grid/grid_map.hpp"

#include "grid/grid_connect.hpp"
#include "grid/grid_vars.hpp"
#include "common/diag.hpp"

namespace tav {

namespace {

constexpr real kEmpty = -999.0f;  // value written where a full-grid cell has no active value

// The maps exist only once a Cartesian or telescoping grid has been read; arrays of the wrong
// length would otherwise be read or written out of range.
void check_maps(const char* what) {
  // idact must match exactly, with one entry more than the full grid has cells; idfull may be
  // longer, since grid_alloc_cells sizes it to cover ghost cells as well.
  if (grid.idact.size() != grid.ncellsfull + 1 || grid.idfull.size() < grid.ncells)
    diag_print_error("Problem mapping between full grid and active cells", std::string("  ") + what,
                     "  The grid has no full-grid cell maps");
}

// Only a short array is fatal; a longer one, such as one with ghost entries, passes.
void check_len(const char* what, const char* name, int have, int need) {
  if (have < need)
    diag_print_error("Problem mapping between full grid and active cells", std::string("  ") + what,
                     std::string("  Array ") + name + " has " + free_int(have) + " entries, needs " + free_int(need));
}

// The test on n comes first so that iwet is not indexed with the number of an inactive cell. Mode
// 1 does not read iwet at all, which is why the callers skip its length check then.
bool copy_cell(int n, int mode, const Array1<int>& iwet) {
  if (n <= 0) return false;
  return mode == 1 || iwet(n) == 1;
}

}  // namespace

void cell_full_to_active(std::span<int> ids) {
  for (int& id : ids) {
    int a = 0;
    // The range and size tests must precede the lookup; if either fails, a stays 0 and the message
    // below names the cell.
    if (id >= 1 && id <= grid.ncellsfull && grid.idact.size() == grid.ncellsfull + 1) a = grid.idact(id);
    if (a <= 0)
      diag_print_error("Problem mapping cell from full grid to active", "  Cell: " + free_int(id),
                       "  Check all cell references including cell strings and structures.");
    id = a;
  }
}

void cell_full_to_active(int n, Array1<int>& ids) {
  if (n <= 0) return;
  check_len("cell list", "ids", ids.size(), n);
  cell_full_to_active(std::span<int>(ids.data(), static_cast<std::size_t>(n)));
}

void map_active_to_full(const Array1<real>& src, Array1<real>& dst, int mode, const Array1<int>& iwet) {
  check_maps("active to full");
  check_len("active to full", "src", src.size(), grid.ncells);
  if (mode != 1) check_len("active to full", "iwet", iwet.size(), grid.ncells);
  // The lower bound counts too: an array of the right length that starts elsewhere would be
  // misindexed by dst(k).
  if (dst.size() != grid.ncellsfull || dst.lbound() != 1) dst.resize(grid.ncellsfull);
  dst.fill(kEmpty);
  for (int k = 1; k <= grid.ncellsfull; ++k) {
    // With idact giving 0, 1, 2, 0 for four cells and src 5, 6, dst becomes -999, 5, 6, -999; if
    // cell 2 is dry and mode is not 1, the 6 stays -999.
    int n = grid.idact(k);
    if (copy_cell(n, mode, iwet)) dst(k) = src(n);
  }
}

void map_active_to_full_vec(const Array1<real>& srcx, const Array1<real>& srcy, Array2<real>& dst, int mode,
                            const Array1<int>& iwet) {
  check_maps("active to full");
  check_len("active to full", "srcx", srcx.size(), grid.ncells);
  check_len("active to full", "srcy", srcy.size(), grid.ncells);
  if (mode != 1) check_len("active to full", "iwet", iwet.size(), grid.ncells);
  if (dst.size(1) != 2 || dst.size(2) != grid.ncellsfull) dst.resize(2, grid.ncellsfull);
  dst.fill(kEmpty);
  for (int k = 1; k <= grid.ncellsfull; ++k) {
    int n = grid.idact(k);
    if (!copy_cell(n, mode, iwet)) continue;
    dst(1, k) = srcx(n);
    dst(2, k) = srcy(n);
  }
}

void map_full_to_active(const Array1<real>& src, Array1<real>& dst) {
  check_maps("full to active");
  check_len("full to active", "src", src.size(), grid.ncellsfull);
  check_len("full to active", "dst", dst.size(), grid.ncells);
  for (int k = 1; k <= grid.ncellsfull; ++k) {
    int n = grid.idact(k);
    if (n > 0) dst(n) = src(k);
  }
}

void map_full_to_active_vec(const Array2<real>& src, Array1<real>& dstx, Array1<real>& dsty) {
  check_maps("full to active");
  // A first extent other than 2 is reported as length 0, so a transposed array fails here instead
  // of being read out of range.
  check_len("full to active", "src", src.size(1) == 2 ? src.size(2) : 0, grid.ncellsfull);
  check_len("full to active", "dstx", dstx.size(), grid.ncells);
  check_len("full to active", "dsty", dsty.size(), grid.ncells);
  for (int k = 1; k <= grid.ncellsfull; ++k) {
    int n = grid.idact(k);
    if (n <= 0) continue;
    dstx(n) = src(1, k);
    dsty(n) = src(2, k);
  }
}

}  // namespace tav
