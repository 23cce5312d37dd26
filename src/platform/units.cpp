#include "platform/units.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <limits>
#include <system_error>

#include "platform/allocation_failure.h"

namespace tb {

namespace {

constexpr std::size_t kBinaryBufferBytes = UnitTable::binary_buffer_bytes;
// The room of a binary unit's writes is looked at (and, on a disk nearly
// full, reserved) a buffer's worth at a time: a file system call per
// megabyte that a file takes.
constexpr std::uint64_t kRoomAheadBytes = kBinaryBufferBytes;
// A disk with this much free takes the next megabyte of every result file
// (thirteen at most) whatever else may write to it meanwhile; below it the
// room of each megabyte is reserved before the buffer takes it.
constexpr std::uint64_t kPlentyOfRoomBytes = std::uint64_t{64} << 20;
constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();
// The buffer of a text file being replaced: its writes go out in pieces of
// this size, whatever the length of the new text.
constexpr std::size_t kTextBufferBytes = 1 << 20;

std::uint32_t to_little_endian(std::uint32_t v) {
  if constexpr (std::endian::native == std::endian::little) {
    return v;
  } else {
    return ((v & 0xFFu) << 24) | ((v & 0xFF00u) << 8) | ((v >> 8) & 0xFF00u) | (v >> 24);
  }
}

// The reason that the system gives for error number e: "Permission denied",
// "No space left on device".
std::string system_reason(int e) { return std::system_category().message(e); }

// "cannot write <name>: <reason>", the failure of a write or a flush.
PlatformError write_failure(std::string_view what, const std::string& name, int e) {
  return PlatformError(std::string(what) + " " + name + ": " + system_reason(e));
}

// Opens path with the flags of open(2) only to create or to cut it, and
// closes it again; the reason when that fails.
bool touch(const std::filesystem::path& path, int flags, std::string& reason) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) {
    reason = system_reason(errno);
    return false;
  }
  ::close(fd);
  return true;
}

// Why a file's bytes are no text that the reads can take, or "" when they
// are: a file saved as UTF-16 or UTF-32 (a byte-order mark at its start, or
// NUL bytes between its characters) or one that holds a NUL byte anywhere
// (a damaged file, or one that is not text). Read as it stands, such a file
// gives a first value like "\xFF\xFE" or a marker line that is never found,
// which would name a value or a line instead of the file's encoding.
std::string encoding_problem(std::string_view text, char line_end) {
  constexpr std::string_view advice = ": save it as ASCII or UTF-8";
  const auto starts = [&](std::string_view mark) { return text.starts_with(mark); };
  if (starts(std::string_view("\xFF\xFE\0\0", 4)) || starts(std::string_view("\0\0\xFE\xFF", 4)))
    return "saved as UTF-32 (it begins with a byte-order mark)" + std::string(advice);
  if (starts("\xFF\xFE") || starts("\xFE\xFF"))
    return "saved as UTF-16 (it begins with the byte-order mark " +
           std::string(starts("\xFF\xFE") ? "FF FE" : "FE FF") + ")" + std::string(advice);
  const std::size_t nul = text.find('\0');
  if (nul == std::string_view::npos) return {};
  // UTF-16 without its mark: the text's ASCII characters each take two
  // bytes, one of them NUL, so that the NUL bytes of its start stand at every
  // other byte.
  const std::size_t pairs = std::min<std::size_t>(text.size(), 256) / 2;
  std::size_t nul_at[2] = {0, 0};
  for (std::size_t k = 0; k < 2 * pairs; ++k)
    if (text[k] == '\0') ++nul_at[k % 2];
  const std::size_t more = std::max(nul_at[0], nul_at[1]), fewer = std::min(nul_at[0], nul_at[1]);
  if (pairs >= 2 && 2 * more >= pairs && 8 * fewer <= pairs)
    return "saved as UTF-16 (NUL bytes between its characters)" + std::string(advice);
  const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(nul), line_end);
  return "holds a NUL byte on line " + std::to_string(line) +
         ", which no text file holds (a damaged file, or one that is not text)" + std::string(advice);
}

