#include "platform/units.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/allocation_failure.h"

namespace tb {

namespace {

constexpr std::size_t kBinaryBufferBytes = 1 << 20;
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

// The file's records; false, with the reason, when it cannot be read whole.
bool load_records(const std::filesystem::path& path, std::vector<std::string>& records, std::string& reason) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) {
    reason = system_reason(errno);
    return false;
  }
  std::string text;
  char chunk[1 << 16];
  std::size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0) text.append(chunk, got);
  const int e = std::ferror(in) ? (errno != 0 ? errno : EIO) : 0;
  std::fclose(in);
  if (e != 0) {
    reason = system_reason(e);
    return false;
  }
  // A UTF-8 byte-order mark that an editor put before the first record is
  // no part of it, as a carriage return before a line end is none.
  constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
  std::size_t start = std::string_view(text).starts_with(byte_order_mark) ? byte_order_mark.size() : 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const bool last = end == std::string::npos;
    if (last) end = text.size();
    std::string rec = text.substr(start, end - start);
    if (!rec.empty() && rec.back() == '\r') rec.pop_back();
    records.push_back(std::move(rec));
    start = end + 1;
  }
  return true;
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
  OpenAttempt attempt{name, io_status::ok, {}};
  attempt.status = open_unit(unit, name, mode, form, attempt.reason);
  attempts_[unit] = std::move(attempt);
  return attempts_[unit].status;
}

const UnitTable::OpenAttempt* UnitTable::last_open(std::int32_t unit) const {
  auto it = attempts_.find(unit);
  return it == attempts_.end() ? nullptr : &it->second;
}

std::int32_t UnitTable::open_unit(std::int32_t unit, const std::string& name, OpenMode mode, UnitForm form,
                                  std::string& reason) {
  const std::filesystem::path path = resolve(name);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    const int e = errno;
    // Only a file that is not there is "not found"; a directory that may
    // not be searched, or a file name below a file, is a reason of its own.
    if (e != ENOENT) {
      reason = system_reason(e);
      return io_status::cannot_open;
    }
    if (mode == OpenMode::old) return io_status::file_not_found;
    if (!touch(path, O_WRONLY | O_CREAT, reason)) return io_status::cannot_open;
  } else if (S_ISDIR(st.st_mode)) {
    reason = system_reason(EISDIR);
    return io_status::cannot_open;
  } else if (!S_ISREG(st.st_mode) && !(form == UnitForm::binary && S_ISCHR(st.st_mode))) {
    // A text unit is read whole when it is opened: a device or a pipe
    // would never end or never answer. A binary unit may be a character
    // device (a result file linked to /dev/null is discarded).
    reason = "not a regular file";
    return io_status::cannot_open;
  } else if (mode == OpenMode::replace) {
    if (!touch(path, O_WRONLY | O_TRUNC, reason)) return io_status::cannot_open;
  }
  auto u = std::make_unique<Unit>();
  u->form = form;
  if (form == UnitForm::text) {
    u->text.path = path;
    u->text.name = name;
    // Every line is held in memory: a file of millions of lines (a stored
    // irregularity of a very long track) may not fit.
    const bool loaded = naming_allocation_failure(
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
    if (!loaded) return io_status::cannot_open;
  } else {
    BinaryUnit& b = u->binary;
    b.path = path;
    b.name = name;
    b.file = std::fopen(path.c_str(), "r+b");
    // A file that this run may not write, opened "old", is read: the
    // modal coordinates of an earlier run that a post-processing run reads.
    if (!b.file && mode == OpenMode::old && (errno == EACCES || errno == EROFS)) b.file = std::fopen(path.c_str(), "rb");
    if (!b.file) {
      reason = system_reason(errno);
      return io_status::cannot_open;
    }
    b.buffer.resize(kBinaryBufferBytes);
    std::setvbuf(b.file, b.buffer.data(), _IOFBF, b.buffer.size());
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
  if (!b.file) return;
  int e = std::fflush(b.file) == 0 ? 0 : errno;
  if (std::fclose(b.file) != 0 && e == 0) e = errno;
  b.file = nullptr;
  if (e != 0) throw write_failure("cannot write", b.name, e);
  if (b.written) {
    std::error_code ec;
    if (std::filesystem::file_size(b.path, ec) > b.written_end && !ec) {
      std::filesystem::resize_file(b.path, b.written_end, ec);
      if (ec) throw PlatformError("cannot shorten " + b.name + ": " + ec.message());
    }
  }
}

void UnitTable::close(std::int32_t unit) {
  auto it = units_.find(unit);
  if (it == units_.end()) return;
  std::unique_ptr<Unit> u = std::move(it->second);
  units_.erase(it);
  close_unit(*u);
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
    flush_writes(unit, b);
    if (std::fseek(b.file, 0, SEEK_SET) != 0) fail_binary(unit, "cannot rewind", errno);
    b.position = 0;
    b.last_was_write = false;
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

void UnitTable::fail_binary(std::int32_t unit, std::string_view what, int e) {
  auto it = units_.find(unit);
  PlatformError failure = write_failure(what, it->second->binary.name, e);
  // Nothing more goes to a file that failed: it keeps what reached it, and
  // the failure is reported once, here.
  std::fclose(it->second->binary.file);
  it->second->binary.file = nullptr;
  units_.erase(it);
  throw failure;
}

void UnitTable::flush_writes(std::int32_t unit, BinaryUnit& b) {
  if (b.last_was_write && std::fflush(b.file) != 0) fail_binary(unit, "cannot write", errno);
}

BinaryUnit& UnitTable::binary_for_write(std::int32_t unit) {
  Unit* u = find(unit);
  if (!u || u->form != UnitForm::binary)
    throw PlatformError("write to unit " + std::to_string(unit) + ", which is not a connected binary unit");
  BinaryUnit& b = u->binary;
  if (!b.last_was_write) {
    if (std::fseek(b.file, static_cast<long>(b.position), SEEK_SET) != 0) fail_binary(unit, "cannot write", errno);
    b.last_was_write = true;
  }
  return b;
}

void UnitTable::write_bytes(std::int32_t unit, const void* bytes, std::size_t count) {
  BinaryUnit& b = binary_for_write(unit);
  if (count > 0 && std::fwrite(bytes, 1, count, b.file) != count) fail_binary(unit, "cannot write", errno);
  b.position += count;
  b.written = true;
  if (b.position > b.written_end) b.written_end = b.position;
}

void UnitTable::rewrite_f32(std::int32_t unit, std::uint64_t byte_offset, float value) {
  BinaryUnit& b = binary_for_write(unit);
  const std::uint64_t resume = b.position;
  flush_writes(unit, b);
  if (std::fseek(b.file, static_cast<long>(byte_offset), SEEK_SET) != 0) fail_binary(unit, "cannot rewrite", errno);
  b.position = byte_offset;
  write_f32(unit, value);
  flush_writes(unit, b);
  if (std::fseek(b.file, static_cast<long>(resume), SEEK_SET) != 0) fail_binary(unit, "cannot rewrite", errno);
  b.position = resume;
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
  if (b.last_was_write) {
    flush_writes(unit, b);
    if (std::fseek(b.file, static_cast<long>(b.position), SEEK_SET) != 0) return io_status::read_failed;
    b.last_was_write = false;
  }
  const std::size_t got = std::fread(bytes, 1, count, b.file);
  b.position += got;
  if (got == count) return io_status::ok;
  if (std::feof(b.file)) {
    std::clearerr(b.file);
    return io_status::end_of_file;
  }
  std::clearerr(b.file);
  return io_status::read_failed;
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
