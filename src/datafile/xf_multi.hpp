// Multiple-dataset groups: containers typed "MULTI DATASETS" of the datasets that belong to one
// mesh or grid, in the same file as the mesh or grid (its sub-group "Datasets") or in a file of
// their own. A container carries the identifier text "Guid" of its mesh or grid (at most 36
// characters; the mesh's or grid's own identifier is "PROPERTIES/Guid"), so that a container
// kept apart can be matched with what it belongs to. Inside a container, datasets may be
// gathered in "Generic" sub-groups.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "datafile/xf_frame.hpp"

namespace tav {

// Longest identifier a container holds, in characters.
inline constexpr int XF_GUID_LENGTH = 36;

// Modes of multi_open.
inline constexpr int XF_MULTI_CREATE = 1;  // create the file anew (an existing file is replaced)
inline constexpr int XF_MULTI_EMPTY = 2;   // open, creating what is missing, and empty the target group

// Opens the container at path in the file (any mode other than 1 and 2 opens, creating what is
// missing, and keeps the contents) and, when subgroup is not empty, the "Generic" sub-group of
// that name inside it. An existing container must be typed "MULTI DATASETS" and carry the same
// identifier, else XF_FAILURE with the file closed and unchanged. On success (result 1) file and
// group are open for the caller: group is the sub-group when one was named, else the container.
// Every failure after the file was opened closes it again. A file that exists but does not open
// as a model data file is not replaced: the open's status is returned.
xid multi_open(std::string_view file_name, std::string_view path, std::string_view subgroup, std::string_view guid,
               int mode, xid& file, xid& group);
// As multi_open; a file that has to be created is created in memory when in_memory is set.
xid multi_open_ex(std::string_view file_name, std::string_view path, std::string_view subgroup, std::string_view guid,
                  int mode, bool in_memory, xid& file, xid& group);
// Creates the container at path (typed "MULTI DATASETS") with its "Guid"; group receives it.
// Returns the creation's status when it failed (XF_FAILURE when a group of another type is
// there), else the status of the identifier write (on its failure the group is closed again).
xid multi_group_create(xid parent, std::string_view path, std::string_view guid, xid& group);
xid group_count_multi(xid start, int& count, int& slot_size);
xid group_paths_multi(xid start, int nslots, int slot_size, std::vector<std::string>& paths);
// The container's identifier: XF_WRONG_CLASS when "Guid" is no text, XF_DSET_FAILURE when it
// does not hold exactly one text of at most 36 characters.
xid multi_read_guid(xid group, std::string& guid);
// The container "Datasets" of a mesh or grid group, created when missing (with the mesh's or
// grid's "PROPERTIES/Guid" when it has one). Returns the container's identifier, also in id,
// or XF_FAILURE for a group that is neither "MESH" nor "GRID".
xid multi_datasets_group(xid group, xid& id);

}  // namespace tav
