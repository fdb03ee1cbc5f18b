#include "flow/flow_latitudes.hpp"

#include <span>
#include <vector>

#include "datafile/datafile.hpp"
#include "grid/grid_vars.hpp"
#include "common/diag.hpp"

namespace tav {

void read_latitudes(Array1<real>& lat) {
  const int nfull = grid.ncellsfull;
  std::vector<float> work(static_cast<std::size_t>(std::max(nfull, 0)));

  // The property sits in the group that the path names up to its last "/".
  const std::string& path = grid.settings.lat_path;
  const std::size_t slash = path.find_last_of('/');
  const std::string group_path = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);

  xid status = 0;
  {
    DataFile file;
    DataGroup group;
    status = datafile_open(grid.settings.lat_file, true, file);
    if (status >= 0) status = group_open(file, group_path, group);
    if (status >= 0) status = prop_read_float(group.id(), "Lats", nfull, std::span<float>(work));
  }

  const bool by_nodes = grid.ncellpoly > 0;
  const bool mappable = by_nodes ? grid.cell2node.size() > 0 : grid.idact.size() > nfull;
  if (status < 0 || !mappable) {
    console_line("Error reading all Latitudes - setting latitude to zero.");
    lat.fill(0.0f);
    return;
  }

  // The first full-grid value is not trusted: cell 1 takes the latitude of cell 2. A grid of one
  // cell keeps its own value.
  if (nfull >= 2) work[0] = work[1];

  if (by_nodes) {
    for (int i = 1; i <= grid.ncells; ++i) {
      const int nf = grid.ncface(i);
      double sum = 0.0;
      for (int k = 1; k <= nf; ++k) sum += work[static_cast<std::size_t>(grid.cell2node(k, i) - 1)];
      lat(i) = nf > 0 ? static_cast<real>(sum / nf) : 0.0f;
    }
    return;
  }
  for (int j = 1; j <= nfull; ++j) {
    const int i = grid.idact(j);
    if (i != 0) lat(i) = work[static_cast<std::size_t>(j - 1)];
  }
}

}  // namespace tav