// The file's records: ok; cannot_open, with the reason, when it cannot be
// read whole; not_plain_text, with what it is, when its bytes are no text
// that the reads can take (encoding_problem).
std::int32_t load_records(const std::filesystem::path& path, std::vector<std::string>& records, std::string& reason) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) {
    reason = system_reason(errno);
    return io_status::cannot_open;
  }
  std::string text;
  char chunk[1 << 16];
  std::size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0) text.append(chunk, got);
  const int e = std::ferror(in) ? (errno != 0 ? errno : EIO) : 0;
  std::fclose(in);
  if (e != 0) {
    reason = system_reason(e);
    return io_status::cannot_open;
  }
  // Lines end in LF, or in CR LF, whose CR is no part of the record; a file
  // without any LF whose lines end in CR alone (as some editors save them)
  // is read with CR as its line end, where it would otherwise be one line.
  const char line_end = text.find('\n') == std::string::npos && text.find('\r') != std::string::npos ? '\r' : '\n';
  reason = encoding_problem(text, line_end);
  if (!reason.empty()) return io_status::not_plain_text;
  // A UTF-8 byte-order mark that an editor put before the first record is
  // no part of it, as a carriage return before a line end is none.
  constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
  std::size_t start = std::string_view(text).starts_with(byte_order_mark) ? byte_order_mark.size() : 0;
  while (start < text.size()) {
    std::size_t end = text.find(line_end, start);
    const bool last = end == std::string::npos;
    if (last) end = text.size();
    std::string rec = text.substr(start, end - start);
    if (!rec.empty() && rec.back() == '\r') rec.pop_back();
    records.push_back(std::move(rec));
    start = end + 1;
  }
  return io_status::ok;
}

// The file-size limit of the process (`ulimit -f`) in bytes; kNoLimit
// when there is none.
std::uint64_t file_size_limit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kNoLimit;
  return static_cast<std::uint64_t>(limit.rlim_cur);
}

// Writes count bytes at offset (a regular file) or where the device stands;
// 0, or the error number of the write that failed.
int write_at(const BinaryUnit& b, const char* bytes, std::size_t count, std::uint64_t offset) {
  while (count > 0) {
    const ssize_t n = b.regular ? ::pwrite(b.fd, bytes, count, static_cast<off_t>(offset)) : ::write(b.fd, bytes, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    bytes += n;
    count -= static_cast<std::size_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
  return 0;
}

// Reads up to count bytes at offset: the bytes read, 0 at the end of the
// file, -1 after a failed read.
ssize_t read_at(const BinaryUnit& b, char* bytes, std::size_t count, std::uint64_t offset) {
  for (;;) {
    const ssize_t n = b.regular ? ::pread(b.fd, bytes, count, static_cast<off_t>(offset)) : ::read(b.fd, bytes, count);
    if (n >= 0 || errno != EINTR) return n;
  }
}

}  // namespace

TextFileReplacement::TextFileReplacement(std::filesystem::path path, std::string name)
    : target_(std::move(path)), name_(std::move(name)) {
  // A link is followed: the file that it names is replaced, the link stays.
  std::error_code ec;
  if (std::filesystem::is_symlink(target_, ec)) {
    const std::filesystem::path linked = std::filesystem::canonical(target_, ec);
    if (ec) throw write_failure("cannot write", name_, ec.value());
    target_ = linked;
  }
  struct stat st {};
  const bool exists = ::stat(target_.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) fail(errno);
  if (exists) {
    if (S_ISDIR(st.st_mode)) fail(EISDIR);
    if (!S_ISREG(st.st_mode)) throw PlatformError("cannot write " + name_ + ": not a regular file");
    // A file that this run may not write keeps its text: the rename would
    // replace it all the same.
    const int fd = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) fail(errno);
    ::close(fd);
  }
  const std::string stem = target_.filename().string() + ".tmp-" + std::to_string(::getpid());
  for (int attempt = 0;; ++attempt) {
    temporary_ = target_.parent_path() / (attempt == 0 ? stem : stem + "-" + std::to_string(attempt));
    const int fd = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      if (exists) {
        // The owner where the system lets this run give it; the permissions always.
        (void)!::fchown(fd, st.st_uid, st.st_gid);
        (void)!::fchmod(fd, st.st_mode & 07777);
      }
      file_ = ::fdopen(fd, "wb");
      if (!file_) {
        const int e = errno;
        ::close(fd);
        fail(e);
      }
      break;
    }
    // A temporary file of the same name, left by a crashed run of the same
    // process number, is no part of this one.
    if (errno != EEXIST || attempt >= 100) {
      const std::string made = temporary_.filename().string();
      const int e = errno;
      temporary_.clear();
      throw PlatformError("cannot write " + name_ + ": cannot create the temporary file " + made +
                          " beside it: " + system_reason(e));
    }
  }
  buffer_.resize(kTextBufferBytes);
  std::setvbuf(file_, buffer_.data(), _IOFBF, buffer_.size());
}

