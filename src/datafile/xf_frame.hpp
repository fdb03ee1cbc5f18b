// The model data file library's frame: status codes, the process-wide library state (storage
// types of reals, read block size, the store of HDF5 error messages), initialisation and
// close-down, and the listing and closing of a file's open objects. Every operation of the
// library returns a status: 0 or more is success (often the identifier of an open file or
// group), a negative value is one of the codes below or HDF5's own negative result.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tav {

// HDF5 identifier or library status (HDF5 identifiers are 64-bit).
using xid = std::int64_t;
// Size of a dataset dimension (64-bit unsigned, the type HDF5 counts elements in).
using xsize = unsigned long long;

// Source of the float values of a block formed a slab at a time, so that no copy of the whole
// block need be held while it is written: fill(first, count, out) puts values first ..
// first + count - 1 of the block (0-based, in the block's order) into out[0 .. count - 1].
using FloatFill = std::function<void(std::size_t first, std::size_t count, float* out)>;

// Where the library's own diagnostic lines go (each text ends in a newline). The library knows
// nothing of the model's console and log: run control points the sink at its console writer.
// Until then, or when given nullptr, the lines go to standard output.
using XfMessageSink = void (*)(std::string_view text);
void xf_set_message_sink(XfMessageSink sink);
void xf_message(std::string_view text);

// Library status codes.
inline constexpr xid XF_FAILURE = -1;                  // general failure
inline constexpr xid XF_OBJ_COUNT_CHANGED = -2;        // open objects changed between count and list
inline constexpr xid XF_OBJ_KIND_UNKNOWN = -3;         // an open object's kind could not be told
inline constexpr xid XF_NOT_HDF5 = -4001;              // the file is not an HDF5 file
inline constexpr xid XF_NOT_XMDF = -4002;              // "File Type" missing or not "Xmdf"
inline constexpr xid XF_SPACE_NOT_SIMPLE = -4101;      // dataspace not simple or unreadable
inline constexpr xid XF_WRONG_CLASS = -4201;           // wrong datatype class
inline constexpr xid XF_WRONG_SIZE = -4301;            // count, rank, index or selection wrong
inline constexpr xid XF_NO_VALUES = -4302;             // a step write with no values
inline constexpr xid XF_DSET_FAILURE = -4304;          // a dataset helper's precondition failed
inline constexpr xid XF_NO_MEMORY = -9901;             // no memory, or a caller's buffer too small
// Mesh and grid groups.
inline constexpr xid XF_MESH_NUM_ELEMS = -4501;        // "NumElems" missing or not the element count given
inline constexpr xid XF_MESH_NUM_NODES = -4502;        // "NumNodes" missing or not the node count given
inline constexpr xid XF_MESH_NOT_MESH = -4503;         // the group's "Grouptype" is not "MESH"
inline constexpr xid XF_MESH_NODE_ID = -4504;          // an element refers to a node outside the mesh
inline constexpr xid XF_MESH_BAD_DSET = -4505;         // mesh dataset missing, not simple, wrong rank or extents
inline constexpr xid XF_GRID_BAD_CODE = -4601;         // grid kind, extrusion kind or orientation out of range
inline constexpr xid XF_GRID_BAD_DIMS = -4602;         // dimension count out of range, or "CoordsK" of a 2-D grid
inline constexpr xid XF_GRID_EXTRUDE_TYPE = -4603;     // "Extrudetype" has no extrusion values
inline constexpr xid XF_GRID_EXTRUDE_COUNT = -4604;    // extrusion value count does not match its kind

// Capacity of the error store: messages kept after a reset, and characters per message
// (the last of the 256 being the terminator of the stored C text).
inline constexpr int XF_ERROR_SLOTS = 256;
inline constexpr int XF_ERROR_LENGTH = 256;

struct DatafileVars {
  bool initialised = false;        // storage types set
  xid float_type = -1;             // HDF5 type of stored 32-bit reals (little-endian IEEE)
  xid double_type = -1;            // HDF5 type of stored 64-bit reals
  std::int64_t read_block_size = 2000000;  // "Indices" entries read at a time
  bool store_exists = false;       // the error store has been created since the last release
  std::vector<std::string> errors; // stored messages, at most XF_ERROR_SLOTS
};
extern DatafileVars datafile;

// One open HDF5 object of a file. kind: 1 file, 2 group, 3 datatype, 4 dataspace, 5 dataset,
// 6 attribute.
struct OpenObjectRec {
  xid id = -1;
  int kind = 0;
  std::string name;  // the object's path as HDF5 reports it (at most 511 characters)
};

xid datafile_lib_init();
xid datafile_init_byte_order(int big_endian);
xid datafile_lib_close();
// Leaves the library's shutdown to an explicit datafile_lib_close instead of the end of the
// process. A program calls it before any other routine here, and closes the library only when
// its run ended in order: after a failed write a file may be left half-closed, and the library's
// own shutdown of such a file at exit would crash the program that is reporting the failure.
void datafile_lib_close_explicitly();
xid datafile_float_type();
xid datafile_double_type();
// Bytes the library holds on its free lists for reuse (kept small, so that the buffers of a
// large write go back to the allocator); -1 when the library cannot tell.
std::int64_t datafile_held_free_bytes();
std::int64_t datafile_get_read_block_size();
// Sets the read block size; a size below 1 is refused with XF_FAILURE (a block must hold
// at least one entry, or the block loops would read nothing).
xid datafile_set_read_block_size(std::int64_t size);

xid datafile_error_count(int& count);
// Copies the stored messages into messages (resized to count); XF_FAILURE when count differs
// from the number stored or no store exists.
xid datafile_error_messages(int count, std::vector<std::string>& messages);

// The system's reason for the latest failed read or write that the store holds ("No space left
// on device"), from the error number the library recorded; empty when none is stored.
std::string datafile_system_reason();

xid datafile_open_object_count(xid file, int& count);
xid datafile_open_object_list(xid file, int count, std::vector<OpenObjectRec>& objects);
xid datafile_close_all(xid file);

// The error store: messages are cut to 255 characters; beyond 256 they are dropped.
void xfpPushErrorMessage(std::string_view message);
void xfpClearErrorStore();

}  // namespace tav
