// The wave simulation file: model name, grid origin and azimuth on its first line, one input or
// output file per keyword line. Fills the file-name table and the grid placement of the wave
// model's settings; every name ends up in the folder of the simulation file.
#pragma once
#include <string>

namespace tav {

// Reads the simulation file at `path` ("none": every name keeps its default). Needs the wave
// constants set. A file that cannot be opened stops the run naming it.
void wave_read_sim(const std::string& path);

}  // namespace tav