TextFileReplacement::~TextFileReplacement() { discard(); }

void TextFileReplacement::discard() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

void TextFileReplacement::fail(int e) {
  discard();
  throw write_failure("cannot write", name_, e);
}

void TextFileReplacement::write_bytes(const char* bytes, std::size_t count) {
  if (!file_) throw PlatformError("cannot write " + name_ + ": its replacement has ended");
  if (count > 0 && std::fwrite(bytes, 1, count, file_) != count) fail(errno != 0 ? errno : EIO);
}

void TextFileReplacement::write_line(std::string_view record) {
  write_bytes(record.data(), record.size());
  write_bytes("\n", 1);
}

void TextFileReplacement::write_text(std::string_view text) { write_bytes(text.data(), text.size()); }

void TextFileReplacement::commit() {
  if (!file_) throw PlatformError("cannot write " + name_ + ": its replacement has ended");
  // The new text reaches the disk before it takes the file's place, so that
  // not even a system crash can leave a file cut short under the old name.
  // A file system that cannot sync a file (EINVAL, ENOTSUP) has written it
  // all the same.
  if (std::fflush(file_) != 0) fail(errno);
  if (::fsync(::fileno(file_)) != 0 && errno != EINVAL && errno != ENOTSUP && errno != ENOSYS) fail(errno);
  const int closed = std::fclose(file_);
  file_ = nullptr;
  if (closed != 0) fail(errno);
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) fail(errno);
  temporary_.clear();
}

UnitTable::~UnitTable() {
  try {
    close_all();
  } catch (...) {
    // A failure while closing at the end of the process cannot be reported.
  }
}

std::filesystem::path UnitTable::resolve(const std::string& name) const {
  std::filesystem::path p(name);
  if (p.is_absolute()) return p;
  return working_dir / p;
}

UnitTable::Unit* UnitTable::find(std::int32_t unit) {
  auto it = units_.find(unit);
  return it == units_.end() ? nullptr : it->second.get();
}

const UnitTable::Unit* UnitTable::find(std::int32_t unit) const {
  auto it = units_.find(unit);
  return it == units_.end() ? nullptr : it->second.get();
}

bool UnitTable::is_open(std::int32_t unit) const { return find(unit) != nullptr; }

bool UnitTable::is_text(std::int32_t unit) const {
  const Unit* u = find(unit);
  return u && u->form == UnitForm::text;
}

bool UnitTable::is_binary(std::int32_t unit) const {
  const Unit* u = find(unit);
  return u && u->form == UnitForm::binary;
}

std::int32_t UnitTable::open(std::int32_t unit, const std::string& name, OpenMode mode,
                             UnitForm form) {
  close(unit);
  // The attempt's record is made before the file is touched: a failed
  // allocation leaves the file as it was.
  OpenAttempt& attempt = attempts_[unit];
  attempt = OpenAttempt{name, io_status::cannot_open, {}};
  attempt.status = open_unit(unit, name, mode, form, attempt.reason);
  return attempt.status;
}

