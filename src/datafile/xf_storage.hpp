// Storage helpers of the model data file library: the description of a dataset to create
// (shape, chunking, compression, fill value), whole-dataset writes and reads, reads and writes
// of blocks (portions) that extend a dataset when a write reaches past its end, row appends,
// group emptying, and one-dimensional attributes. The `xfp` helpers see a dataset as stored;
// the `xft` helpers belong to time-step datasets and count its first dimension only as far as
// the group's "NumTimes" attribute says.
//
// Buffers are passed as spans: every helper refuses (XF_NO_MEMORY, with a message in the error
// store) a block that does not fit the caller's span instead of reading or writing past it.
// Memory types are HDF5 type identifiers (xid); callers outside this folder use the typed
// helpers and never need one.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "datafile/xf_frame.hpp"

namespace tav {

inline constexpr xsize XF_UNLIMITED = ~xsize{0};  // maximum size without limit
inline constexpr unsigned XF_FLAG_SZIP = 1;
inline constexpr unsigned XF_FLAG_SHUFFLE = 2;

// Description of a dataset to create.
struct DsetParams {
  int rank = 0;
  std::vector<xsize> dims;     // current size of each dimension
  std::vector<xsize> maxdims;  // maximum size; XF_UNLIMITED for none
  std::vector<xsize> chunks;   // chunk size of each dimension (chunked only)
  bool chunked = false;                // false: contiguous, no filters possible
  int deflate = -1;                    // deflate level; -1 no deflate filter
  unsigned flags = 0;                  // XF_FLAG_SZIP, XF_FLAG_SHUFFLE
  bool has_fill = false;
  xid fill_type = -1;                     // HDF5 type of the fill value
  std::vector<unsigned char> fill_value;  // its bytes
};

xid xfpInitDsetParams(DsetParams& p, int rank, bool chunked, int deflate);
xid xfpResetDsetParams(DsetParams& p, int rank, bool chunked, int deflate);
// Sets dimension index (0-based) of the record; XF_WRONG_SIZE when index is not below the rank.
xid xfpSetDsetDims(DsetParams& p, int index, xsize size, xsize maximum, xsize chunk);
// Copies one value of the given type as the fill value.
xid xfpSetDsetFillValue(DsetParams& p, xid type, const void* value);
xid xfpSetDsetSzip(DsetParams& p, bool on);
xid xfpSetDsetShuffle(DsetParams& p, bool on);
// Dataspace and dataset-creation property list of the record (the caller closes them).
xid xfpCreateDataspace(const DsetParams& p);
xid xfpCreateDsetPropertyList(const DsetParams& p);
xid xfpDestroyDsetParams(DsetParams& p);

// Dataspace queries. The xfp forms return the rank (0 or less when the space is not simple;
// XF_FAILURE when the dataset does not open). The xft form returns 0 when the dataset opened,
// with the first dimension capped by "NumTimes" (minus 1 for an append, whose step is already
// counted).
int xfpGetSimpleDataspaceInfo(xid space, std::vector<xsize>& dims, std::vector<xsize>& maxdims);
xid xfpGetSimpleDataspaceInfoFromName(xid group, std::string_view name, std::vector<xsize>& dims,
                                      std::vector<xsize>& maxdims);
xid xftGetSimpleDataspaceInfoFromName(xid group, std::string_view name, bool for_append,
                                      std::vector<xsize>& dims, std::vector<xsize>& maxdims);
// "NumTimes" of the group, or -1 when absent; returns 1.
xid xftGetNumTimes(xid group, int& num_times);
// Adds 1 to "NumTimes" when the group has it; returns 1.
xid xftIncrementNumTimes(xid group);

// Whole datasets. Creation refuses a name that exists (HDF5's status).
xid xfpCreateDset(xid group, std::string_view name, const DsetParams& p, xid file_type, xid& dataset);
// Creates and writes all values; count is the number of elements the buffer holds.
xid xfpWriteDsetWhole(xid group, std::string_view name, const DsetParams& p, xid type, const void* values,
                      std::size_t count);
xid xfpWriteDsetInt(xid group, std::string_view name, xid file_type, const DsetParams& p,
                    std::span<const std::int32_t> values);
xid xfpWriteDsetUInt(xid group, std::string_view name, xid file_type, const DsetParams& p,
                     std::span<const std::uint32_t> values);
xid xfpWriteDsetUChar(xid group, std::string_view name, xid file_type, const DsetParams& p,
                      std::span<const unsigned char> values);
xid xfpWriteDsetFloat(xid group, std::string_view name, const DsetParams& p, std::span<const float> values);
xid xfpWriteDsetDouble(xid group, std::string_view name, const DsetParams& p, std::span<const double> values);
// One text as a one-element string dataset of size length + 1, contiguous.
xid xfpWriteDsetString(xid group, std::string_view name, std::string_view text);
// count texts of length characters (cut or NUL-padded) each, stored with size length + 1,
// chunked by count and deflated at level 9.
xid xfpWriteDsetStrings(xid group, std::string_view name, int count, int length, std::span<const std::string> texts);

// Whole one-dimensional dataset of exactly count values (no class check).
xid xfpReadDset1DDouble(xid group, std::string_view name, int count, std::span<double> values);
xid xfpReadDset1DFloat(xid group, std::string_view name, int count, std::span<float> values);
// Whole dataset of real (integer) class with exactly the given rank and dimensions. The double
// form spreads the values through a sibling "Indices" dataset when there is one: value j goes
// to position Indices[j] (0-based) of values, -1 entries are skipped, and an index outside the
// caller's buffer refuses the whole read (XF_WRONG_SIZE) before anything is written.
xid xfpReadDsetDouble(xid group, std::string_view name, int rank, std::span<const xsize> dims,
                      std::span<double> values);
xid xfpReadDsetInt(xid group, std::string_view name, int rank, std::span<const xsize> dims,
                   std::span<std::int32_t> values);
// One-element string dataset.
xid xfpReadDsetString(xid group, std::string_view name, std::string& text);
// Whole one-dimensional time-step dataset whose capped length is exactly count.
xid xftReadDset1DDouble(xid group, std::string_view name, int count, std::span<double> values);
xid xftReadDset1DFloat(xid group, std::string_view name, int count, std::span<float> values);

// Portion reads: start and count per dimension (0-based); the block fills the buffer
// contiguously, last dimension fastest.
using Dims1 = xsize;
using Dims2 = std::array<xsize, 2>;
using Dims3 = std::array<xsize, 3>;
xid xfpReadDset1DIntPortion(xid group, std::string_view name, Dims1 start, Dims1 count,
                            std::span<std::int32_t> values);
xid xfpReadDset1DDoublePortion(xid group, std::string_view name, Dims1 start, Dims1 count, std::span<double> values);
xid xfpReadDset2DFloatPortion(xid group, std::string_view name, const Dims2& start, const Dims2& count,
                              std::span<float> values);
xid xfpReadDset2DIntPortion(xid group, std::string_view name, const Dims2& start, const Dims2& count,
                            std::span<std::int32_t> values);
xid xfpReadDset2DUCharPortion(xid group, std::string_view name, const Dims2& start, const Dims2& count,
                              std::span<unsigned char> values);
xid xfpReadDset2DDoublePortion(xid group, std::string_view name, const Dims2& start, const Dims2& count,
                               std::span<double> values);
xid xfpReadDset3DDoublePortion(xid group, std::string_view name, const Dims3& start, const Dims3& count,
                               std::span<double> values);
xid xfpReadDset3DFloatPortion(xid group, std::string_view name, const Dims3& start, const Dims3& count,
                              std::span<float> values);
// Unions of blocks: starts and counts hold nblocks x rank entries, block by block.
xid xfpReadDset2DFloatPortions(xid group, std::string_view name, int nblocks, std::span<const xsize> starts,
                               std::span<const xsize> counts, std::span<float> values);
xid xfpReadDset3DDoublePortions(xid group, std::string_view name, int nblocks, std::span<const xsize> starts,
                                std::span<const xsize> counts, std::span<double> values);
xid xftReadDset2DFloatPortion(xid group, std::string_view name, const Dims2& start, const Dims2& count,
                              std::span<float> values);
xid xftReadDset2DIntPortion(xid group, std::string_view name, const Dims2& start, const Dims2& count,
                            std::span<std::int32_t> values);
xid xftReadDset2DUCharPortion(xid group, std::string_view name, const Dims2& start, const Dims2& count,
                              std::span<unsigned char> values);
xid xftReadDset2DDoublePortion(xid group, std::string_view name, const Dims2& start, const Dims2& count,
                               std::span<double> values);
xid xftReadDset3DDoublePortion(xid group, std::string_view name, const Dims3& start, const Dims3& count,
                               std::span<double> values);
xid xftReadDset3DFloatPortion(xid group, std::string_view name, const Dims3& start, const Dims3& count,
                              std::span<float> values);
// Read (write = false) or write a union of 2-D blocks, or listed element coordinates
// (npoints x rank coordinates, 0-based), as one contiguous run of floats in HDF5's order.
xid xftReadWriteDset2DFloatPortions(xid group, std::string_view name, int nblocks,
                                    std::span<const xsize> starts, std::span<const xsize> counts,
                                    std::span<float> values, bool write);
xid xftReadWriteDsetFloatPoints(xid group, std::string_view name, int rank, std::size_t npoints,
                                std::span<const xsize> coords, std::span<float> values, bool write);

// Portion writes, extending the dataset (within its maximum) when the block reaches past its
// end. The generic forms take the memory type and the caller's bytes.
xid xfpWriteDset1DPortion(xid group, std::string_view name, Dims1 start, Dims1 count, xid memtype,
                          std::span<const std::byte> values);
xid xfpWriteDset2DPortion(xid group, std::string_view name, const Dims2& start, const Dims2& count, xid memtype,
                          std::span<const std::byte> values);
xid xfpWriteDset3DPortion(xid group, std::string_view name, const Dims3& start, const Dims3& count, xid memtype,
                          std::span<const std::byte> values);
xid xfpWriteDset1DDoublePortion(xid group, std::string_view name, Dims1 start, Dims1 count,
                                std::span<const double> values);
// A float block of rank 2 or 3 whose values fill forms a slab at a time (see FloatFill).
xid xfpWriteDsetFloatPortionFill(xid group, std::string_view name, int rank, const xsize* start, const xsize* count,
                                 const FloatFill& fill);
// Values of a block that a slab holds: the slabs of a block formed by a FloatFill start at
// multiples of this many values (a power of two, so that a point of 1, 2 or 4 components never
// straddles two slabs) and hold this many but for the last.
inline constexpr std::size_t kFillSlabValues = 16384;
static_assert((kFillSlabValues & (kFillSlabValues - 1)) == 0, "whole points in every slab");
xid xfpWriteDset1DFloatPortion(xid group, std::string_view name, Dims1 start, Dims1 count,
                               std::span<const float> values);
xid xfpWriteDset2DFloatPortion(xid group, std::string_view name, const Dims2& start, const Dims2& count,
                               std::span<const float> values);
xid xftWriteDset2DFloatPortion(xid group, std::string_view name, const Dims2& start, const Dims2& count,
                               std::span<const float> values);

// Appends: grow the first dimension by rows and write them at the old end (the capped end for
// the xft forms). The other dimensions of the rows must equal the dataset's.
xid xfpAppendDset1DDouble(xid group, std::string_view name, xsize count, std::span<const double> values);
xid xfpAppendDset1DFloat(xid group, std::string_view name, xsize count, std::span<const float> values);
xid xfpAppendDset1DInt(xid group, std::string_view name, xsize count, std::span<const std::int32_t> values);
xid xfpAppendDset2DFloat(xid group, std::string_view name, xsize rows, xsize cols,
                         std::span<const float> values);
xid xfpAppendDset2DDouble(xid group, std::string_view name, xsize rows, xsize cols,
                          std::span<const double> values);
xid xfpAppendDset2DUChar(xid group, std::string_view name, xsize rows, xsize cols,
                         std::span<const unsigned char> values);
// Grows the second dimension by cols columns; rows must equal the dataset's first dimension.
xid xfpAppendDset2DDoubleColumns(xid group, std::string_view name, xsize rows, xsize cols,
                                 std::span<const double> values);
xid xfpAppendDset3DDouble(xid group, std::string_view name, xsize rows, xsize n2, xsize n3,
                          std::span<const double> values);
xid xfpAppendDset3DFloat(xid group, std::string_view name, xsize rows, xsize n2, xsize n3,
                         std::span<const float> values);
xid xftAppendDset1DDouble(xid group, std::string_view name, xsize count, std::span<const double> values);
xid xftAppendDset1DFloat(xid group, std::string_view name, xsize count, std::span<const float> values);
xid xftAppendDset2DFloat(xid group, std::string_view name, xsize rows, xsize cols,
                         std::span<const float> values);
xid xftAppendDset2DDouble(xid group, std::string_view name, xsize rows, xsize cols,
                          std::span<const double> values);
xid xftAppendDset2DUChar(xid group, std::string_view name, xsize rows, xsize cols,
                         std::span<const unsigned char> values);
xid xftAppendDset3DDouble(xid group, std::string_view name, xsize rows, xsize n2, xsize n3,
                          std::span<const double> values);
xid xftAppendDset3DFloat(xid group, std::string_view name, xsize rows, xsize n2, xsize n3,
                         std::span<const float> values);
// Grow only: rows added at the capped end; the row shape and the class of memtype must match.
xid xftExtendDset2D(xid group, std::string_view name, xsize rows, xsize n2, xid memtype);
xid xftExtendDset3D(xid group, std::string_view name, xsize rows, xsize n2, xsize n3,
                    xid memtype);

// Unlinks every member of the group; 1, or HDF5's status when a member's name cannot be had.
xid xfpDeleteGroupMembers(xid group);

// One-dimensional attributes.
xid xfpDoesAttributeExist(xid object, std::string_view name, bool& exists);
xid xfpReadAttributeString(xid object, std::string_view name, int count, std::vector<std::string>& texts);
xid xfpReadAttributeString(xid object, std::string_view name, std::string& text);
xid xfpReadAttributeInt(xid object, std::string_view name, int count, std::span<std::int32_t> values);
xid xfpReadAttributeDouble(xid object, std::string_view name, int count, std::span<double> values);
// Probes first: XF_FAILURE (no message) when the attribute is absent.
xid xfpReadAttributeFloat(xid object, std::string_view name, int count, std::span<float> values);
xid xfpWriteAttributeString(xid object, std::string_view name, std::string_view text);
// Created, or overwritten when it exists with the same number of values (another number of
// values is refused with XF_WRONG_SIZE rather than written from past the caller's buffer).
xid xfpWriteAttributeInt(xid object, std::string_view name, int count, std::span<const std::int32_t> values);
// Created with the float or double storage type; an existing attribute makes them fail.
xid xfpWriteAttributeFloat(xid object, std::string_view name, int count, std::span<const float> values);
xid xfpWriteAttributeDouble(xid object, std::string_view name, int count, std::span<const double> values);

}  // namespace tav
