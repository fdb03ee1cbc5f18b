#include "grid/grid_xmdf.hpp"

#include <cctype>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "base/fixfmt.hpp"
#include "coords/proj.hpp"
#include "datafile/datafile.hpp"
#include "grid/grid_build.hpp"
#include "grid/grid_connect.hpp"
#include "grid/grid_vars.hpp"
#include "common/diag.hpp"
#include "common/listread.hpp"
#include "common/strings.hpp"

namespace tav {

namespace {

// Opens the group at path below the file root; an empty path is the root itself, whose
// identifier then stands for the status. at is the identifier to read from.
xid open_at(const DataFile& f, const std::string& path, DataGroup& g, xid& at) {
  if (path.empty()) {
    at = f.id();
    return at;
  }
  const xid st = group_open(f, path, g);
  at = g.id();
  return st;
}

// The zone number of the projection text; digits that do not fit a zone number are bad input.
int zone_number(const std::string& file, const std::string& digits) {
  long long v = 0;
  if (!parse_int(digits, v) || v < 0 || v > 99999)
    diag_print_error("Invalid projection zone in grid file: ", "  Grid file: " + file, "  Zone: " + digits);
  return static_cast<int>(v);
}

[[noreturn]] void xmdf_fail(const std::string& message, const std::string& file, const std::string& item, xid status) {
  diag_print_error(message, "  Grid file: " + file, "  " + item, "  Status: " + free_int(status));
}

// The path up to and including its last (or first) "/"; empty without a "/".
std::string group_of(const std::string& path, bool last) {
  auto p = last ? path.rfind('/') : path.find('/');
  return p == std::string::npos ? std::string() : path.substr(0, p + 1);
}

// A path without its last component (cut at its last "/", the "/" dropped).
std::string parent_of(const std::string& path) {
  auto p = path.rfind('/');
  return p == std::string::npos ? std::string() : path.substr(0, p);
}

std::string upper(std::string s) {
  uppercase(s);
  return s;
}

}  // namespace

void grid_read_xmdf() {
  grid.nmaxfaces = 4;
  grid.nmaxsub = 2;
  const std::string file = rtrim(grid.settings.file);
  const std::string ct_path = rtrim(grid.settings.celltypes_path);
  const std::string depth_path = rtrim(grid.settings.depth_path);
  DataFile f;
  xid st = datafile_open(file, true, f);
  if (st < 0) xmdf_fail("Could not open grid file: ", file, "The file is missing or not a model data file", st);
  // Closed in reverse order on the way out, before the file.
  DataGroup ct, co, dep;

  // Cell types give the number of cells of the full grid.
  const std::string ct_group = group_of(ct_path, true);
  xid gct = -1;
  st = open_at(f, ct_group, ct, gct);
  if (st < 0) xmdf_fail("Could not open grid group: ", file, "Group: " + ct_group, st);
  int nfull = 0;
  st = prop_num_values(gct, "CellTypes", nfull);
  if (st < 0) xmdf_fail("Could not read grid cell types: ", file, "Dataset: " + ct_group + "CellTypes", st);

  // Column and row edges lie in the group of the first component of the depth path.
  const std::string cgroup = group_of(depth_path, false);
  xid gco = -1;
  st = open_at(f, cgroup, co, gco);
  if (st < 0) xmdf_fail("Could not open grid group: ", file, "Group: " + cgroup, st);
  int ni = 0, nj = 0;
  st = prop_num_values(gco, "CoordsI", ni);
  if (st < 0) xmdf_fail("Could not read grid coordinates: ", file, "Dataset: " + cgroup + "CoordsI", st);
  st = prop_num_values(gco, "CoordsJ", nj);
  if (st < 0) xmdf_fail("Could not read grid coordinates: ", file, "Dataset: " + cgroup + "CoordsJ", st);
  if (ni < 1 || nj < 1 || nfull < 1 || static_cast<long long>(ni) * nj != nfull)
    diag_print_error("Grid structure is not understood by this code", "  Grid file: " + file,
                     "  CoordsI: " + free_int(ni) + "  CoordsJ: " + free_int(nj),
                     "  CellTypes: " + free_int(nfull));
  grid.ni = ni;
  grid.nj = nj;
  grid.ncellsfull = nfull;

  grid.depthfull.resize(nfull);
  grid.celltypes.resize(nfull);
  grid.coordsi.resize(ni);
  grid.coordsj.resize(nj);
  st = prop_read_float(gco, "CoordsI", ni, std::span<float>(grid.coordsi.data(), static_cast<std::size_t>(ni)));
  if (st < 0) xmdf_fail("Could not read grid coordinates: ", file, "Dataset: " + cgroup + "CoordsI", st);
  st = prop_read_float(gco, "CoordsJ", nj, std::span<float>(grid.coordsj.data(), static_cast<std::size_t>(nj)));
  if (st < 0) xmdf_fail("Could not read grid coordinates: ", file, "Dataset: " + cgroup + "CoordsJ", st);

  xid gdep = -1;
  st = open_at(f, depth_path, dep, gdep);
  if (st < 0 || depth_path.empty()) xmdf_fail("Could not open depth dataset: ", file, "Dataset: " + depth_path, st);
  st = dset_read_scalar_step(gdep, 1, nfull, std::span<float>(grid.depthfull.data(), static_cast<std::size_t>(nfull)));
  if (st < 0) xmdf_fail("Could not read depth dataset: ", file, "Dataset: " + depth_path, st);
  // A depth that is not a number would run into the flow unnoticed; the text grids refuse it.
  for (int k = 1; k <= nfull; ++k)
    if (!std::isfinite(grid.depthfull(k)))
      diag_print_error("Problem reading water depths", "  Grid file: " + file, "  Dataset: " + depth_path,
                       "  Depth of cell " + free_int(k) + " is not a number: " + free_real(grid.depthfull(k)));

  std::vector<std::int32_t> types(static_cast<std::size_t>(nfull));
  st = prop_read_int(gct, "CellTypes", nfull, types);
  if (st < 0) xmdf_fail("Could not read grid cell types: ", file, "Dataset: " + ct_group + "CellTypes", st);
  for (int k = 1; k <= nfull; ++k) grid.celltypes(k) = types[static_cast<std::size_t>(k - 1)];
  grid_build_active();
}

void grid_read_coords() {
  const std::string file = rtrim(grid.settings.file);
  DataFile f;
  xid st = datafile_open(file, true, f);
  if (st < 0) xmdf_fail("Could not open grid file: ", file, "The file is missing or not a model data file", st);

  ProjRec& p = grid.settings.proj;
  std::string hunits_text = "m", vdatum_text = "Local", vunits_text = "m";
  std::string datum_text = "Local", system_text = "Local", zone_text;

  // The coordinates group lies in the grid group, two levels above the cell types.
  const std::string base = parent_of(parent_of(rtrim(grid.settings.celltypes_path)));
  DataGroup grid_group, coords;
  xid gbase = -1;
  bool have = open_at(f, base, grid_group, gbase) >= 0 &&
              (base.empty() ? coords_group_open(f, coords) : coords_group_open(grid_group, coords)) >= 0;
  const xid gcoord = coords.id();
  if (!have) {
    grid.settings.hproj_label = "\"Local, m\"";
  } else {
    int v = -1;
    if (coords_read_horiz_units(gcoord, v) < 0) v = -1;
    if (v == 0 || v == 1) {
      hunits_text = v == 0 ? "US ft" : "Intl ft";
      p.hunits = 1;
    } else {
      hunits_text = "m";
      p.hunits = 2;
    }
    v = -1;
    if (coords_read_vert_units(gcoord, v) >= 0) {
      if (v == 0) { vunits_text = "US ft"; p.vunits = 1; }
      else if (v == 1) { vunits_text = "Intl ft"; p.vunits = 1; }
      else if (v == 2) { vunits_text = "m"; p.vunits = 2; }
    }
    v = -1;
    if (coords_read_vert_datum(gcoord, v) >= 0) {
      if (v == 0) { vdatum_text = "Local"; p.vdatum = 9; }
      else if (v == 1) { vdatum_text = "NGVD29"; p.vdatum = 8; }
      else if (v == 2) { vdatum_text = "NAVD88"; p.vdatum = 7; }
    }
    int version = 0;
    coords_read_version(gcoord, version);
    int len = 0;
    std::string wkt;
    if (coords_wkt_length(gcoord, len) >= 0 && len > 0 && coords_read_wkt(gcoord, wkt) >= 0) {
      if (wkt.size() > 1000) wkt.resize(1000);
      // Coordinate system: the word after PROJCS[" up to the next "_".
      auto pj = wkt.find("PROJCS");
      if (pj != std::string::npos && pj + 8 <= wkt.size()) {
        std::size_t a = pj + 8;
        std::size_t u = wkt.find('_', a);
        std::size_t q = wkt.find('"', a);
        std::string word = wkt.substr(a, (u == std::string::npos ? wkt.size() : u) - a);
        std::string rest = u == std::string::npos ? std::string() : wkt.substr(u + 1, (q == std::string::npos || q < u ? wkt.size() : q) - u - 1);
        if (upper(word).rfind("UTM", 0) == 0) {
          // UTM_Zone_18N: the zone number follows "Zone_".
          system_text = "UTM";
          p.hproj = 1;
          std::string z = rest.size() > 5 ? rest.substr(5) : std::string();
          std::size_t n = 0;
          while (n < z.size() && std::isdigit(static_cast<unsigned char>(z[n]))) ++n;
          if (n > 0) {
            p.hzone = zone_number(file, z.substr(0, n));
            zone_text = z.substr(0, n);
          }
        } else if (upper(word).rfind("NAD83", 0) == 0 || upper(word).rfind("NAD27", 0) == 0) {
          // State plane: the zone name is the longest tail of the rest that names a zone.
          system_text = "State Plane";
          p.hproj = 2;
          std::string code;
          std::size_t s = 0;
          while (code.empty()) {
            spcs_zone_code(rest.substr(s), code);
            std::size_t next = rest.find('_', s);
            if (next == std::string::npos) break;
            s = next + 1;
          }
          if (!code.empty()) {
            p.hzone = zone_number(file, code);
            zone_text = code;
          }
        }
      }
      // Datum: the word after DATUM[" up to the quote before SPHEROID.
      auto dt = wkt.find("DATUM");
      auto sp = wkt.find("SPHEROID");
      if (dt != std::string::npos && sp != std::string::npos && sp >= dt + 7 + 2) {
        std::string d = upper(wkt.substr(dt + 7, sp - 2 - (dt + 7)));
        if (d == "NAD83" || d == "D_NORTH_AMERICAN_1983") {
          p.hdatum = 1;
          datum_text = "NAD83";
        } else if (d == "NAD27" || d == "D_NORTH_AMERICAN_1927") {
          p.hdatum = 0;
          datum_text = "NAD27";
        }
      }
    }
    grid.settings.hproj_label = "\"" + datum_text + ", " + system_text + ", " + zone_text + ", " + hunits_text + "\"";
  }
  grid.settings.vproj_label = "\"" + vdatum_text + ", " + vunits_text + "\"";
}

}  // namespace tav