std::int32_t UnitTable::open_replaced(std::span<const std::pair<std::int32_t, std::string>> files,
                                      const std::function<void()>& before_cut) {
  for (const auto& [unit, name] : files) close(unit);
  // The records of the openings first: the unit records, the attempts'
  // records and the units' places in the table.
  std::vector<std::unique_ptr<Unit>> made;
  std::vector<bool> created;
  try {
    made.reserve(files.size());
    created.assign(files.size(), false);
    for (const auto& [unit, name] : files) {
      made.push_back(new_unit(UnitForm::binary, resolve(name), name, false));
      attempts_[unit] = OpenAttempt{name, io_status::cannot_open, {}};
      units_[unit];
    }
  } catch (...) {
    for (const auto& [unit, name] : files) {
      auto it = units_.find(unit);
      if (it != units_.end() && !it->second) units_.erase(it);
    }
    throw;
  }
  // Giving up the set: the units opened are closed unwritten (their files
  // as they were), and the files that the set's openings created are
  // removed.
  const auto give_up = [&] {
    for (std::size_t k = 0; k < files.size(); ++k) {
      auto it = units_.find(files[k].first);
      if (it == units_.end()) continue;
      std::unique_ptr<Unit> u = std::move(it->second);
      units_.erase(it);
      if (!u || u->binary.fd < 0) continue;
      ::close(u->binary.fd);
      if (!created[k]) continue;
      // A link that named no file named the one created: that file goes,
      // the link stays.
      std::error_code ec;
      const std::filesystem::path file = std::filesystem::canonical(u->binary.path, ec);
      if (!ec) ::unlink(file.c_str());
    }
  };
  // Each file is opened as it stands, so that one that cannot be opened
  // leaves every file of the set as it was.
  for (std::size_t i = 0; i < files.size(); ++i) {
    OpenAttempt& attempt = attempts_[files[i].first];
    bool made_file = false;
    attempt.status = connect(files[i].first, made[i], OpenMode::replace, attempt.reason, false, &made_file);
    created[i] = made_file;
    if (attempt.status != io_status::ok) {
      give_up();
      return attempt.status;
    }
  }
  try {
    if (before_cut) before_cut();
    // The write buffers, once what before_cut() needed is given back.
    for (const auto& [unit, name] : files) units_[unit]->binary.buffer.resize(kBinaryBufferBytes);
  } catch (...) {
    give_up();
    throw;
  }
  // Only now is each cut to empty (a device is never cut).
  for (std::size_t i = 0; i < files.size(); ++i) {
    BinaryUnit& b = units_[files[i].first]->binary;
    if (!b.regular || created[i]) continue;
    if (::ftruncate(b.fd, 0) != 0) {
      OpenAttempt& attempt = attempts_[files[i].first];
      attempt.reason = system_reason(errno);
      attempt.status = io_status::cannot_open;
      give_up();
      return attempt.status;
    }
    b.room_end = 0;
  }
  return io_status::ok;
}

const UnitTable::OpenAttempt* UnitTable::last_open(std::int32_t unit) const {
  auto it = attempts_.find(unit);
  return it == attempts_.end() ? nullptr : &it->second;
}

std::unique_ptr<UnitTable::Unit> UnitTable::new_unit(UnitForm form, std::filesystem::path path,
                                                     const std::string& name, bool with_buffer) {
  auto u = std::make_unique<Unit>();
  u->form = form;
  if (form == UnitForm::text) {
    u->text.path = std::move(path);
    u->text.name = name;
  } else {
    u->binary.path = std::move(path);
    u->binary.name = name;
    if (with_buffer) u->binary.buffer.resize(kBinaryBufferBytes);
  }
  return u;
}

std::int32_t UnitTable::open_unit(std::int32_t unit, const std::string& name, OpenMode mode, UnitForm form,
                                  std::string& reason) {
  std::unique_ptr<Unit> u = new_unit(form, resolve(name), name);
  units_[unit];
  try {
    return connect(unit, u, mode, reason);
  } catch (...) {
    // A text file too large for the memory: the unit stays unconnected.
    units_.erase(unit);
    throw;
  }
}

