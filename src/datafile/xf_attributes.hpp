// Descriptive attributes of dataset groups: the reference time "Reftime" (a Julian day) to which
// "Times" count, the location codes of the values on the grid, and the local-coordinates flag
// of vector components.
#pragma once
#include "datafile/xf_frame.hpp"

namespace tav {

// "Reftime" is created once; a second write fails with HDF5's status and keeps the first value.
xid dset_write_reftime(xid group, double julian);
xid group_write_reftime(xid object, double julian);
xid dset_reftime_exists(xid object, bool& exists);
xid group_reftime_exists(xid object, bool& exists);
xid dset_read_reftime(xid object, double& julian);
xid group_read_reftime(xid object, double& julian);

// Location codes: created, or overwritten when present.
xid dset_write_location(xid group, int code);
xid dset_write_location_ij(xid group, int code_i, int code_j);
xid dset_write_location_ijk(xid group, int code_i, int code_j, int code_k);
xid dset_read_location(xid group, int& code);
xid dset_read_location_ij(xid group, int& code_i, int& code_j);
xid dset_read_location_ijk(xid group, int& code_i, int& code_j, int& code_k);

// "LocalCoords" = 1; the read gives flag true only when it can be read and holds 1.
xid dset_write_local_coords(xid group);
xid dset_read_local_coords(xid group, bool& local);

}  // namespace tav
