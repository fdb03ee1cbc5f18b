// Private to src/datafile: the file driver of model data files opened to be written. It keeps
// the writes of a session in memory and issues them at a flush or close in an order where a
// process killed after any of them leaves a file that still holds everything written before the
// session: first the new space (nothing on disk points there yet), then the file's header with
// its raised end, then the blocks rewritten in place, the blocks that make the new state
// reachable last.
#pragma once
#include <hdf5.h>

namespace tav {

// The driver's identifier (registered with HDF5 on first use and again after a library
// shutdown), or a negative value when it cannot be registered.
hid_t xf_ordered_driver();

}  // namespace tav