std::int32_t UnitTable::connect(std::int32_t unit, std::unique_ptr<Unit>& u, OpenMode mode, std::string& reason,
                               bool cut_now, bool* created) {
  // The unit's place in the table is there already, empty: it is filled, or
  // given up when the opening fails.
  const auto failed = [&](std::int32_t status) {
    units_.erase(unit);
    return status;
  };
  const UnitForm form = u->form;
  const std::filesystem::path& path = form == UnitForm::text ? u->text.path : u->binary.path;
  const std::string& name = form == UnitForm::text ? u->text.name : u->binary.name;
  struct stat st {};
  bool missing = false;
  if (::stat(path.c_str(), &st) != 0) {
    const int e = errno;
    // Only a file that is not there is "not found"; a directory that may
    // not be searched, or a file name below a file, is a reason of its own.
    if (e != ENOENT) {
      reason = system_reason(e);
      return failed(io_status::cannot_open);
    }
    if (mode == OpenMode::old) return failed(io_status::file_not_found);
    missing = true;
  } else if (S_ISDIR(st.st_mode)) {
    reason = system_reason(EISDIR);
    return failed(io_status::cannot_open);
  } else if (!S_ISREG(st.st_mode) && !(form == UnitForm::binary && S_ISCHR(st.st_mode))) {
    // A text unit is read whole when it is opened: a device or a pipe
    // would never end or never answer. A binary unit may be a character
    // device (a result file linked to /dev/null is discarded).
    reason = "not a regular file";
    return failed(io_status::cannot_open);
  }
  if (form == UnitForm::text) {
    if (missing && !touch(path, O_WRONLY | O_CREAT, reason)) return failed(io_status::cannot_open);
    if (!missing && mode == OpenMode::replace && !touch(path, O_WRONLY | O_TRUNC, reason))
      return failed(io_status::cannot_open);
    // Every line is held in memory: a file of millions of lines (a stored
    // irregularity of a very long track) may not fit.
    const std::int32_t loaded = naming_allocation_failure(
        [&] {
          std::error_code ec;
          const double bytes = static_cast<double>(std::filesystem::file_size(path, ec));
          char size[48];
          std::snprintf(size, sizeof size, "%.1f %s", bytes >= 1.0e9 ? bytes / 1.0e9 : bytes / 1.0e6,
                        bytes >= 1.0e9 ? "GB" : "MB");
          return "the reading of " + name +
                 (ec ? std::string() : std::string(" (") + size + " of text, held in memory line by line)");
        },
        [&] { return load_records(path, u->text.records, reason); });
    if (loaded != io_status::ok) return failed(loaded);
  } else {
    BinaryUnit& b = u->binary;
    const bool device = !missing && S_ISCHR(st.st_mode);
    const int cut = mode == OpenMode::replace && cut_now && !device ? O_TRUNC : 0;
    b.fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | (missing ? O_CREAT : 0) | cut, 0666);
    // A file that this run may not write, opened "old", is read: the
    // modal coordinates of an earlier run that a post-processing run reads.
    if (b.fd < 0 && mode == OpenMode::old && (errno == EACCES || errno == EROFS))
      b.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (b.fd < 0) {
      reason = system_reason(errno);
      return failed(io_status::cannot_open);
    }
    if (created) *created = missing;
    struct stat opened {};
    b.regular = ::fstat(b.fd, &opened) == 0 && S_ISREG(opened.st_mode);
    b.size_limit = file_size_limit();
    // The bytes the file holds have their room; beyond them it is looked
    // at as the writes come. A device has no room to look at.
    b.room_assured = b.regular;
    b.room_end = b.regular ? static_cast<std::uint64_t>(opened.st_size) : kNoLimit;
  }
  units_[unit] = std::move(u);
  return io_status::ok;
}

void UnitTable::close_unit(Unit& u) {
  if (u.form == UnitForm::text) {
    if (u.text.modified) {
      u.text.modified = false;
      TextFileReplacement out(u.text.path, u.text.name);
      for (const std::string& r : u.text.records) out.write_line(r);
      out.commit();
    }
    return;
  }
  BinaryUnit& b = u.binary;
  if (b.fd < 0) return;
  // A unit whose write failed raised its failure then; it has nothing more
  // to write, and it gives back the room reserved beyond its end.
  int e = 0;
  if (b.failure.empty() && b.dirty) e = write_at(b, b.buffer.data(), b.buffer_fill, b.buffer_start);
  b.dirty = false;
  b.buffer_fill = 0;
  bool shortened = true;
  if (e == 0 && b.regular && (b.written || !b.failure.empty())) {
    // Cut to the end of what this run wrote (or, after a failure, to what
    // the file holds), which also gives back the room reserved beyond it.
    struct stat st {};
    const std::uint64_t held = ::fstat(b.fd, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    const std::uint64_t end = b.failure.empty() ? b.written_end : std::min(held, b.written_end);
    if (held > end || b.reserving) shortened = ::ftruncate(b.fd, static_cast<off_t>(end)) == 0;
  }
  const int shorten_error = shortened ? 0 : errno;
  if (::close(b.fd) != 0 && e == 0) e = errno;
  b.fd = -1;
  if (!b.failure.empty()) return;
  if (e != 0) throw write_failure("cannot write", b.name, e);
  if (shorten_error != 0) throw PlatformError("cannot shorten " + b.name + ": " + system_reason(shorten_error));
}

void UnitTable::close(std::int32_t unit) {
  auto it = units_.find(unit);
  if (it == units_.end()) return;
  std::unique_ptr<Unit> u = std::move(it->second);
  units_.erase(it);
  if (u) close_unit(*u);
}

void UnitTable::close_all() {
  // Every unit is closed, also after one that fails: the first failure is
  // raised once all are closed.
  std::exception_ptr first_failure;
  const auto close_one = [&](std::int32_t unit) {
    try {
      close(unit);
    } catch (const PlatformError&) {
      if (!first_failure) first_failure = std::current_exception();
    }
  };
  for (std::int32_t unit = 1; unit <= 200; ++unit) close_one(unit);
  while (!units_.empty()) close_one(units_.begin()->first);
  if (first_failure) std::rethrow_exception(first_failure);
}

std::int32_t UnitTable::rewind(std::int32_t unit) {
  Unit* u = find(unit);
  if (!u) return io_status::not_connected;
  if (u->form == UnitForm::text) {
    u->text.position = 0;
  } else {
    BinaryUnit& b = u->binary;
    flush_writes(b);
    b.position = 0;
  }
  return io_status::ok;
}

std::int32_t UnitTable::backspace(std::int32_t unit) {
  Unit* u = find(unit);
  if (!u) return io_status::not_connected;
  if (u->form != UnitForm::text) return io_status::wrong_form;
  // After the end of the file was met, one step back stands before the
  // end-of-file mark: the next read meets the end again, not the last record.
  if (u->text.position > 0) --u->text.position;
  return io_status::ok;
}

TextUnit* UnitTable::text(std::int32_t unit) {
  Unit* u = find(unit);
  if (!u || u->form != UnitForm::text) return nullptr;
  return &u->text;
}

const TextUnit* UnitTable::text(std::int32_t unit) const {
  const Unit* u = find(unit);
  if (!u || u->form != UnitForm::text) return nullptr;
  return &u->text;
}

std::int32_t UnitTable::read_record(std::int32_t unit, std::string& record) {
  Unit* u = find(unit);
  if (!u) return io_status::not_connected;
  if (u->form != UnitForm::text) return io_status::wrong_form;
  TextUnit& t = u->text;
  if (t.position >= t.records.size()) {
    t.position = t.records.size() + 1;  // past the end-of-file mark
    return io_status::end_of_file;
  }
  record = t.records[t.position++];
  return io_status::ok;
}

void UnitTable::write_record(std::int32_t unit, std::string_view record) {
  TextUnit* t = text(unit);
  if (!t) throw PlatformError("write to unit " + std::to_string(unit) + ", which is not a connected text unit");
  if (t->position < t->records.size()) t->records.resize(t->position);
  t->records.emplace_back(record);
  t->position = t->records.size();
  t->modified = true;
}

void UnitTable::write_records(std::int32_t unit, std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    write_record(unit, text.substr(start, end - start));
    start = end + 1;
  }
}

