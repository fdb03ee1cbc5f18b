// Private to src/datafile: the HDF5 header and the small tools every routine family of the
// library shares (owning handles that close HDF5 objects on every path, the guard that silences
// HDF5 around probes, text and size conversions). No header outside src/datafile includes this.
#pragma once
#include <hdf5.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "datafile/xf_frame.hpp"

namespace tav {

static_assert(sizeof(hid_t) == sizeof(xid), "library identifiers must hold HDF5 identifiers");
static_assert(std::is_same_v<hsize_t, xsize>, "dataset sizes are HDF5 sizes");

// A close that fails (a dataset whose cached chunks cannot be written to a full disk) is noted
// here, since a holder going out of scope cannot return its status; the next file close reports
// it, so a write lost at a dataset's close still fails its file.
void xf_note_close_failure();
bool xf_take_close_failure();

// An HDF5 object that is closed when the holder goes out of scope.
template <herr_t (*Close)(hid_t)>
class Hold {
 public:
  Hold() = default;
  explicit Hold(hid_t id) : id_(id) {}
  ~Hold() { reset(); }
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;
  Hold(Hold&& o) noexcept : id_(std::exchange(o.id_, -1)) {}
  Hold& operator=(Hold&& o) noexcept {
    if (this != &o) {
      reset();
      id_ = std::exchange(o.id_, -1);
    }
    return *this;
  }
  hid_t get() const { return id_; }
  bool ok() const { return id_ >= 0; }
  // Hands the identifier to the caller, who closes it.
  hid_t release() { return std::exchange(id_, -1); }
  void reset(hid_t id = -1) {
    if (id_ >= 0 && Close(id_) < 0) xf_note_close_failure();
    id_ = id;
  }

 private:
  hid_t id_ = -1;
};

using DsetH = Hold<H5Dclose>;
using SpaceH = Hold<H5Sclose>;
using TypeH = Hold<H5Tclose>;
using GroupH = Hold<H5Gclose>;
using AttrH = Hold<H5Aclose>;
using PlistH = Hold<H5Pclose>;

// Switches HDF5's automatic error handler off for a probe (an open that may legitimately fail)
// and restores the saved handler afterwards, so an expected absence leaves no messages.
class ErrorsOff {
 public:
  ErrorsOff() {
    H5Eget_auto2(H5E_DEFAULT, &func_, &data_);
    H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
  }
  ~ErrorsOff() { H5Eset_auto2(H5E_DEFAULT, func_, data_); }
  ErrorsOff(const ErrorsOff&) = delete;
  ErrorsOff& operator=(const ErrorsOff&) = delete;

 private:
  H5E_auto2_t func_ = nullptr;
  void* data_ = nullptr;
};

// Initialises the library state when it is not yet initialised.
void xf_ensure_init();
// Installs the error walker that fills the error store as HDF5's automatic error handler.
void xf_install_error_walker();

// A text argument of the model: trailing blanks removed, as a NUL-terminated copy.
std::string xf_text(std::string_view s);

// Probing opens (HDF5 messages switched off); a negative identifier when absent.
hid_t xf_probe_dataset(hid_t loc, const std::string& name);
hid_t xf_probe_group(hid_t loc, const std::string& name);
hid_t xf_probe_attribute(hid_t obj, const std::string& name);

// A C string type of the given size with NUL-terminated padding (caller closes it).
hid_t xf_string_type(std::size_t size);

// Rank and sizes of a dataset or attribute dataspace; the rank, or a value of 0 or less when
// the space is not simple or unreadable.
int xf_space_info(hid_t space, std::vector<hsize_t>& dims, std::vector<hsize_t>& maxdims);

// Buffer checks: count must be non-negative and fit the caller's buffer. A refusal pushes a
// message naming the routine and the object and returns false.
bool xf_fits(std::size_t need, std::size_t have, std::string_view routine, std::string_view name);

// Reads a whole one-dimensional dataset of exactly count values into buf (which holds count
// values of memtype). With check_class, a class other than want gives XF_WRONG_CLASS; a space
// that is not simple, not 1-D or not of count values gives XF_DSET_FAILURE; a dataset that does
// not open gives HDF5's status (its messages stay in the error store).
xid xf_read_1d(hid_t group, const std::string& name, int count, bool check_class, H5T_class_t want, hid_t memtype,
               void* buf);

}  // namespace tav
