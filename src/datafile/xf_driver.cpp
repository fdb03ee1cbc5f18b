#include "datafile/xf_driver.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "datafile/xf_files.hpp"

namespace tav {

namespace {

// A write held until the next flush: its kind of data and its bytes.
struct Held {
  H5FD_mem_t type;
  std::vector<unsigned char> bytes;
};

struct OrderedFile {
  H5FD_t pub;  // the library's part, first
  int fd = -1;
  dev_t dev = 0;
  ino_t ino = 0;
  haddr_t eoa = 0;
  haddr_t eof = 0;  // size of the file on disk
  // End of the state on disk: nothing below it may be overwritten before the header says the
  // file has grown and the new space is written.
  haddr_t old_end = 0;
  std::map<haddr_t, Held> held;  // writes of the session, not overlapping, by address
  bool dropped = false;          // a simulated kill dropped the rest of the writes
};

// Writes of values into new space of at least this many bytes are issued at once (see
// ordered_write).
constexpr std::size_t kIssueAtOnceBytes = 64 * 1024;

constexpr haddr_t kMaxAddr = (static_cast<haddr_t>(1) << (8 * sizeof(off_t) - 1)) - 1;

// Test hook: writes the process may still issue before it is "killed" (negative: no limit), and
// the count issued so far.
long keep_writes = -1;
long writes_issued = 0;

herr_t fail(hid_t minor, const char* func, const char* what, int err) {
  H5Epush2(H5E_DEFAULT, __FILE__, func, __LINE__, H5E_ERR_CLS, H5E_IO, minor, "%s, errno = %d, error message = '%s'",
           what, err, std::strerror(err));
  return -1;
}

// Writes the whole buffer at `addr`, retrying short writes and interrupted calls.
bool write_all(int fd, haddr_t addr, const unsigned char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t w = pwrite(fd, p, n, static_cast<off_t>(addr));
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (w == 0) {
      errno = EIO;
      return false;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
    addr += static_cast<haddr_t>(w);
  }
  return true;
}

// Reads what the file holds at [addr, addr + n); beyond its end the buffer is zeros.
bool read_all(int fd, haddr_t addr, unsigned char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t r = pread(fd, p, n, static_cast<off_t>(addr));
    if (r < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (r == 0) {
      std::memset(p, 0, n);
      return true;
    }
    p += r;
    n -= static_cast<std::size_t>(r);
    addr += static_cast<haddr_t>(r);
  }
  return true;
}

// Length of the file header (the superblock at address 0) and the end of the file it records,
// read from its first bytes; 0 when they are no header this driver knows (the header is then
// not told apart from the other blocks).
struct Header {
  std::size_t length = 0;
  haddr_t end = 0;
  std::size_t at_end = 0;   // where the end is recorded
  std::size_t offsets = 0;  // bytes of an address
  bool patchable = false;   // the header has no checksum: the end can be raised in place
};
Header parse_header(const unsigned char* p, std::size_t n) {
  static const unsigned char sig[8] = {0x89, 'H', 'D', 'F', '\r', '\n', 0x1a, '\n'};
  Header h;
  if (n < 16 || std::memcmp(p, sig, 8) != 0) return h;
  const unsigned version = p[8];
  std::size_t offsets = 0, at_end = 0, length = 0;
  if (version <= 1) {
    offsets = p[13];
    const std::size_t fixed = version == 0 ? 24 : 28;
    at_end = fixed + 2 * offsets;
    length = fixed + 4 * offsets + 2 * offsets + 24;  // addresses, then the root group's entry
  } else if (version <= 3) {
    offsets = p[9];
    at_end = 12 + 2 * offsets;
    length = 12 + 4 * offsets + 4;
  } else {
    return h;
  }
  if (offsets == 0 || offsets > 8 || length > n) return h;
  haddr_t end = 0;
  for (std::size_t b = 0; b < offsets; ++b) end |= static_cast<haddr_t>(p[at_end + b]) << (8 * b);
  h.length = length;
  h.end = end;
  h.at_end = at_end;
  h.offsets = offsets;
  h.patchable = version <= 1;
  return h;
}

// The bytes at [addr, addr + n) as the session sees them: the file overlaid by the held writes.
bool view(const OrderedFile* f, haddr_t addr, std::size_t n, unsigned char* p) {
  if (!read_all(f->fd, addr, p, n)) return false;
  const haddr_t end = addr + n;
  auto it = f->held.upper_bound(addr);
  if (it != f->held.begin()) --it;
  for (; it != f->held.end() && it->first < end; ++it) {
    const haddr_t a = it->first, b = a + it->second.bytes.size();
    if (b <= addr) continue;
    const haddr_t lo = std::max(a, addr), hi = std::min(b, end);
    std::memcpy(p + (lo - addr), it->second.bytes.data() + (lo - a), static_cast<std::size_t>(hi - lo));
  }
  return true;
}

// Drops what held writes put at [addr, addr + n), keeping their bytes outside it.
void release(OrderedFile* f, haddr_t addr, std::size_t n) {
  const haddr_t end = addr + n;
  auto it = f->held.upper_bound(addr);
  if (it != f->held.begin()) --it;
  std::vector<std::pair<haddr_t, Held>> kept;
  while (it != f->held.end() && it->first < end) {
    const haddr_t a = it->first, b = a + it->second.bytes.size();
    if (b <= addr) {
      ++it;
      continue;
    }
    Held& h = it->second;
    if (a < addr) kept.emplace_back(a, Held{h.type, {h.bytes.begin(), h.bytes.begin() + (addr - a)}});
    if (b > end) kept.emplace_back(end, Held{h.type, {h.bytes.begin() + (end - a), h.bytes.end()}});
    it = f->held.erase(it);
  }
  for (auto& k : kept) f->held.emplace(k.first, std::move(k.second));
}

// Holds a write, replacing what earlier held writes put at the same bytes.
void hold(OrderedFile* f, H5FD_mem_t type, haddr_t addr, const unsigned char* p, std::size_t n) {
  release(f, addr, n);
  f->held.emplace(addr, Held{type, {p, p + n}});
}

// Splits the held write that covers `cut` (if any) into the bytes before and from it.
void split_at(OrderedFile* f, haddr_t cut) {
  auto it = f->held.upper_bound(cut);
  if (cut == 0 || it == f->held.begin()) return;
  --it;
  Held& h = it->second;
  if (it->first >= cut || it->first + h.bytes.size() <= cut) return;
  const std::size_t at = static_cast<std::size_t>(cut - it->first);
  Held rest{h.type, {h.bytes.begin() + at, h.bytes.end()}};
  h.bytes.resize(at);
  f->held.emplace(cut, std::move(rest));
}

// One step of the commit; under the test hook the steps past the limit are dropped as a killed
// process would never issue them.
bool step_allowed(OrderedFile* f) {
  if (f->dropped) return false;
  if (keep_writes >= 0 && writes_issued >= keep_writes) {
    f->dropped = true;
    return false;
  }
  ++writes_issued;
  return true;
}

// Order of the blocks rewritten in place: values first (a chunk rewritten where it lies keeps the
// bytes of the earlier steps), then the metadata that makes the new state reachable (indexes of
// chunks, object headers with the grown extents).
int in_place_rank(const std::pair<const haddr_t, Held>& w) { return w.second.type == H5FD_MEM_DRAW ? 0 : 1; }

// Issues the held writes in the order that keeps every earlier state readable at each step:
//  1. everything at or beyond the end of the state on disk (new space: nothing points there),
//  2. the file made long enough for the new end, and the header that records that end,
//  3. the blocks rewritten in place, in the order of in_place_rank.
herr_t commit(OrderedFile* f, const char* func) {
  if (f->dropped || f->held.empty()) return 0;
  // The header is the first bytes at address 0, as the session sees them.
  unsigned char head[256];
  if (!view(f, 0, sizeof head, head)) return fail(H5E_READERROR, func, "file read failed", errno);
  const Header h = parse_header(head, sizeof head);
  split_at(f, h.length);
  split_at(f, f->old_end);
  std::vector<const std::pair<const haddr_t, Held>*> fresh, in_place;
  haddr_t written_end = 0;
  bool header_held = false;
  for (const auto& w : f->held) {
    written_end = std::max<haddr_t>(written_end, w.first + w.second.bytes.size());
    if (w.first >= f->old_end) fresh.push_back(&w);
    else if (w.first < h.length) header_held = true;
    else in_place.push_back(&w);
  }
  // The header must record an end that covers the new space before anything on disk may point
  // there; the library writes its header only at close, so the driver raises the end itself.
  const haddr_t new_end = std::max(written_end, f->eoa);
  bool write_header = header_held;
  if (h.length > 0 && h.patchable && h.end < new_end) {
    for (std::size_t b = 0; b < h.offsets; ++b) head[h.at_end + b] = static_cast<unsigned char>(new_end >> (8 * b));
    write_header = true;
  }
  auto issue = [&](haddr_t addr, const unsigned char* p, std::size_t n) {
    if (!step_allowed(f)) return true;
    return write_all(f->fd, addr, p, n);
  };
  auto issue_held = [&](const std::pair<const haddr_t, Held>* w) {
    return issue(w->first, w->second.bytes.data(), w->second.bytes.size());
  };
  for (const auto* w : fresh)
    if (!issue_held(w)) return fail(H5E_WRITEERROR, func, "file write failed", errno);
  struct stat st {};
  if (fstat(f->fd, &st) != 0) return fail(H5E_SEEKERROR, func, "unable to fstat file", errno);
  if (static_cast<haddr_t>(st.st_size) < new_end && step_allowed(f) &&
      ftruncate(f->fd, static_cast<off_t>(new_end)) != 0)
    return fail(H5E_WRITEERROR, func, "unable to extend file", errno);
  if (write_header && !issue(0, head, h.length)) return fail(H5E_WRITEERROR, func, "file write failed", errno);
  std::stable_sort(in_place.begin(), in_place.end(), [](const auto* a, const auto* b) { return in_place_rank(*a) < in_place_rank(*b); });
  for (const auto* w : in_place)
    if (!issue_held(w)) return fail(H5E_WRITEERROR, func, "file write failed", errno);
  f->held.clear();
  if (f->dropped) return 0;
  if (fstat(f->fd, &st) != 0) return fail(H5E_SEEKERROR, func, "unable to fstat file", errno);
  f->eof = static_cast<haddr_t>(st.st_size);
  f->old_end = std::min(f->eof, f->eoa);
  return 0;
}

H5FD_t* ordered_open(const char* name, unsigned flags, hid_t, haddr_t maxaddr) {
  if (!name || !*name || maxaddr == 0 || maxaddr > kMaxAddr) {
    H5Epush2(H5E_DEFAULT, __FILE__, __func__, __LINE__, H5E_ERR_CLS, H5E_ARGS, H5E_BADVALUE, "invalid file name or address");
    return nullptr;
  }
  int o = (flags & H5F_ACC_RDWR) ? O_RDWR : O_RDONLY;
  if (flags & H5F_ACC_TRUNC) o |= O_TRUNC;
  if (flags & H5F_ACC_CREAT) o |= O_CREAT;
  if (flags & H5F_ACC_EXCL) o |= O_EXCL;
  const int fd = open(name, o | O_CLOEXEC, 0666);
  if (fd < 0) {
    const int err = errno;
    H5Epush2(H5E_DEFAULT, __FILE__, __func__, __LINE__, H5E_ERR_CLS, H5E_FILE, H5E_CANTOPENFILE,
             "unable to open file: name = '%s', errno = %d, error message = '%s'", name, err, std::strerror(err));
    return nullptr;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    const int err = errno;
    close(fd);
    fail(H5E_SEEKERROR, __func__, "unable to fstat file", err);
    return nullptr;
  }
  auto* f = new OrderedFile();
  f->fd = fd;
  f->dev = st.st_dev;
  f->ino = st.st_ino;
  f->eof = static_cast<haddr_t>(st.st_size);
  // The state on disk ends where its header says the file ends (space past it is unused).
  unsigned char head[256];
  f->old_end = f->eof;
  if (read_all(fd, 0, head, sizeof head)) {
    const Header h = parse_header(head, sizeof head);
    if (h.length > 0) f->old_end = std::min(f->eof, h.end);
  }
  return &f->pub;
}

herr_t ordered_close(H5FD_t* file) {
  auto* f = reinterpret_cast<OrderedFile*>(file);
  const herr_t st = commit(f, __func__);
  const int c = close(f->fd);
  const int err = errno;
  delete f;
  if (st < 0) return st;
  if (c != 0) return fail(H5E_CANTCLOSEFILE, __func__, "unable to close file", err);
  return 0;
}

int ordered_cmp(const H5FD_t* a, const H5FD_t* b) {
  const auto* x = reinterpret_cast<const OrderedFile*>(a);
  const auto* y = reinterpret_cast<const OrderedFile*>(b);
  if (x->dev != y->dev) return x->dev < y->dev ? -1 : 1;
  if (x->ino != y->ino) return x->ino < y->ino ? -1 : 1;
  return 0;
}

herr_t ordered_query(const H5FD_t*, unsigned long* flags) {
  if (flags)
    *flags = H5FD_FEAT_AGGREGATE_METADATA | H5FD_FEAT_ACCUMULATE_METADATA | H5FD_FEAT_DATA_SIEVE |
             H5FD_FEAT_AGGREGATE_SMALLDATA | H5FD_FEAT_DEFAULT_VFD_COMPATIBLE;
  return 0;
}

haddr_t ordered_get_eoa(const H5FD_t* file, H5FD_mem_t) { return reinterpret_cast<const OrderedFile*>(file)->eoa; }

herr_t ordered_set_eoa(H5FD_t* file, H5FD_mem_t, haddr_t addr) {
  reinterpret_cast<OrderedFile*>(file)->eoa = addr;
  return 0;
}

haddr_t ordered_get_eof(const H5FD_t* file, H5FD_mem_t) {
  const auto* f = reinterpret_cast<const OrderedFile*>(file);
  haddr_t end = f->eof;
  if (!f->held.empty()) {
    const auto& last = *f->held.rbegin();
    end = std::max<haddr_t>(end, last.first + last.second.bytes.size());
  }
  return end;
}

herr_t ordered_get_handle(H5FD_t* file, hid_t, void** handle) {
  *handle = &reinterpret_cast<OrderedFile*>(file)->fd;
  return 0;
}

herr_t ordered_read(H5FD_t* file, H5FD_mem_t, hid_t, haddr_t addr, size_t size, void* buf) {
  const auto* f = reinterpret_cast<const OrderedFile*>(file);
  if (!view(f, addr, size, static_cast<unsigned char*>(buf))) return fail(H5E_READERROR, __func__, "file read failed", errno);
  return 0;
}

herr_t ordered_write(H5FD_t* file, H5FD_mem_t type, hid_t, haddr_t addr, size_t size, const void* buf) {
  auto* f = reinterpret_cast<OrderedFile*>(file);
  if (f->dropped || size == 0) return 0;
  const auto* p = static_cast<const unsigned char*>(buf);
  // A large block of values in new space (a chunk of a whole-grid step) goes to the file at
  // once: nothing on disk points there before the header is rewritten, so it may come before
  // the other new space as well as after it, and holding it would keep a copy of the step in
  // memory until the close. Smaller writes are held and issued in order at the commit.
  if (type == H5FD_MEM_DRAW && addr >= f->old_end && size >= kIssueAtOnceBytes) {
    release(f, addr, size);
    if (!step_allowed(f)) return 0;
    if (!write_all(f->fd, addr, p, size)) return fail(H5E_WRITEERROR, __func__, "file write failed", errno);
    f->eof = std::max<haddr_t>(f->eof, addr + size);
    return 0;
  }
  hold(f, type, addr, p, size);
  return 0;
}

herr_t ordered_flush(H5FD_t* file, hid_t, hbool_t) { return commit(reinterpret_cast<OrderedFile*>(file), __func__); }

// At close the file is cut to the library's end, after the held writes are out.
herr_t ordered_truncate(H5FD_t* file, hid_t, hbool_t) {
  auto* f = reinterpret_cast<OrderedFile*>(file);
  if (commit(f, __func__) < 0) return -1;
  if (f->dropped || f->eoa == f->eof) return 0;
  if (!step_allowed(f)) return 0;
  if (ftruncate(f->fd, static_cast<off_t>(f->eoa)) != 0) return fail(H5E_SEEKERROR, __func__, "unable to extend file properly", errno);
  f->eof = f->eoa;
  f->old_end = f->eoa;
  return 0;
}

herr_t ordered_lock(H5FD_t* file, hbool_t rw) {
  const auto* f = reinterpret_cast<const OrderedFile*>(file);
  if (flock(f->fd, (rw ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0 && errno != ENOSYS)
    return fail(H5E_CANTLOCKFILE, __func__, "unable to lock file", errno);
  return 0;
}

herr_t ordered_unlock(H5FD_t* file) {
  const auto* f = reinterpret_cast<const OrderedFile*>(file);
  if (flock(f->fd, LOCK_UN) != 0 && errno != ENOSYS) return fail(H5E_CANTUNLOCKFILE, __func__, "unable to unlock file", errno);
  return 0;
}

H5FD_class_t make_class() {
  H5FD_class_t c{};
  c.name = "tav_ordered";
  c.maxaddr = kMaxAddr;
  c.fc_degree = H5F_CLOSE_WEAK;
  c.open = ordered_open;
  c.close = ordered_close;
  c.cmp = ordered_cmp;
  c.query = ordered_query;
  c.get_eoa = ordered_get_eoa;
  c.set_eoa = ordered_set_eoa;
  c.get_eof = ordered_get_eof;
  c.get_handle = ordered_get_handle;
  c.read = ordered_read;
  c.write = ordered_write;
  c.flush = ordered_flush;
  c.truncate = ordered_truncate;
  c.lock = ordered_lock;
  c.unlock = ordered_unlock;
  const H5FD_mem_t map[H5FD_MEM_NTYPES] = H5FD_FLMAP_DICHOTOMY;
  std::copy(map, map + H5FD_MEM_NTYPES, c.fl_map);
  return c;
}

}  // namespace

hid_t xf_ordered_driver() {
  static const H5FD_class_t cls = make_class();
  static hid_t id = -1;
  if (id < 0 || H5Iis_valid(id) <= 0) id = H5FDregister(&cls);
  return id;
}

void datafile_test_keep_writes(long count) {
  keep_writes = count;
  writes_issued = 0;
}

long datafile_test_writes_issued() { return writes_issued; }

}  // namespace tav