void UnitTable::fail_binary(BinaryUnit& b, std::string_view what, int e) {
  // What the buffer held before this write goes out, if it can: its room
  // was reserved.
  if (b.failure.empty() && b.dirty) flush_writes(b);
  b.failure = write_failure(what, b.name, e).what();
  throw PlatformError(b.failure);
}

void UnitTable::flush_writes(BinaryUnit& b) {
  if (!b.dirty) return;
  const int e = write_at(b, b.buffer.data(), b.buffer_fill, b.buffer_start);
  b.dirty = false;
  b.buffer_start += b.buffer_fill;
  b.buffer_fill = 0;
  if (e == 0) return;
  // Nothing more goes to a file that failed: it keeps what reached it.
  b.failure = write_failure("cannot write", b.name, e).what();
  throw PlatformError(b.failure);
}

void UnitTable::reserve_room(BinaryUnit& b, std::uint64_t end) {
  // The limit of `ulimit -f` refuses the write now, as the system would
  // refuse the buffer's write-out later.
  if (end > b.size_limit) fail_binary(b, "cannot write", EFBIG);
  if (!b.room_assured) return;
  std::uint64_t until = std::min(std::max(end, b.room_end + kRoomAheadBytes), b.size_limit);
  if (!b.reserving) {
    struct statvfs disk {};
    if (::fstatvfs(b.fd, &disk) == 0 &&
        static_cast<double>(disk.f_bavail) * static_cast<double>(disk.f_frsize) > kPlentyOfRoomBytes) {
      b.room_end = until;
      return;
    }
    // A disk nearly full: from here on the room is reserved, from the
    // first byte that the file does not hold yet.
    b.reserving = true;
    b.room_end = std::min(b.room_end, b.dirty ? b.buffer_start : b.position);
  }
  bool others_released = false;
  for (;;) {
    if (::fallocate(b.fd, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(b.room_end),
                    static_cast<off_t>(until - b.room_end)) == 0) {
      b.room_end = until;
      return;
    }
    const int e = errno;
    if (e == EINTR) continue;
    if (e == ENOSPC || e == EDQUOT) {
      // The bytes of this write alone, and then the room that the other
      // files hold in reserve, so that the run stops only when the disk is
      // full.
      if (until > end) {
        until = end;
        continue;
      }
      if (!others_released) {
        others_released = true;
        release_reserved_room(b);
        continue;
      }
    }
    if (e == ENOSPC || e == EDQUOT || e == EFBIG || e == EIO) fail_binary(b, "cannot write", e);
    // A file system that reserves no room: its writes go out at each commit,
    // within the size limit.
    b.room_assured = false;
    b.room_end = b.size_limit;
    return;
  }
}

