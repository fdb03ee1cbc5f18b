// Reader of ASCII dataset files: plain-text files of scalar and vector datasets on the points of
// a grid, used for the flow model's initial condition. A file holds "BEGSCL" and "BEGVEC" blocks
// up to their "ENDDS" lines; each block has header keywords ("ND", "NAME", "TIMEUNITS", ...) and
// time steps: a "TS" line with a status flag and a time, the flag-1 steps a list of nd point
// statuses, then the values (vector blocks: the two components of each point together). Keywords
// are the first word of a line, exact and case-sensitive; other lines are skipped. The reader
// returns every block as a record in file order and converts nothing. A block that cannot be read
// stops the run, naming the dataset, the file, the line and the value.
#pragma once
#include <string>
#include <vector>

#include "base/array.hpp"
#include "base/types.hpp"
#include "common/listread.hpp"

namespace tav {

// What every dataset record holds besides its values.
struct AsciiDatasetHead {
  std::string name;                  // "NAME", at most 50 characters
  int objtype = 0;                   // "OBJTYPE" inside the block
  int nd = 0;                        // points: values per step and component
  int nc = 0;                        // "NC", number of elements
  int ntimes = 0;                    // time steps
  bool reftime_on = false;           // "RT_JULIAN" was given
  real reftime = -1.0f;              // reference time [Julian day]
  int istat = 0;                     // status flag of the last "TS" line
  Array1<real> times;                // time of each step [timeunits]
  std::string timeunits = "seconds"; // unit of the step times, at most 10 characters
  // Status per point and step (nd, ntimes): allocated when any step carried a status list;
  // steps without one hold 1.
  Array2<int> stat;
};

struct AsciiDatasetScalRec : AsciiDatasetHead {
  Array2<real> values;  // (nd, ntimes)
};

struct AsciiDatasetVecRec : AsciiDatasetHead {
  Array3<real> values;  // (nd, 2, ntimes): point, component, step
};

// Either kind in one list: ncomp 1 for a "BEGSCL" block, 2 for a "BEGVEC" block.
struct AsciiDatasetRec : AsciiDatasetHead {
  int ncomp = 1;
  Array3<real> values;  // (nd, ncomp, ntimes)
};

// Reads the whole file into the scalar and the vector list (both emptied first), each in file
// order. A missing file stops the run.
void read_dataset_ascii(const std::string& file, std::vector<AsciiDatasetScalRec>& scal,
                        std::vector<AsciiDatasetVecRec>& vec);
// The same with both kinds in one list.
void read_dataset_ascii_gen(const std::string& file, std::vector<AsciiDatasetRec>& list);

// Block readers: from the line after "BEGSCL" or "BEGVEC", append one record and read the block;
// the file is left after its "ENDDS" line.
void read_dataset_ascii_scal(CardFile& file, std::vector<AsciiDatasetScalRec>& list);
void read_dataset_ascii_vec(CardFile& file, std::vector<AsciiDatasetVecRec>& list);
void read_dataset_ascii_block(CardFile& file, int ncomp, std::vector<AsciiDatasetRec>& list);

}  // namespace tav
