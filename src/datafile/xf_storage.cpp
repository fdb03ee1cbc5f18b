// Dataset storage helpers: creation records, whole-dataset writes and reads, portions, unions,
// points, appends and group emptying. Every HDF5 object opened here is closed before return.
#include "datafile/xf_storage.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "datafile/xf_h5.hpp"

#include <zlib.h>

namespace tav {

namespace {

// A string_view need not end in a NUL, which the C interface of HDF5 relies on for names; the copy
// supplies it.
std::string S(std::string_view s) { return std::string(s); }

// Number of elements of a block. For rank 0 it is 1, the empty product.
hsize_t product(const hsize_t* n, int rank) {
  hsize_t p = 1;
  for (int d = 0; d < rank; ++d) p *= n[d];
  return p;
}

// Class of a dataset's stored type, or H5T_NO_CLASS when it cannot be had.
H5T_class_t dataset_class(hid_t dset) {
  TypeH t(H5Dget_type(dset));
  if (!t.ok()) return H5T_NO_CLASS;
  return H5Tget_class(t.get());
}

// The memory class that a block of memtype elements may be read into or written from.
H5T_class_t memory_class(hid_t memtype) { return H5Tget_class(memtype); }

// HDF5 reports a failure as size 0, so callers that divide by the result or copy that many bytes
// test it first.
std::size_t type_size(hid_t t) { return H5Tget_size(t); }

// Where a portion read stopped, so that the helpers that print diagnostics can tell it.
enum class Stage { ok, buffer, open, type, cls, space, simple, dims, select, valid, memspace, read };

// Outcome of read_block. rank is filled in from Stage::dims on and cls only for Stage::cls;
// otherwise they keep their defaults. The order of the Stage values matters, because xft_read_1d
// compares with Stage::dims to tell early failures from late ones.
struct BlockResult {
  xid status = 0;
  Stage stage = Stage::ok;
  int rank = 0;
  H5T_class_t cls = H5T_NO_CLASS;
};

// Reads the block (start, count) of a dataset of the given rank and class into buf.
BlockResult read_block(hid_t group, const std::string& name, int rank, const hsize_t* start, const hsize_t* count,
                       hid_t memtype, H5T_class_t want, void* buf) {
  BlockResult r;
  DsetH d(H5Dopen2(group, name.c_str(), H5P_DEFAULT));
  if (!d.ok()) return {d.get(), Stage::open};
  TypeH t(H5Dget_type(d.get()));
  if (!t.ok()) return {t.get(), Stage::type};
  r.cls = H5Tget_class(t.get());
  // HDF5 would convert between integers and reals without complaint, so the difference of class
  // has to be caught here.
  if (r.cls != want) return {XF_DSET_FAILURE, Stage::cls, 0, r.cls};
  SpaceH sp(H5Dget_space(d.get()));
  if (!sp.ok()) return {sp.get(), Stage::space};
  if (H5Sis_simple(sp.get()) <= 0) return {XF_DSET_FAILURE, Stage::simple};
  int rk = H5Sget_simple_extent_ndims(sp.get());
  // start and count hold rank entries each, and the selection below reads as many as the dataspace
  // has dimensions; unequal ranks would read past the arrays.
  if (rk != rank) return {XF_DSET_FAILURE, Stage::dims, rk};
  // Null stride and block mean steps of 1 and single elements, so count alone gives the shape of
  // one solid block.
  herr_t st = H5Sselect_hyperslab(sp.get(), H5S_SELECT_SET, start, nullptr, count, nullptr);
  if (st < 0) return {st, Stage::select, rk};
  // Selecting does not compare with the extent; this does. Start 8 and count 3 in a dimension of
  // 10 end at 11 and give XF_WRONG_SIZE.
  if (H5Sselect_valid(sp.get()) <= 0) return {XF_WRONG_SIZE, Stage::valid, rk};
  // The memory side is a flat run of the same number of elements, so buf is filled densely with
  // the last dimension varying fastest.
  hsize_t n = product(count, rank);
  SpaceH mem(H5Screate_simple(1, &n, nullptr));
  if (!mem.ok()) return {mem.get(), Stage::memspace, rk};
  st = H5Dread(d.get(), memtype, mem.get(), sp.get(), H5P_DEFAULT, buf);
  if (st < 0) return {st, Stage::read, rk};
  return {st, Stage::ok, rk};
}

// Access list for a dataset opened to write one block and closed again: without a chunk cache.
// Such a write touches each chunk once, so a cache saves no read; without one, each chunk is
// filtered and stored as soon as it is filled, from the one buffer HDF5 fills from the caller's
// values, instead of staying cached until the close and being copied there to be filtered. A
// step of a model dataset (one chunk of the whole grid) then holds one copy of the grid less
// while it is written. Returns H5P_DEFAULT when the list cannot be made (the cache is then kept).
hid_t write_access_list() {
  hid_t dapl = H5Pcreate(H5P_DATASET_ACCESS);
  if (dapl < 0) return H5P_DEFAULT;
  // Only the byte size is set to 0; slots and preemption weight keep the library's defaults. On
  // failure the list is closed before falling back, so no handle leaks.
  if (H5Pset_chunk_cache(dapl, H5D_CHUNK_CACHE_NSLOTS_DEFAULT, 0, H5D_CHUNK_CACHE_W0_DEFAULT) < 0) {
    H5Pclose(dapl);
    return H5P_DEFAULT;
  }
  return dapl;
}

// Opens a dataset to write blocks to it (see write_access_list).
hid_t open_for_write(hid_t group, const std::string& name) {
  const hid_t dapl = write_access_list();
  const hid_t d = H5Dopen2(group, name.c_str(), dapl);
  // The list may be closed as soon as the dataset is open. H5P_DEFAULT is not a list of ours and
  // must not be closed.
  if (dapl != H5P_DEFAULT) H5Pclose(dapl);
  return d;
}

// Smallest chunk stored by the model's own compression (see write_whole_chunk): a whole-grid
// step; smaller chunks are not worth a second path.
constexpr std::size_t kOwnDeflateBytes = 64 * 1024;

// Deflates the nvalues float values that fill forms into out (room for size bytes, set to the
// length of the stream) as one zlib stream at level, taking a slab at a time. The stream is the
// one a single call over the whole block makes (compress2): at levels 1-9 deflate codes nothing
// short of the end of its input until it holds a full look-ahead, so how the input is split does
// not matter; at level 0 (stored blocks, the datasets of a run without compression) it cuts a
// block of the most a stored block holds (65535 bytes) whenever it has that much, and a slab of
// at least that size always gives it that much until the end. False when zlib fails.
static_assert(kFillSlabValues * sizeof(float) >= 65535, "a slab must fill a stored block");
// On entry size is the room in out, on return the length of the stream. fill is called with
// ascending, adjoining ranges that together cover 0 to nvalues - 1 once.
bool deflate_fill(const FloatFill& fill, std::size_t nvalues, int level, Bytef* out, uLongf& size) {
  // The zeroed structure leaves the allocator hooks null, which makes zlib use its own.
  z_stream zs{};
  if (deflateInit(&zs, level) != Z_OK) return false;
  std::vector<float> slab(std::min(nvalues, kFillSlabValues));
  zs.next_out = out;
  zs.avail_out = static_cast<uInt>(size);
  int rc = Z_OK;
  // With two and a half slabs of values the loop makes two calls with Z_NO_FLUSH and a last,
  // half-full one with Z_FINISH. It also ends as soon as rc is anything but Z_OK.
  for (std::size_t first = 0; first < nvalues && rc == Z_OK;) {
    const std::size_t n = std::min(slab.size(), nvalues - first);
    fill(first, n, slab.data());
    first += n;
    // The same slab is the input of every call, so zlib must have taken all of it before the next
    // fill overwrites it. The test of avail_in below makes sure of that.
    zs.next_in = reinterpret_cast<Bytef*>(slab.data());
    zs.avail_in = static_cast<uInt>(n * sizeof(float));
    rc = deflate(&zs, first == nvalues ? Z_FINISH : Z_NO_FLUSH);
    if (rc == Z_OK && zs.avail_in != 0) rc = Z_BUF_ERROR;  // the bound left no room
  }
  // Taken on the failing paths too, but the length means something only when the result is true.
  size = zs.total_out;
  deflateEnd(&zs);
  // Z_STREAM_END is reached only when the finishing call got the whole stream into out. Zero
  // values never enter the loop and give false.
  return rc == Z_STREAM_END;
}

// Stores a block that is exactly one chunk of a dataset deflated and nothing else, compressing
// it here from the caller's values (buf, or the slabs fill forms) at the dataset's level and
// handing HDF5 the finished chunk. The chunk is the same as HDF5's filter makes (one zlib stream
// at that level), but HDF5 then needs neither its copy of the chunk nor its own output buffer: a
// whole-grid step costs one compressed copy of the grid (the size of the stream) instead of two
// full copies and the stream, and from slabs not even the caller's copy. Returns 1 when the
// block is not such a chunk (the caller writes it through HDF5), otherwise the write's status.
xid write_whole_chunk(hid_t dset, int rank, const hsize_t* start, const hsize_t* count, hid_t memtype,
                      const void* buf, const FloatFill* fill) {
  // The value 1 cannot be mistaken for a write status, as H5Dwrite_chunk returns 0 or a negative
  // number.
  constexpr xid not_taken = 1;
  PlistH dcpl(H5Dget_create_plist(dset));
  if (!dcpl.ok() || H5Pget_layout(dcpl.get()) != H5D_CHUNKED) return not_taken;
  // Exactly one filter: with shuffle in front of deflate, a plain zlib stream would not be what a
  // reader undoes.
  if (H5Pget_nfilters(dcpl.get()) != 1) return not_taken;
  // ncd goes in as the room in cd and comes back as the number of parameters the filter has. For
  // deflate, cd[0] is the level.
  unsigned flags = 0, cd[4] = {0, 0, 0, 0};
  std::size_t ncd = 4;
  if (H5Pget_filter2(dcpl.get(), 0, &flags, &ncd, cd, 0, nullptr, nullptr) != H5Z_FILTER_DEFLATE || ncd < 1)
    return not_taken;
  std::vector<hsize_t> chunk(static_cast<std::size_t>(rank));
  if (H5Pget_chunk(dcpl.get(), rank, chunk.data()) != rank) return not_taken;
  // With chunks of 1 x 50000, a block starting at (7, 0) with count (1, 50000) is taken, while a
  // start of (7, 10) or a count of (2, 50000) is not. The count is compared first, so the
  // remainder is not formed with a count of 0.
  for (int k = 0; k < rank; ++k)
    if (count[k] != chunk[static_cast<std::size_t>(k)] || start[k] % count[k] != 0) return not_taken;
  // The values go to the file as they are: the memory type must be the stored one.
  TypeH stored(H5Dget_type(dset));
  // Equality covers byte order and width, not just the class. A float block for a dataset stored
  // as double goes through HDF5, which converts it.
  if (!stored.ok() || H5Tequal(stored.get(), memtype) <= 0) return not_taken;
  const std::size_t nbytes = product(count, rank) * H5Tget_size(memtype);
  if (nbytes < kOwnDeflateBytes) return not_taken;
  // Room for any stream zlib may make of the chunk; only what it writes becomes resident.
  uLongf size = compressBound(static_cast<uLong>(nbytes));
  // A plain new leaves the bytes uninitialised; a vector would write zeros over the whole bound
  // and make all of it resident.
  std::unique_ptr<Bytef[]> packed(new Bytef[size]);
  if (fill) {
    // The slabs hold floats, so a memory type of another width cannot be filled from them.
    if (H5Tget_size(memtype) != sizeof(float) ||
        !deflate_fill(*fill, nbytes / sizeof(float), static_cast<int>(cd[0]), packed.get(), size))
      return not_taken;
  } else if (compress2(packed.get(), &size, static_cast<const Bytef*>(buf), static_cast<uLong>(nbytes),
                       static_cast<int>(cd[0])) != Z_OK) {
    // Nothing has reached the file at this point, so declining is still possible and the block is
    // written through HDF5 instead.
    return not_taken;
  }
  // The filter mask 0 states that no filter was skipped, so readers run the usual deflate
  // decoding. start is the chunk's position in elements, not a chunk number.
  return H5Dwrite_chunk(dset, H5P_DEFAULT, 0, start, size, packed.get());
}

// Writes the block (start, count), extending the dataset first when the block reaches past its
// end. The values are buf, or with fill the float values it forms: a block that is not one
// deflated chunk is then gathered whole first. Every failed precondition gives
// XF_DSET_FAILURE; the write's own result is returned.
xid write_block(hid_t group, const std::string& name, int rank, const hsize_t* start, const hsize_t* count,
                hid_t memtype, const void* buf, bool check_class, const FloatFill* fill = nullptr) {
  // Order matters here: rank, limits and class are checked before the dataset is extended, so a
  // block refused by them leaves its size alone.
  DsetH d(open_for_write(group, name));
  if (!d.ok()) return XF_DSET_FAILURE;
  std::vector<hsize_t> dims, maxdims;
  {
    SpaceH sp(H5Dget_space(d.get()));
    if (xf_space_info(sp.get(), dims, maxdims) != rank) return XF_DSET_FAILURE;
  }
  // Starts as the present size and only grows. A dataset of 4 x 100 with a block of 1 x 100 at (4,
  // 0) needs 5 x 100; a block inside the extent needs no change.
  std::vector<hsize_t> need(dims);
  bool extend = false;
  for (int k = 0; k < rank; ++k) {
    hsize_t end = start[k] + count[k];
    if (end > dims[k]) {
      need[k] = end;
      extend = true;
    }
    // A maximum equal to the size, as properties are created with, makes each block that reaches
    // past the end fail here.
    if (maxdims[k] != H5S_UNLIMITED && need[k] > maxdims[k]) return XF_DSET_FAILURE;
  }
  // Skipped for rank 1, where portion_write passes false and HDF5 converts between integers and
  // reals.
  if (check_class && dataset_class(d.get()) != memory_class(memtype)) return XF_DSET_FAILURE;
  if (extend && H5Dset_extent(d.get(), need.data()) < 0) return XF_DSET_FAILURE;
  // The dataspace is fetched again after the extension, because one obtained earlier still
  // describes the old size.
  SpaceH sp(H5Dget_space(d.get()));
  if (!sp.ok()) return XF_DSET_FAILURE;
  {
    // 1 means that the block was not taken and the ordinary write below goes on. Any other result
    // is final, a failure included.
    const xid whole = write_whole_chunk(d.get(), rank, start, count, memtype, buf, fill);
    if (whole != 1) return whole;
  }
  // Declared outside the branch because buf points into it until H5Dwrite has finished.
  std::vector<float> gathered;
  if (fill) {
    gathered.resize(product(count, rank));
    // fill is asked for slabs here too, each formed directly at its place in the gathered block;
    // the last slab may be shorter.
    for (std::size_t first = 0; first < gathered.size(); first += kFillSlabValues)
      (*fill)(first, std::min(kFillSlabValues, gathered.size() - first), gathered.data() + first);
    buf = gathered.data();
  }
  if (H5Sselect_hyperslab(sp.get(), H5S_SELECT_SET, start, nullptr, count, nullptr) < 0) return XF_DSET_FAILURE;
  // The memory space has the shape of the block, so elements pair up in the same row-major order
  // on both sides.
  SpaceH mem(H5Screate_simple(rank, count, nullptr));
  if (!mem.ok()) return XF_DSET_FAILURE;
  return H5Dwrite(d.get(), memtype, mem.get(), sp.get(), H5P_DEFAULT, buf);
}

// Grows dimension grow_dim (0 or 1) by block[grow_dim] from its end (the "NumTimes"-capped end
// for time-step datasets) and, with buf, writes the block there. The other dimensions of the
// block must equal the dataset's, and the classes of memory and dataset must agree.
xid grow_block(hid_t group, const std::string& name, int rank, int grow_dim, const hsize_t* block, bool capped,
               hid_t memtype, const void* buf) {
  std::vector<hsize_t> capdims, capmax;
  if (capped) {
    // Passing true asks for the end before the step being appended. The call opens and closes the
    // dataset itself, ahead of the open for writing below.
    if (xftGetSimpleDataspaceInfoFromName(group, name, true, capdims, capmax) < 0) return XF_DSET_FAILURE;
    // Needed besides the status, because the query also returns success, with no usable
    // dimensions, when the dataspace has none.
    if (capdims.size() != static_cast<std::size_t>(rank)) return XF_DSET_FAILURE;
  }
  DsetH d(open_for_write(group, name));
  if (!d.ok()) return XF_DSET_FAILURE;
  std::vector<hsize_t> dims, maxdims;
  {
    SpaceH sp(H5Dget_space(d.get()));
    if (xf_space_info(sp.get(), dims, maxdims) != rank) return XF_DSET_FAILURE;
  }
  for (int k = 0; k < rank; ++k)
    if (k != grow_dim && block[k] != dims[k]) return XF_DSET_FAILURE;
  // With "NumTimes" 5, already counting the new step, and 8 stored rows, the capped end is 4: the
  // block goes to row 4 and replaces what is there, and no extension takes place. Uncapped, it
  // would go to row 8.
  hsize_t old_end = capped ? capdims[static_cast<std::size_t>(grow_dim)] : dims[static_cast<std::size_t>(grow_dim)];
  hsize_t new_end = old_end + block[grow_dim];
  if (maxdims[grow_dim] != H5S_UNLIMITED && new_end > maxdims[grow_dim]) return XF_DSET_FAILURE;
  // Checked before the extension, so that values of the wrong class do not leave the dataset
  // longer and unfilled.
  if (dataset_class(d.get()) != memory_class(memtype)) return XF_DSET_FAILURE;
  // A capped dataset may already be longer than the capped end: it never shrinks, and the rows
  // beyond stay until they are overwritten.
  if (new_end > dims[grow_dim]) {
    std::vector<hsize_t> nd(dims);
    nd[grow_dim] = new_end;
    if (H5Dset_extent(d.get(), nd.data()) < 0) return XF_DSET_FAILURE;
  }
  // Without values this was only a request for room, which is how xftExtendDset2D and
  // xftExtendDset3D use it. An empty block has nothing to write either.
  if (!buf || block[grow_dim] == 0) return 1;
  SpaceH sp(H5Dget_space(d.get()));
  if (!sp.ok()) return XF_DSET_FAILURE;
  // The block covers the other dimensions completely, so their starts stay 0 and only the growing
  // one is moved.
  std::vector<hsize_t> start(static_cast<std::size_t>(rank), 0);
  start[grow_dim] = old_end;
  if (H5Sselect_hyperslab(sp.get(), H5S_SELECT_SET, start.data(), nullptr, block, nullptr) < 0)
    return XF_DSET_FAILURE;
  SpaceH mem(H5Screate_simple(rank, block, nullptr));
  if (!mem.ok()) return XF_DSET_FAILURE;
  return H5Dwrite(d.get(), memtype, mem.get(), sp.get(), H5P_DEFAULT, buf);
}

// Reads or writes the union of nblocks blocks as one contiguous run in HDF5's order.
xid union_io(hid_t group, const std::string& name, int rank, int nblocks, std::span<const xsize> starts,
             std::span<const xsize> counts, hid_t memtype, void* buf, std::size_t have, bool write,
             std::string_view routine) {
  // A negative number of blocks counts as none. starts and counts are flat lists with rank numbers
  // per block, and the shorter of the two limits how many blocks are allowed.
  std::size_t nb = nblocks < 0 ? 0 : static_cast<std::size_t>(nblocks);
  if (!xf_fits(nb * static_cast<std::size_t>(rank), std::min(starts.size(), counts.size()), routine, name))
    return XF_NO_MEMORY;
  DsetH d(H5Dopen2(group, name.c_str(), H5P_DEFAULT));
  if (!d.ok()) return XF_DSET_FAILURE;
  SpaceH sp(H5Dget_space(d.get()));
  if (!sp.ok() || H5Sis_simple(sp.get()) <= 0) return XF_DSET_FAILURE;
  if (H5Sget_simple_extent_ndims(sp.get()) != rank) return XF_DSET_FAILURE;
  // A fresh dataspace has everything selected. Without clearing it, the OR below would keep the
  // whole dataset.
  if (H5Sselect_none(sp.get()) < 0) return XF_DSET_FAILURE;
  for (std::size_t b = 0; b < nb; ++b) {
    // Block b uses the entries b * rank to b * rank + rank - 1. The order of the blocks in the
    // list has no influence on the order of the values in buf.
    herr_t st = H5Sselect_hyperslab(sp.get(), H5S_SELECT_OR, starts.data() + b * rank, nullptr,
                                    counts.data() + b * rank, nullptr);
    if (st < 0) return st;
  }
  if (H5Sselect_valid(sp.get()) <= 0) return XF_WRONG_SIZE;
  // The room needed is known only after the union, because shared elements count once: columns 0
  // to 2 and 2 to 4 of one row make 5 values, not 6.
  hssize_t n = H5Sget_select_npoints(sp.get());
  if (n < 0) return n;
  if (!xf_fits(static_cast<std::size_t>(n), have, routine, name)) return XF_NO_MEMORY;
  hsize_t hn = static_cast<hsize_t>(n);
  SpaceH mem(H5Screate_simple(1, &hn, nullptr));
  if (!mem.ok()) return mem.get();
  // A write through here stays within the present extent; a union reaching past it has been
  // refused by H5Sselect_valid above.
  return write ? H5Dwrite(d.get(), memtype, mem.get(), sp.get(), H5P_DEFAULT, buf)
               : H5Dread(d.get(), memtype, mem.get(), sp.get(), H5P_DEFAULT, buf);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Creation records

xid xfpInitDsetParams(DsetParams& p, int rank, bool chunked, int deflate) {
  // Starts from an empty record, so flags and fill value of an earlier use are gone. Sizes begin
  // as XF_UNLIMITED placeholders, and xfpSetDsetDims has to replace each dims entry before a
  // dataset can be created. A deflate of -1 means no deflate.
  if (rank < 0) return XF_WRONG_SIZE;
  p = DsetParams{};
  p.rank = rank;
  p.dims.assign(static_cast<std::size_t>(rank), XF_UNLIMITED);
  p.maxdims.assign(static_cast<std::size_t>(rank), XF_UNLIMITED);
  if (chunked) p.chunks.assign(static_cast<std::size_t>(rank), XF_UNLIMITED);
  p.chunked = chunked;
  p.deflate = deflate;
  return 1;
}

// Reuses a record: sizes survive when the rank is unchanged, and chunk sizes survive when chunking
// is unchanged as well. The fill value is dropped, while the szip and shuffle flags stay as they
// were.
xid xfpResetDsetParams(DsetParams& p, int rank, bool chunked, int deflate) {
  if (rank < 0) return XF_WRONG_SIZE;
  if (rank != p.rank) {
    p.rank = rank;
    p.dims.assign(static_cast<std::size_t>(rank), XF_UNLIMITED);
    p.maxdims.assign(static_cast<std::size_t>(rank), XF_UNLIMITED);
    p.chunks.clear();
    if (chunked) p.chunks.assign(static_cast<std::size_t>(rank), XF_UNLIMITED);
  } else if (chunked != p.chunked) {
    p.chunks.clear();
    if (chunked) p.chunks.assign(static_cast<std::size_t>(rank), XF_UNLIMITED);
  }
  p.chunked = chunked;
  p.deflate = deflate;
  p.has_fill = false;
  p.fill_type = -1;
  p.fill_value.clear();
  return 1;
}

xid xfpSetDsetDims(DsetParams& p, int index, xsize size, xsize maximum, xsize chunk) {
  if (index < 0 || index >= p.rank) return XF_WRONG_SIZE;
  auto i = static_cast<std::size_t>(index);
  p.dims[i] = size;
  p.maxdims[i] = maximum;
  // An unchunked record has an empty chunks vector, so storing the chunk size would write outside
  // it.
  if (p.chunked) p.chunks[i] = chunk;
  return 1;
}

// The bytes of the value are copied, so the caller's variable may go away. Of the type only the
// handle is kept, and it must stay open until the property list has been made.
xid xfpSetDsetFillValue(DsetParams& p, xid type, const void* value) {
  std::size_t n = type_size(type);
  if (n == 0 || !value) return XF_FAILURE;
  const auto* b = static_cast<const unsigned char*>(value);
  p.fill_value.assign(b, b + n);
  p.fill_type = type;
  p.has_fill = true;
  return 1;
}

xid xfpSetDsetSzip(DsetParams& p, bool on) {
  p.flags = on ? (p.flags | XF_FLAG_SZIP) : (p.flags & ~XF_FLAG_SZIP);
  return 1;
}

// The flag alone has no effect: xfpCreateDsetPropertyList adds the shuffle only together with
// deflate or szip.
xid xfpSetDsetShuffle(DsetParams& p, bool on) {
  p.flags = on ? (p.flags | XF_FLAG_SHUFFLE) : (p.flags & ~XF_FLAG_SHUFFLE);
  return 1;
}

// The caller owns the dataspace that is returned. Rank 0 is refused, so scalar datasets cannot be
// made from a record.
xid xfpCreateDataspace(const DsetParams& p) {
  if (p.rank < 1) return XF_WRONG_SIZE;
  return H5Screate_simple(p.rank, p.dims.data(), p.maxdims.data());
}

xid xfpCreateDsetPropertyList(const DsetParams& p) {
  hid_t pl = H5Pcreate(H5P_DATASET_CREATE);
  if (pl < 0) return pl;
  if (p.chunked) {
    herr_t st = H5Pset_chunk(pl, p.rank, p.chunks.data());
    // The list would stay open if this path returned without closing it, since the handle never
    // reaches the caller.
    if (st < 0) {
      H5Pclose(pl);
      return st;
    }
  }
  bool szip = (p.flags & XF_FLAG_SZIP) != 0;
  // HDF5 applies filters in the order they are added, so the shuffle has to come before the
  // compressors to help them. By itself it only reorders bytes and saves no space, hence the
  // condition.
  if ((p.flags & XF_FLAG_SHUFFLE) && (p.deflate != -1 || szip)) H5Pset_shuffle(pl);
  if (p.deflate != -1) H5Pset_deflate(pl, static_cast<unsigned>(p.deflate));
  // HDF5 reads the value from the copied bytes with the type kept beside them, and converts it
  // when the dataset has another type.
  if (p.has_fill) H5Pset_fill_value(pl, p.fill_type, p.fill_value.data());
  if (szip) H5Pset_szip(pl, 33, 16);
  return pl;
}

xid xfpDestroyDsetParams(DsetParams& p) {
  p = DsetParams{};
  return 1;
}

// ---------------------------------------------------------------------------------------------
// Dataspace queries

int xfpGetSimpleDataspaceInfo(xid space, std::vector<xsize>& dims, std::vector<xsize>& maxdims) {
  return xf_space_info(space, dims, maxdims);
}

// Returns the rank, which callers compare with the one they expect, or XF_FAILURE when the name
// cannot be opened.
xid xfpGetSimpleDataspaceInfoFromName(xid group, std::string_view name, std::vector<xsize>& dims,
                                      std::vector<xsize>& maxdims) {
  DsetH d(H5Dopen2(group, S(name).c_str(), H5P_DEFAULT));
  if (!d.ok()) return XF_FAILURE;
  SpaceH sp(H5Dget_space(d.get()));
  return xf_space_info(sp.get(), dims, maxdims);
}

// Like the xfp variant, but dims[0] is cut to the steps "NumTimes" counts. It returns a status
// instead of the rank, so callers look at dims.size().
xid xftGetSimpleDataspaceInfoFromName(xid group, std::string_view name, bool for_append,
                                      std::vector<xsize>& dims, std::vector<xsize>& maxdims) {
  DsetH d(H5Dopen2(group, S(name).c_str(), H5P_DEFAULT));
  if (!d.ok()) return XF_FAILURE;
  SpaceH sp(H5Dget_space(d.get()));
  int rank = xf_space_info(sp.get(), dims, maxdims);
  if (rank <= 0) return 0;
  int nt = -1;
  xftGetNumTimes(group, nt);
  if (nt >= 0) {
    // The step being appended has already been counted.
    if (for_append) nt -= 1;
    // The count only shortens: with 8 stored rows, a count of 5 gives 5 and a count of 12 leaves
    // 8. A count of 0 leaves the stored length too.
    if (nt > 0 && static_cast<hsize_t>(nt) < dims[0]) dims[0] = static_cast<hsize_t>(nt);
  }
  return 0;
}

xid xftGetNumTimes(xid group, int& num_times) {
  num_times = -1;
  AttrH a(xf_probe_attribute(group, "NumTimes"));
  if (!a.ok()) return 1;
  std::int32_t v = 0;
  // Read into a local first, so an attribute that is present but unreadable also leaves -1, like a
  // missing one.
  if (H5Aread(a.get(), H5T_NATIVE_INT, &v) >= 0) num_times = v;
  return 1;
}

// Does nothing for groups without "NumTimes". It has to run before the capped appends of a step,
// as they take one off the count to find the row to write.
xid xftIncrementNumTimes(xid group) {
  int nt = -1;
  xftGetNumTimes(group, nt);
  if (nt >= 0) {
    std::int32_t v = nt + 1;
    xfpWriteAttributeInt(group, "NumTimes", 1, std::span<const std::int32_t>(&v, 1));
  }
  return 1;
}

// ---------------------------------------------------------------------------------------------
// Whole datasets

xid xfpCreateDset(xid group, std::string_view name, const DsetParams& p, xid file_type, xid& dataset) {
  // Set before anything can fail, so that the caller does not see an old handle after an early
  // return.
  dataset = -1;
  SpaceH sp(xfpCreateDataspace(p));
  if (!sp.ok()) return sp.get();
  PlistH pl(xfpCreateDsetPropertyList(p));
  if (!pl.ok()) return pl.get();
  dataset = H5Dcreate2(group, S(name).c_str(), file_type, sp.get(), H5P_DEFAULT, pl.get(), H5P_DEFAULT);
  return dataset;
}

// Creates with the file type and writes from the memory type.
static xid write_whole_typed(xid group, std::string_view name, const DsetParams& p, hid_t file_type,
                             hid_t mem_type, const void* values, std::size_t count, std::string_view routine) {
  // The room is judged from the sizes in the record, not from count alone, and before the dataset
  // is created, so a short buffer leaves no empty dataset behind.
  hsize_t n = product(p.dims.data(), p.rank);
  if (!xf_fits(n, count, routine, name)) return XF_NO_MEMORY;
  xid id = -1;
  xid st = xfpCreateDset(group, name, p, file_type, id);
  if (st < 0) return st;
  // Takes over the raw handle, so the dataset is closed whether or not the write succeeds.
  DsetH d(id);
  return H5Dwrite(d.get(), mem_type, H5S_ALL, H5S_ALL, H5P_DEFAULT, values);
}

// One type serves for file and memory, so HDF5 writes the values without conversion; type must
// describe what values points to.
xid xfpWriteDsetWhole(xid group, std::string_view name, const DsetParams& p, xid type, const void* values,
                      std::size_t count) {
  return write_whole_typed(group, name, p, type, type, values, count, "xfpWriteDsetWhole");
}

// The memory type is fixed by the span, while file_type may have another width or byte order, to
// which HDF5 converts.
xid xfpWriteDsetInt(xid group, std::string_view name, xid file_type, const DsetParams& p,
                    std::span<const std::int32_t> values) {
  return write_whole_typed(group, name, p, file_type, H5T_NATIVE_INT, values.data(), values.size(), "xfpWriteDsetInt");
}

xid xfpWriteDsetUInt(xid group, std::string_view name, xid file_type, const DsetParams& p,
                     std::span<const std::uint32_t> values) {
  return write_whole_typed(group, name, p, file_type, H5T_NATIVE_UINT, values.data(), values.size(),
                           "xfpWriteDsetUInt");
}

xid xfpWriteDsetUChar(xid group, std::string_view name, xid file_type, const DsetParams& p,
                      std::span<const unsigned char> values) {
  return write_whole_typed(group, name, p, file_type, H5T_NATIVE_UCHAR, values.data(), values.size(),
                           "xfpWriteDsetUChar");
}

xid xfpWriteDsetFloat(xid group, std::string_view name, const DsetParams& p, std::span<const float> values) {
  return write_whole_typed(group, name, p, H5T_NATIVE_FLOAT, H5T_NATIVE_FLOAT, values.data(), values.size(),
                           "xfpWriteDsetFloat");
}

xid xfpWriteDsetDouble(xid group, std::string_view name, const DsetParams& p, std::span<const double> values) {
  // Called before datafile.double_type is read for use as file and memory type.
  xf_ensure_init();
  return write_whole_typed(group, name, p, datafile.double_type, datafile.double_type, values.data(),
                           values.size(), "xfpWriteDsetDouble");
}

// One text in a dataset of one element, without chunks or filters, whose type is one byte longer
// than the text to hold the NUL. xfpReadDsetString reads it back.
xid xfpWriteDsetString(xid group, std::string_view name, std::string_view text) {
  std::string t(text);
  TypeH st(xf_string_type(t.size() + 1));
  if (!st.ok()) return st.get();
  hsize_t one = 1;
  SpaceH sp(H5Screate_simple(1, &one, nullptr));
  if (!sp.ok()) return sp.get();
  DsetH d(H5Dcreate2(group, S(name).c_str(), st.get(), sp.get(), H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT));
  if (!d.ok()) return d.get();
  return H5Dwrite(d.get(), st.get(), H5S_ALL, H5S_ALL, H5P_DEFAULT, t.c_str());
}

xid xfpWriteDsetStrings(xid group, std::string_view name, int count, int length, std::span<const std::string> texts) {
  // A count of 0 has to be refused, because the dataset is made as one chunk of count elements and
  // HDF5 allows no chunk of size 0.
  if (count < 1 || length < 0) return XF_WRONG_SIZE;
  if (!xf_fits(static_cast<std::size_t>(count), texts.size(), "xfpWriteDsetStrings", name)) return XF_NO_MEMORY;
  std::size_t size = static_cast<std::size_t>(length) + 1;
  std::vector<char> buf(size * static_cast<std::size_t>(count), '\0');
  for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
    const std::string& s = texts[i];
    // At most size - 1 bytes are copied into the zeroed slot, so each ends in a NUL. With length
    // 4, "river" becomes "rive" and "ab" is followed by three NULs.
    std::memcpy(buf.data() + i * size, s.data(), std::min(s.size(), size - 1));
  }
  TypeH st(xf_string_type(size));
  if (!st.ok()) return st.get();
  DsetParams p;
  // Texts are deflated at level 9 however few they are, unlike numeric properties; the padding
  // NULs compress well.
  xfpInitDsetParams(p, 1, true, 9);
  xfpSetDsetDims(p, 0, static_cast<xsize>(count), static_cast<xsize>(count),
                 static_cast<xsize>(count));
  xid id = -1;
  xid s = xfpCreateDset(group, name, p, st.get(), id);
  if (s < 0) return s;
  DsetH d(id);
  return H5Dwrite(d.get(), st.get(), H5S_ALL, H5S_ALL, H5P_DEFAULT, buf.data());
}

xid xf_read_1d(hid_t group, const std::string& name, int count, bool check_class, H5T_class_t want, hid_t memtype,
               void* buf) {
  DsetH d(H5Dopen2(group, name.c_str(), H5P_DEFAULT));
  if (!d.ok()) return d.get();
  // A false check_class skips the comparison, and want is then unused; HDF5 converts integers to
  // reals in that case.
  if (check_class && dataset_class(d.get()) != want) return XF_WRONG_CLASS;
  std::vector<hsize_t> dims, maxdims;
  SpaceH sp(H5Dget_space(d.get()));
  if (xf_space_info(sp.get(), dims, maxdims) != 1) return XF_DSET_FAILURE;
  // The count must be the exact length, not a part of it, because the read below takes the whole
  // dataset and would overrun a shorter buffer.
  if (count < 0 || dims[0] != static_cast<hsize_t>(count)) return XF_DSET_FAILURE;
  if (count == 0) return 0;
  return H5Dread(d.get(), memtype, H5S_ALL, H5S_ALL, H5P_DEFAULT, buf);
}

// Any numeric class is accepted here, whereas xftReadDset1DDouble insists on reals. A negative
// count gives XF_NO_MEMORY.
xid xfpReadDset1DDouble(xid group, std::string_view name, int count, std::span<double> values) {
  if (count < 0 || !xf_fits(static_cast<std::size_t>(count), values.size(), "xfpReadDset1DDouble", name))
    return XF_NO_MEMORY;
  return xf_read_1d(group, S(name), count, false, H5T_FLOAT, H5T_NATIVE_DOUBLE, values.data());
}

xid xfpReadDset1DFloat(xid group, std::string_view name, int count, std::span<float> values) {
  if (count < 0 || !xf_fits(static_cast<std::size_t>(count), values.size(), "xfpReadDset1DFloat", name))
    return XF_NO_MEMORY;
  return xf_read_1d(group, S(name), count, false, H5T_FLOAT, H5T_NATIVE_FLOAT, values.data());
}

// Opens a whole dataset of the given class, rank and dimensions; its element count in n.
static xid open_whole(hid_t group, const std::string& name, H5T_class_t want, int rank,
                      std::span<const xsize> dims, DsetH& d, hsize_t& n) {
  // The handle is placed in the caller's d, which closes it, also when a later check here fails.
  d.reset(H5Dopen2(group, name.c_str(), H5P_DEFAULT));
  if (!d.ok()) return XF_DSET_FAILURE;
  if (dataset_class(d.get()) != want) return XF_DSET_FAILURE;
  std::vector<hsize_t> sd, sm;
  SpaceH sp(H5Dget_space(d.get()));
  // The length of dims is checked along with the rank, as the loop below indexes both lists up to
  // rank.
  if (xf_space_info(sp.get(), sd, sm) != rank || dims.size() < static_cast<std::size_t>(rank)) return XF_DSET_FAILURE;
  for (int k = 0; k < rank; ++k)
    if (sd[static_cast<std::size_t>(k)] != dims[static_cast<std::size_t>(k)]) return XF_DSET_FAILURE;
  n = product(sd.data(), rank);
  return 1;
}

xid xfpReadDsetDouble(xid group, std::string_view name, int rank, std::span<const xsize> dims,
                      std::span<double> values) {
  DsetH d;
  hsize_t n = 0;
  xid st = open_whole(group, S(name), H5T_FLOAT, rank, dims, d, n);
  if (st < 0) return st;
  // "Indices" is looked for in the same group as the dataset. Without it, values receives the
  // stored order and must hold all n values; with it, each position is checked instead.
  DsetH ix(xf_probe_dataset(group, "Indices"));
  if (!ix.ok()) {
    if (!xf_fits(n, values.size(), "xfpReadDsetDouble", name)) return XF_NO_MEMORY;
    return H5Dread(d.get(), H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data());
  }
  // Spread through "Indices": one 0-based output position per stored value.
  SpaceH isp(H5Dget_space(ix.get()));
  hssize_t ni = isp.ok() ? H5Sget_simple_extent_npoints(isp.get()) : -1;
  // One index per stored value is required, whatever the shape of "Indices", since the two are
  // paired by running number.
  if (ni < 0 || static_cast<hsize_t>(ni) != n || dataset_class(ix.get()) != H5T_INTEGER) {
    xfpPushErrorMessage(fmt::format("Error in xfpReadDsetDouble: \"Indices\" does not match the {} values of \"{}\"",
                                    n, name));
    return XF_DSET_FAILURE;
  }
  std::vector<std::int32_t> idx(n);
  std::vector<double> tmp(n);
  if (n > 0) {
    herr_t r = H5Dread(ix.get(), H5T_NATIVE_INT, H5S_ALL, H5S_ALL, H5P_DEFAULT, idx.data());
    if (r < 0) return r;
    r = H5Dread(d.get(), H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, tmp.data());
    if (r < 0) return r;
  }
  // All positions are checked in a pass of their own, so that a bad one is found before values has
  // been touched.
  for (std::size_t j = 0; j < n; ++j) {
    std::int32_t p = idx[j];
    if (p == -1) continue;
    if (p < 0 || static_cast<std::size_t>(p) >= values.size()) {
      xfpPushErrorMessage(fmt::format(
          "Error in xfpReadDsetDouble: index {} of \"{}\" (entry {}) lies outside the buffer of {} values", p, name,
          j, values.size()));
      return XF_WRONG_SIZE;
    }
  }
  // Indices 2, -1, 0 with stored values 7, 8, 9 give values[2] = 7 and values[0] = 9; the 8 is
  // dropped, and values[1] keeps what the caller had.
  for (std::size_t j = 0; j < n; ++j)
    if (idx[j] != -1) values[static_cast<std::size_t>(idx[j])] = tmp[j];
  return 1;
}

// "Indices" is not consulted for integers: the values come in stored order, and the buffer must
// hold all of them.
xid xfpReadDsetInt(xid group, std::string_view name, int rank, std::span<const xsize> dims,
                   std::span<std::int32_t> values) {
  DsetH d;
  hsize_t n = 0;
  xid st = open_whole(group, S(name), H5T_INTEGER, rank, dims, d, n);
  if (st < 0) return st;
  if (!xf_fits(n, values.size(), "xfpReadDsetInt", name)) return XF_NO_MEMORY;
  return H5Dread(d.get(), H5T_NATIVE_INT, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data());
}

xid xfpReadDsetString(xid group, std::string_view name, std::string& text) {
  DsetH d(H5Dopen2(group, S(name).c_str(), H5P_DEFAULT));
  if (!d.ok()) return d.get();
  TypeH ft(H5Dget_type(d.get()));
  if (!ft.ok()) return ft.get();
  if (H5Tget_class(ft.get()) != H5T_STRING) return XF_WRONG_CLASS;
  SpaceH sp(H5Dget_space(d.get()));
  // Exactly one text, be it in a scalar dataset or an array of length 1.
  if (!sp.ok() || H5Sget_simple_extent_npoints(sp.get()) != 1) return XF_DSET_FAILURE;
  // For variable-length texts HDF5 allocates the characters itself and hands back a pointer. They
  // are copied into text first and then returned to the library by H5Dvlen_reclaim.
  if (H5Tis_variable_str(ft.get()) > 0) {
    TypeH mt(H5Tcopy(H5T_C_S1));
    H5Tset_size(mt.get(), H5T_VARIABLE);
    char* p = nullptr;
    herr_t st = H5Dread(d.get(), mt.get(), H5S_ALL, H5S_ALL, H5P_DEFAULT, &p);
    if (st < 0) return st;
    text = p ? p : "";
    H5Dvlen_reclaim(mt.get(), sp.get(), H5P_DEFAULT, &p);
    return st;
  }
  std::size_t size = H5Tget_size(ft.get());
  // One byte more than stored, so that a text filling its slot without a NUL still gets one in
  // memory. The zeroed buffer has a further byte in reserve.
  TypeH mt(xf_string_type(size + 1));
  std::vector<char> buf(size + 2, '\0');
  herr_t st = H5Dread(d.get(), mt.get(), H5S_ALL, H5S_ALL, H5P_DEFAULT, buf.data());
  if (st < 0) return st;
  text = buf.data();
  return st;
}

static xid xft_read_1d(xid group, std::string_view name, int count, hid_t memtype, void* buf) {
  std::vector<hsize_t> dims, maxdims;
  if (xftGetSimpleDataspaceInfoFromName(group, name, false, dims, maxdims) < 0) return XF_DSET_FAILURE;
  // Compared after capping: with "NumTimes" 5 and 8 stored values only a count of 5 passes, and
  // elements 0 to 4 are read.
  if (dims.size() != 1 || count < 0 || dims[0] != static_cast<hsize_t>(count)) return XF_DSET_FAILURE;
  if (count == 0) return 0;
  hsize_t start = 0, n = static_cast<hsize_t>(count);
  BlockResult r = read_block(group, S(name), 1, &start, &n, memtype, H5T_FLOAT, buf);
  // Failures up to the rank check are reported as XF_DSET_FAILURE, whatever HDF5 returned; later
  // ones, such as a failed read, keep their own status.
  return r.stage == Stage::ok ? r.status : (r.stage <= Stage::dims ? XF_DSET_FAILURE : r.status);
}

xid xftReadDset1DDouble(xid group, std::string_view name, int count, std::span<double> values) {
  if (count < 0 || !xf_fits(static_cast<std::size_t>(count), values.size(), "xftReadDset1DDouble", name))
    return XF_NO_MEMORY;
  return xft_read_1d(group, name, count, H5T_NATIVE_DOUBLE, values.data());
}

// Stored doubles are narrowed by HDF5, but integers are refused, because the block read asks for
// class H5T_FLOAT.
xid xftReadDset1DFloat(xid group, std::string_view name, int count, std::span<float> values) {
  if (count < 0 || !xf_fits(static_cast<std::size_t>(count), values.size(), "xftReadDset1DFloat", name))
    return XF_NO_MEMORY;
  return xft_read_1d(group, name, count, H5T_NATIVE_FLOAT, values.data());
}

// ---------------------------------------------------------------------------------------------
// Portion reads

namespace {

// Common path of the portion reads: R fixes the rank at compile time, so start and count cannot
// disagree in length. The buffer is checked before the file is touched. With out, the caller also
// learns the stage, from which the message is chosen.
template <class T, std::size_t R>
xid portion_read(xid group, std::string_view name, const std::array<xsize, R>& start,
                 const std::array<xsize, R>& count, std::span<T> values, hid_t memtype, H5T_class_t want,
                 std::string_view routine, BlockResult* out = nullptr) {
  hsize_t n = product(count.data(), static_cast<int>(R));
  if (!xf_fits(n, values.size(), routine, name)) {
    if (out) *out = {XF_NO_MEMORY, Stage::buffer};
    return XF_NO_MEMORY;
  }
  BlockResult r = read_block(group, S(name), static_cast<int>(R), start.data(), count.data(), memtype, want,
                             values.data());
  // These three stages carry a raw failed handle as status, which is replaced by the module's own
  // code. Selection, memory space and read failures pass through as they are.
  if (r.stage == Stage::open || r.stage == Stage::type || r.stage == Stage::space) r.status = XF_DSET_FAILURE;
  if (out) *out = r;
  return r.status;
}

// Returns a pointer into path, not a copy; a path without a slash is returned whole.
const char* file_base(const char* path) {
  const char* s = std::strrchr(path, '/');
  return s ? s + 1 : path;
}

}  // namespace

// Expands to two arguments, file name and line, for the "{}:{}" at the head of each message. It is
// a macro because __LINE__ must be that of the place of use.
#define XF_HERE file_base(__FILE__), __LINE__

xid xfpReadDset1DIntPortion(xid group, std::string_view name, Dims1 start, Dims1 count,
                            std::span<std::int32_t> values) {
  return portion_read<std::int32_t, 1>(group, name, {start}, {count}, values, H5T_NATIVE_INT, H5T_INTEGER,
                                       "xfpReadDset1DIntPortion");
}

xid xfpReadDset1DDoublePortion(xid group, std::string_view name, Dims1 start, Dims1 count, std::span<double> values) {
  BlockResult r;
  xid st = portion_read<double, 1>(group, name, {start}, {count}, values, H5T_NATIVE_DOUBLE, H5T_FLOAT,
                                   "xfpReadDset1DDoublePortion", &r);
  // Only a wrong class is printed; other failures show in the status alone.
  if (r.stage == Stage::cls) xf_message(fmt::format("{}:{}: ERROR: dataset must be H5T_FLOAT\n", XF_HERE));
  return st;
}

xid xfpReadDset2DFloatPortion(xid group, std::string_view name, const Dims2& start, const Dims2& count,
                              std::span<float> values) {
  return portion_read(group, name, start, count, values, H5T_NATIVE_FLOAT, H5T_FLOAT, "xfpReadDset2DFloatPortion");
}

xid xfpReadDset2DIntPortion(xid group, std::string_view name, const Dims2& start, const Dims2& count,
                            std::span<std::int32_t> values) {
  return portion_read(group, name, start, count, values, H5T_NATIVE_INT, H5T_INTEGER, "xfpReadDset2DIntPortion");
}

// The stored class must be integer, of any width; HDF5 converts to one byte per value.
xid xfpReadDset2DUCharPortion(xid group, std::string_view name, const Dims2& start, const Dims2& count,
                              std::span<unsigned char> values) {
  return portion_read(group, name, start, count, values, H5T_NATIVE_UCHAR, H5T_INTEGER, "xfpReadDset2DUCharPortion");
}

xid xfpReadDset2DDoublePortion(xid group, std::string_view name, const Dims2& start, const Dims2& count,
                               std::span<double> values) {
  const char* who = "xfpReadDset2DDoublePortion";
  BlockResult r;
  xid st = portion_read(group, name, start, count, values, H5T_NATIVE_DOUBLE, H5T_FLOAT, who, &r);
  // The status goes back to the caller in any case; the switch only picks the text to print.
  // Stages without a text of their own share the default line.
  switch (r.stage) {
    case Stage::ok:
    case Stage::buffer: break;  // told in the error store
    case Stage::open: xf_message(fmt::format("{}:{}: ERROR in {}: {} {} {}\n", XF_HERE, who, st, group, name)); break;
    case Stage::cls:
      xf_message(fmt::format("{}:{}: ERROR in {}: Classtype {} != H5T_FLOAT\n", XF_HERE, who, static_cast<int>(r.cls)));
      break;
    case Stage::simple: xf_message(fmt::format("{}:{}: ERROR in {}: NOT H5Sis_simple!\n", XF_HERE, who)); break;
    case Stage::dims: xf_message(fmt::format("{}:{}: ERROR in {}: {} {}\n", XF_HERE, who, st, r.rank)); break;
    case Stage::memspace:
      // The number of elements asked for is printed too, since it is what the memory space was
      // made from.
      xf_message(fmt::format("{}:{}: ERROR in {}: {} {}\n", XF_HERE, who, st, count[0] * count[1]));
      break;
    default: xf_message(fmt::format("{}:{}: ERROR in {}: {}\n", XF_HERE, who, st)); break;
  }
  return st;
}

xid xfpReadDset3DDoublePortion(xid group, std::string_view name, const Dims3& start, const Dims3& count,
                               std::span<double> values) {
  return portion_read(group, name, start, count, values, H5T_NATIVE_DOUBLE, H5T_FLOAT, "xfpReadDset3DDoublePortion");
}

xid xfpReadDset3DFloatPortion(xid group, std::string_view name, const Dims3& start, const Dims3& count,
                              std::span<float> values) {
  return portion_read(group, name, start, count, values, H5T_NATIVE_FLOAT, H5T_FLOAT, "xfpReadDset3DFloatPortion");
}

// Two numbers per block in starts and counts, row first. The blocks are read as a union, so
// overlapping parts arrive once.
xid xfpReadDset2DFloatPortions(xid group, std::string_view name, int nblocks, std::span<const xsize> starts,
                               std::span<const xsize> counts, std::span<float> values) {
  return union_io(group, S(name), 2, nblocks, starts, counts, H5T_NATIVE_FLOAT, values.data(), values.size(), false,
                  "xfpReadDset2DFloatPortions");
}

xid xfpReadDset3DDoublePortions(xid group, std::string_view name, int nblocks, std::span<const xsize> starts,
                                std::span<const xsize> counts, std::span<double> values) {
  return union_io(group, S(name), 3, nblocks, starts, counts, H5T_NATIVE_DOUBLE, values.data(), values.size(), false,
                  "xfpReadDset3DDoublePortions");
}

// No cap by "NumTimes" is applied: the block is addressed in stored rows, just as in the xfp
// variant, and the two differ in the routine name given to the buffer check.
xid xftReadDset2DFloatPortion(xid group, std::string_view name, const Dims2& start, const Dims2& count,
                              std::span<float> values) {
  return portion_read(group, name, start, count, values, H5T_NATIVE_FLOAT, H5T_FLOAT, "xftReadDset2DFloatPortion");
}

xid xftReadDset2DIntPortion(xid group, std::string_view name, const Dims2& start, const Dims2& count,
                            std::span<std::int32_t> values) {
  return portion_read(group, name, start, count, values, H5T_NATIVE_INT, H5T_INTEGER, "xftReadDset2DIntPortion");
}

xid xftReadDset2DUCharPortion(xid group, std::string_view name, const Dims2& start, const Dims2& count,
                              std::span<unsigned char> values) {
  return portion_read(group, name, start, count, values, H5T_NATIVE_UCHAR, H5T_INTEGER, "xftReadDset2DUCharPortion");
}

xid xftReadDset2DDoublePortion(xid group, std::string_view name, const Dims2& start, const Dims2& count,
                               std::span<double> values) {
  const char* who = "xftReadDset2DDoublePortion";
  BlockResult r;
  xid st = portion_read(group, name, start, count, values, H5T_NATIVE_DOUBLE, H5T_FLOAT, who, &r);
  // Every stage has a line here, so there is no default, and a compiler that warns about unhandled
  // enumerators can point out a newly added one.
  switch (r.stage) {
    case Stage::ok:
    case Stage::buffer: break;  // told in the error store
    case Stage::open: xf_message(fmt::format("{}:{}: ERROR in {}: H5Dopen = {}\n", XF_HERE, who, st)); break;
    case Stage::type: xf_message(fmt::format("{}:{}: ERROR in {}: H5Dget_type = {}\n", XF_HERE, who, st)); break;
    case Stage::cls:
      xf_message(fmt::format("{}:{}: ERROR in {}: H5Tget_class H5T_FLOAT != {}\n", XF_HERE, who, static_cast<int>(r.cls)));
      break;
    case Stage::space: xf_message(fmt::format("{}:{}: ERROR in {}: H5Dget_space {} < 0\n", XF_HERE, who, st)); break;
    case Stage::simple: xf_message(fmt::format("{}:{}: ERROR in {}: H5Sis_simple <= 0\n", XF_HERE, who)); break;
    case Stage::dims:
      xf_message(fmt::format("{}:{}: ERROR in {}: xftGetSimpleDataspaceInfoFromName {} < 0 || Rank {} != 2\n", XF_HERE,
                            who, st, r.rank));
      break;
    case Stage::select:
      xf_message(fmt::format("{}:{}: ERROR in {}: H5Sselect_hyperslab {} < 0\n", XF_HERE, who, st));
      break;
    case Stage::valid: xf_message(fmt::format("{}:{}: ERROR in {}: H5Sselect_valid < 0\n", XF_HERE, who)); break;
    case Stage::memspace:
      xf_message(fmt::format("{}:{}: ERROR in {}: H5Screate_simple {} < 0\n", XF_HERE, who, st));
      break;
    case Stage::read: xf_message(fmt::format("{}:{}: ERROR in {}: H5Dread {} < 0\n", XF_HERE, who, st)); break;
  }
  return st;
}

xid xftReadDset3DDoublePortion(xid group, std::string_view name, const Dims3& start, const Dims3& count,
                               std::span<double> values) {
  return portion_read(group, name, start, count, values, H5T_NATIVE_DOUBLE, H5T_FLOAT, "xftReadDset3DDoublePortion");
}

xid xftReadDset3DFloatPortion(xid group, std::string_view name, const Dims3& start, const Dims3& count,
                              std::span<float> values) {
  return portion_read(group, name, start, count, values, H5T_NATIVE_FLOAT, H5T_FLOAT, "xftReadDset3DFloatPortion");
}

// With write set the values go into existing rows only, so room has to be made first, for instance
// by xftExtendDset2D.
xid xftReadWriteDset2DFloatPortions(xid group, std::string_view name, int nblocks,
                                    std::span<const xsize> starts, std::span<const xsize> counts,
                                    std::span<float> values, bool write) {
  return union_io(group, S(name), 2, nblocks, starts, counts, H5T_NATIVE_FLOAT, values.data(), values.size(), write,
                  "xftReadWriteDset2DFloatPortions");
}

xid xftReadWriteDsetFloatPoints(xid group, std::string_view name, int rank, std::size_t npoints,
                                std::span<const xsize> coords, std::span<float> values, bool write) {
  const char* who = "xftReadWriteDsetFloatPoints";
  if (rank < 1) return XF_WRONG_SIZE;
  if (!xf_fits(npoints * static_cast<std::size_t>(rank), coords.size(), who, name)) return XF_NO_MEMORY;
  if (!xf_fits(npoints, values.size(), who, name)) return XF_NO_MEMORY;
  // Nothing to select for zero points; returning here keeps an empty list from reaching
  // H5Sselect_elements. The name is not checked in this case.
  if (npoints == 0) return 0;
  DsetH d(H5Dopen2(group, S(name).c_str(), H5P_DEFAULT));
  if (!d.ok()) return XF_DSET_FAILURE;
  SpaceH sp(H5Dget_space(d.get()));
  std::vector<hsize_t> dims, maxdims;
  if (xf_space_info(sp.get(), dims, maxdims) != rank) return XF_DSET_FAILURE;
  // Every coordinate inside the extent: HDF5 does not refuse points beyond it on every path.
  for (std::size_t i = 0; i < npoints * static_cast<std::size_t>(rank); ++i)
    if (coords[i] >= dims[i % static_cast<std::size_t>(rank)]) return XF_WRONG_SIZE;
  // A point selection keeps the order of the list, unlike the block unions, so values[i] belongs
  // to the i-th point.
  herr_t st = H5Sselect_elements(sp.get(), H5S_SELECT_SET, npoints, coords.data());
  if (st < 0) return st;
  if (H5Sselect_valid(sp.get()) <= 0) return XF_WRONG_SIZE;
  hsize_t n = npoints;
  SpaceH mem(H5Screate_simple(1, &n, nullptr));
  if (!mem.ok()) return mem.get();
  return write ? H5Dwrite(d.get(), H5T_NATIVE_FLOAT, mem.get(), sp.get(), H5P_DEFAULT, values.data())
               : H5Dread(d.get(), H5T_NATIVE_FLOAT, mem.get(), sp.get(), H5P_DEFAULT, values.data());
}

// ---------------------------------------------------------------------------------------------
// Portion writes

static xid portion_write(xid group, std::string_view name, int rank, const xsize* start,
                         const xsize* count, hid_t memtype, const void* buf, std::size_t have_bytes,
                         std::string_view routine) {
  std::size_t esize = type_size(memtype);
  if (esize == 0) return XF_DSET_FAILURE;
  // The buffer comes in bytes: 400 bytes of 8-byte elements hold 50 values. The test for a size of
  // 0 above also protects this division.
  if (!xf_fits(product(count, rank), have_bytes / esize, routine, name)) return XF_NO_MEMORY;
  return write_block(group, S(name), rank, start, count, memtype, buf, rank >= 2);
}

// start and count are single numbers here, so their addresses serve as lists of length 1.
xid xfpWriteDset1DPortion(xid group, std::string_view name, Dims1 start, Dims1 count, xid memtype,
                          std::span<const std::byte> values) {
  return portion_write(group, name, 1, &start, &count, memtype, values.data(), values.size(), "xfpWriteDset1DPortion");
}

// The span holds raw bytes, so memtype alone says what they are; it must match the element type of
// the caller's data.
xid xfpWriteDset2DPortion(xid group, std::string_view name, const Dims2& start, const Dims2& count, xid memtype,
                          std::span<const std::byte> values) {
  return portion_write(group, name, 2, start.data(), count.data(), memtype, values.data(), values.size(),
                       "xfpWriteDset2DPortion");
}

xid xfpWriteDset3DPortion(xid group, std::string_view name, const Dims3& start, const Dims3& count, xid memtype,
                          std::span<const std::byte> values) {
  return portion_write(group, name, 3, start.data(), count.data(), memtype, values.data(), values.size(),
                       "xfpWriteDset3DPortion");
}

// fill must be able to give any range of the block in row-major order, and to give it again: when
// the direct compression fails half way, write_block starts over at value 0 to gather the block
// for HDF5.
xid xfpWriteDsetFloatPortionFill(xid group, std::string_view name, int rank, const xsize* start, const xsize* count,
                                 const FloatFill& fill) {
  if (rank < 2 || rank > 3 || !fill) return XF_DSET_FAILURE;
  xf_ensure_init();
  // The null buffer is legitimate because fill is passed along, which write_block uses instead.
  return write_block(group, S(name), rank, start, count, datafile.float_type, nullptr, true, &fill);
}

xid xfpWriteDset1DDoublePortion(xid group, std::string_view name, Dims1 start, Dims1 count,
                                std::span<const double> values) {
  return xfpWriteDset1DPortion(group, name, start, count, H5T_NATIVE_DOUBLE, std::as_bytes(values));
}

// The span of bytes only views the caller's values, so nothing is copied on the way to the write.
xid xfpWriteDset1DFloatPortion(xid group, std::string_view name, Dims1 start, Dims1 count,
                               std::span<const float> values) {
  return xfpWriteDset1DPortion(group, name, start, count, H5T_NATIVE_FLOAT, std::as_bytes(values));
}

xid xfpWriteDset2DFloatPortion(xid group, std::string_view name, const Dims2& start, const Dims2& count,
                               std::span<const float> values) {
  return xfpWriteDset2DPortion(group, name, start, count, H5T_NATIVE_FLOAT, std::as_bytes(values));
}

xid xftWriteDset2DFloatPortion(xid group, std::string_view name, const Dims2& start, const Dims2& count,
                               std::span<const float> values) {
  // Extension never shrinks a dataset, so measuring from the capped first dimension reaches the
  // same new size as measuring from the stored one.
  return portion_write(group, name, 2, start.data(), count.data(), H5T_NATIVE_FLOAT, values.data(),
                       values.size_bytes(), "xftWriteDset2DFloatPortion");
}

// ---------------------------------------------------------------------------------------------
// Appends

template <class T>
static xid append(xid group, std::string_view name, int rank, int grow_dim, std::initializer_list<xsize> shape,
                  bool capped, hid_t memtype, std::span<const T> values, std::string_view routine) {
  // The shape serves twice, for the room needed and as the block to add. values may be longer than
  // the block; the excess is not written.
  std::vector<hsize_t> block(shape);
  if (!xf_fits(product(block.data(), rank), values.size(), routine, name)) return XF_NO_MEMORY;
  return grow_block(group, S(name), rank, grow_dim, block.data(), capped, memtype, values.data());
}

// Adding 2 values to a dataset of 3 makes its length 5 and fills elements 3 and 4. The xfp appends
// measure from the stored end, regardless of "NumTimes".
xid xfpAppendDset1DDouble(xid group, std::string_view name, xsize count, std::span<const double> values) {
  return append(group, name, 1, 0, {count}, false, H5T_NATIVE_DOUBLE, values, "xfpAppendDset1DDouble");
}
xid xfpAppendDset1DFloat(xid group, std::string_view name, xsize count, std::span<const float> values) {
  return append(group, name, 1, 0, {count}, false, H5T_NATIVE_FLOAT, values, "xfpAppendDset1DFloat");
}
xid xfpAppendDset1DInt(xid group, std::string_view name, xsize count, std::span<const std::int32_t> values) {
  return append(group, name, 1, 0, {count}, false, H5T_NATIVE_INT, values, "xfpAppendDset1DInt");
}
// cols must equal the stored number of columns, since only the first dimension may grow.
xid xfpAppendDset2DFloat(xid group, std::string_view name, xsize rows, xsize cols,
                         std::span<const float> values) {
  return append(group, name, 2, 0, {rows, cols}, false, H5T_NATIVE_FLOAT, values, "xfpAppendDset2DFloat");
}
xid xfpAppendDset2DDouble(xid group, std::string_view name, xsize rows, xsize cols,
                          std::span<const double> values) {
  return append(group, name, 2, 0, {rows, cols}, false, H5T_NATIVE_DOUBLE, values, "xfpAppendDset2DDouble");
}
// The stored type must be of class integer; bytes are converted if it is wider.
xid xfpAppendDset2DUChar(xid group, std::string_view name, xsize rows, xsize cols,
                         std::span<const unsigned char> values) {
  return append(group, name, 2, 0, {rows, cols}, false, H5T_NATIVE_UCHAR, values, "xfpAppendDset2DUChar");
}
// The one append that grows the second dimension: rows must equal the stored rows, and the new
// columns go to the right of the old ones. The values still lie row by row, cols of them for each
// row.
xid xfpAppendDset2DDoubleColumns(xid group, std::string_view name, xsize rows, xsize cols,
                                 std::span<const double> values) {
  return append(group, name, 2, 1, {rows, cols}, false, H5T_NATIVE_DOUBLE, values, "xfpAppendDset2DDoubleColumns");
}
xid xfpAppendDset3DDouble(xid group, std::string_view name, xsize rows, xsize n2, xsize n3,
                          std::span<const double> values) {
  return append(group, name, 3, 0, {rows, n2, n3}, false, H5T_NATIVE_DOUBLE, values, "xfpAppendDset3DDouble");
}
xid xfpAppendDset3DFloat(xid group, std::string_view name, xsize rows, xsize n2, xsize n3,
                         std::span<const float> values) {
  return append(group, name, 3, 0, {rows, n2, n3}, false, H5T_NATIVE_FLOAT, values, "xfpAppendDset3DFloat");
}
// From here on the appends measure from the end given by "NumTimes", which must already include
// the new step. A step abandoned earlier is thus overwritten instead of being followed.
xid xftAppendDset1DDouble(xid group, std::string_view name, xsize count, std::span<const double> values) {
  return append(group, name, 1, 0, {count}, true, H5T_NATIVE_DOUBLE, values, "xftAppendDset1DDouble");
}
xid xftAppendDset1DFloat(xid group, std::string_view name, xsize count, std::span<const float> values) {
  return append(group, name, 1, 0, {count}, true, H5T_NATIVE_FLOAT, values, "xftAppendDset1DFloat");
}
xid xftAppendDset2DFloat(xid group, std::string_view name, xsize rows, xsize cols,
                         std::span<const float> values) {
  return append(group, name, 2, 0, {rows, cols}, true, H5T_NATIVE_FLOAT, values, "xftAppendDset2DFloat");
}
xid xftAppendDset2DDouble(xid group, std::string_view name, xsize rows, xsize cols,
                          std::span<const double> values) {
  return append(group, name, 2, 0, {rows, cols}, true, H5T_NATIVE_DOUBLE, values, "xftAppendDset2DDouble");
}
xid xftAppendDset2DUChar(xid group, std::string_view name, xsize rows, xsize cols,
                         std::span<const unsigned char> values) {
  return append(group, name, 2, 0, {rows, cols}, true, H5T_NATIVE_UCHAR, values, "xftAppendDset2DUChar");
}
// Both n2 and n3 must match the stored dimensions; rows is the number of steps to add, usually
// written as one block.
xid xftAppendDset3DDouble(xid group, std::string_view name, xsize rows, xsize n2, xsize n3,
                          std::span<const double> values) {
  return append(group, name, 3, 0, {rows, n2, n3}, true, H5T_NATIVE_DOUBLE, values, "xftAppendDset3DDouble");
}
xid xftAppendDset3DFloat(xid group, std::string_view name, xsize rows, xsize n2, xsize n3,
                         std::span<const float> values) {
  return append(group, name, 3, 0, {rows, n2, n3}, true, H5T_NATIVE_FLOAT, values, "xftAppendDset3DFloat");
}

// Makes room for rows more steps without writing them; the portion writes can fill them
// afterwards. memtype is used only to compare its class with that of the dataset.
xid xftExtendDset2D(xid group, std::string_view name, xsize rows, xsize n2, xid memtype) {
  hsize_t block[2] = {rows, n2};
  return grow_block(group, S(name), 2, 0, block, true, memtype, nullptr);
}

xid xftExtendDset3D(xid group, std::string_view name, xsize rows, xsize n2, xsize n3,
                    xid memtype) {
  hsize_t block[3] = {rows, n2, n3};
  return grow_block(group, S(name), 3, 0, block, true, memtype, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Group contents

xid xfpDeleteGroupMembers(xid group) {
  H5G_info_t info;
  herr_t st = H5Gget_info(group, &info);
  if (st < 0) return st;
  // Names first: unlinking while walking the index would shift the members still to come.
  std::vector<std::string> names;
  for (hsize_t i = 0; i < info.nlinks; ++i) {
    // The first call, with a null buffer, only asks for the length, which does not count the NUL;
    // the second one fetches the name into a buffer one byte larger.
    ssize_t len = H5Lget_name_by_idx(group, ".", H5_INDEX_NAME, H5_ITER_INC, i, nullptr, 0, H5P_DEFAULT);
    if (len < 0) return len;
    std::vector<char> buf(static_cast<std::size_t>(len) + 1, '\0');
    H5Lget_name_by_idx(group, ".", H5_INDEX_NAME, H5_ITER_INC, i, buf.data(), buf.size(), H5P_DEFAULT);
    names.emplace_back(buf.data());
  }
  // Deleting a link takes the member out of the group, subgroups with their contents included,
  // unless something else still links to it. The group itself stays.
  for (const std::string& n : names) H5Ldelete(group, n.c_str(), H5P_DEFAULT);
  return 1;
}

}  // namespace tav