void UnitTable::release_reserved_room(const BinaryUnit& keep) {
  for (auto& [number, u] : units_) {
    if (!u || u->form != UnitForm::binary) continue;
    BinaryUnit& b = u->binary;
    if (&b == &keep || b.fd < 0 || !b.reserving || !b.failure.empty()) continue;
    // Its buffer goes out into the room reserved for it; what lies beyond
    // the file's end then is given back (cutting a file to its own length
    // frees the room reserved beyond it).
    try {
      flush_writes(b);
    } catch (const PlatformError&) {
      continue;  // its failure is its own, raised at its next write
    }
    struct stat st {};
    if (::fstat(b.fd, &st) == 0 && ::ftruncate(b.fd, st.st_size) == 0)
      b.room_end = static_cast<std::uint64_t>(st.st_size);
  }
}

BinaryUnit& UnitTable::binary_unit(std::int32_t unit, std::string_view what) {
  Unit* u = find(unit);
  if (!u || u->form != UnitForm::binary)
    throw PlatformError(std::string(what) + " unit " + std::to_string(unit) + ", which is not a connected binary unit");
  return u->binary;
}

BinaryUnit& UnitTable::binary_for_write(std::int32_t unit) {
  BinaryUnit& b = binary_unit(unit, "write to");
  if (!b.failure.empty()) throw PlatformError(b.failure);
  return b;
}

void UnitTable::write_bytes(std::int32_t unit, const void* bytes, std::size_t count) {
  BinaryUnit& b = binary_for_write(unit);
  b.written = true;
  if (count == 0) return;
  const std::uint64_t end = b.position + count;
  if (end > b.room_end) reserve_room(b, end);
  // The buffer takes the bytes where they follow the writes it holds;
  // otherwise (after a read or a rewind) it begins again at the position.
  if (!b.dirty || b.position != b.buffer_start + b.buffer_fill) {
    flush_writes(b);
    b.buffer_start = b.position;
    b.buffer_fill = 0;
  }
  if (b.buffer_fill + count > b.buffer.size()) {
    flush_writes(b);
    b.buffer_start = b.position;
  }
  if (count >= b.buffer.size()) {
    if (const int e = write_at(b, static_cast<const char*>(bytes), count, b.position)) {
      b.failure = write_failure("cannot write", b.name, e).what();
      throw PlatformError(b.failure);
    }
    b.buffer_start = end;
  } else {
    std::memcpy(b.buffer.data() + b.buffer_fill, bytes, count);
    b.buffer_fill += count;
    b.dirty = true;
  }
  b.position = end;
  if (end > b.written_end) b.written_end = end;
}

void UnitTable::rewrite_f32(std::int32_t unit, std::uint64_t byte_offset, float value) {
  BinaryUnit& b = binary_unit(unit, "write to");
  const std::uint32_t le = to_little_endian(std::bit_cast<std::uint32_t>(value));
  const std::uint64_t buffer_end = b.buffer_start + b.buffer_fill;
  // A value still in the buffer changes there.
  if (b.dirty && byte_offset >= b.buffer_start && byte_offset + 4 <= buffer_end) {
    std::memcpy(b.buffer.data() + (byte_offset - b.buffer_start), &le, 4);
    return;
  }
  if (byte_offset + 4 > b.buffer_start && byte_offset < buffer_end) {
    flush_writes(b);
    b.buffer_fill = 0;  // bytes read before the rewrite are no longer the file's
  }
  if (const int e = write_at(b, reinterpret_cast<const char*>(&le), 4, byte_offset)) {
    if (b.failure.empty()) b.failure = write_failure("cannot write", b.name, e).what();
    throw write_failure("cannot write", b.name, e);
  }
  if (byte_offset + 4 > b.written_end) b.written_end = byte_offset + 4;
}

void UnitTable::commit(std::int32_t unit) {
  Unit* u = find(unit);
  if (u && u->form == UnitForm::binary && !u->binary.room_assured) flush_writes(u->binary);
}

void UnitTable::flush(std::int32_t unit) { flush_writes(binary_unit(unit, "write to")); }

bool UnitTable::is_binary_file(std::int32_t unit) const {
  const Unit* u = find(unit);
  return u && u->form == UnitForm::binary && u->binary.regular;
}

std::uint64_t UnitTable::bytes_in_file(std::int32_t unit) const {
  const Unit* u = find(unit);
  if (!u || u->form != UnitForm::binary)
    throw PlatformError("size of unit " + std::to_string(unit) + ", which is not a connected binary unit");
  struct stat st {};
  return ::fstat(u->binary.fd, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

void UnitTable::cut(std::int32_t unit, std::uint64_t bytes) {
  BinaryUnit& b = binary_unit(unit, "write to");
  if (!b.regular) return;
  if (b.dirty && b.buffer_start + b.buffer_fill > bytes) {
    b.buffer_fill = bytes > b.buffer_start ? static_cast<std::size_t>(bytes - b.buffer_start) : 0;
    b.dirty = b.buffer_fill > 0;
  }
  flush_writes(b);
  b.buffer_fill = 0;
  if (::ftruncate(b.fd, static_cast<off_t>(bytes)) != 0) throw write_failure("cannot write", b.name, errno);
  b.position = bytes;
  b.written_end = bytes;
  b.buffer_start = bytes;
  b.written = true;
  // The room reserved beyond the new end went with the bytes cut.
  if (b.room_assured) b.room_end = bytes;
}

std::uint64_t UnitTable::byte_position(std::int32_t unit) const {
  const Unit* u = find(unit);
  if (!u || u->form != UnitForm::binary)
    throw PlatformError("position of unit " + std::to_string(unit) + ", which is not a connected binary unit");
  return u->binary.position;
}

void UnitTable::write_i32(std::int32_t unit, std::int32_t value) {
  const std::uint32_t le = to_little_endian(static_cast<std::uint32_t>(value));
  write_bytes(unit, &le, 4);
}

void UnitTable::write_f32(std::int32_t unit, float value) {
  const std::uint32_t le = to_little_endian(std::bit_cast<std::uint32_t>(value));
  write_bytes(unit, &le, 4);
}

void UnitTable::write_f32s(std::int32_t unit, std::span<const float> values) {
  if constexpr (std::endian::native == std::endian::little) {
    write_bytes(unit, values.data(), values.size() * sizeof(float));
  } else {
    for (float v : values) write_f32(unit, v);
  }
}

std::int32_t UnitTable::read_bytes(std::int32_t unit, void* bytes, std::size_t count) {
  Unit* u = find(unit);
  if (!u) return io_status::not_connected;
  if (u->form != UnitForm::binary) return io_status::wrong_form;
  BinaryUnit& b = u->binary;
  flush_writes(b);
  char* out = static_cast<char*>(bytes);
  std::size_t got = 0;
  while (got < count) {
    const std::uint64_t buffer_end = b.buffer_start + b.buffer_fill;
    if (b.position >= b.buffer_start && b.position < buffer_end) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count - got, buffer_end - b.position));
      std::memcpy(out + got, b.buffer.data() + (b.position - b.buffer_start), n);
      got += n;
      b.position += n;
      continue;
    }
    // A read as large as the buffer goes straight to the caller.
    const bool direct = count - got >= b.buffer.size();
    const ssize_t n = direct ? read_at(b, out + got, count - got, b.position)
                             : read_at(b, b.buffer.data(), b.buffer.size(), b.position);
    if (n < 0) return io_status::read_failed;
    if (n == 0) return io_status::end_of_file;
    if (direct) {
      got += static_cast<std::size_t>(n);
      b.position += static_cast<std::uint64_t>(n);
    } else {
      b.buffer_start = b.position;
      b.buffer_fill = static_cast<std::size_t>(n);
    }
  }
  return io_status::ok;
}

std::int32_t UnitTable::read_i32(std::int32_t unit, std::int32_t& value) {
  std::uint32_t le = 0;
  const std::int32_t st = read_bytes(unit, &le, 4);
  if (st == io_status::ok) value = static_cast<std::int32_t>(to_little_endian(le));
  return st;
}

std::int32_t UnitTable::read_f32(std::int32_t unit, float& value) {
  std::uint32_t le = 0;
  const std::int32_t st = read_bytes(unit, &le, 4);
  if (st == io_status::ok) value = std::bit_cast<float>(to_little_endian(le));
  return st;
}

std::int32_t UnitTable::read_f32s(std::int32_t unit, std::span<float> values) {
  if constexpr (std::endian::native == std::endian::little) {
    return read_bytes(unit, values.data(), values.size() * sizeof(float));
  } else {
    for (float& v : values) {
      const std::int32_t st = read_f32(unit, v);
      if (st != io_status::ok) return st;
    }
    return io_status::ok;
  }
}

}  // namespace tb
