// The unit table: every file of a run is addressed by a fixed unit number.
//
// Text (formatted) units are read and written record by record; a record is
// one line, and a trailing carriage return of a line written on another system
// is dropped, as is a UTF-8 byte-order mark at the start of the file; a file
// that holds no line feed but carriage returns has them as its line ends. A
// text file saved as UTF-16 or UTF-32, or holding a NUL byte, is not opened
// (status not_plain_text, with what it is as the reason). A
// sequential write replaces everything after the current record.
// Binary units are raw byte streams of little-endian 32-bit values without
// record markers; opening one "unknown" or "old" never empties it, and a unit
// written in this run is cut to the end of what this run wrote when it is
// closed. A file that must hold nothing but what this run writes (a result
// file) is opened "replace": cut to empty at once, so that no byte of an
// earlier run survives whenever and however the run ends.
//
// A unit is a regular file; a binary unit may also be a character device (a
// result file linked to /dev/null is discarded). An opening that fails for
// another cause than a missing file keeps the reason that the system gives.
//
// A binary unit collects its writes in a buffer of 1 MiB and writes them out
// when it is full. So that a write that the file system would refuse later
// is refused at once, where the run can still tell what the file holds, the
// buffer takes no byte without room for it: a write beyond the process's
// file-size limit (`ulimit -f`) is refused before anything of it is
// buffered, and the room on the disk is looked at once per megabyte that a
// file takes. While the disk has plenty of room free that is all; on a disk
// that is nearly full each megabyte's room is reserved in the file system
// before the buffer takes it (the room that the other files hold in reserve
// given back when a file finds none), so that the run stops only when the
// disk is full, and a file gives back what it did not use when it is
// closed. Where no room can be reserved (a character device, a nearly full
// file system that cannot), commit() writes the buffer out, at the points
// where its caller wants to know that the file holds what was written.
//
// Every status returned here is 0 (success), -1 (end of file) or an error
// number between 2 and 99. Writing to a unit that is not connected, or a failed
// write, flush or close, raises PlatformError, "cannot write <name>: <reason>"
// with the file as opened and the system's reason ("No space left on
// device", "File too large"): such a failure ends the run. A binary unit
// whose write fails writes nothing more: it keeps what reached the file, a
// further write raises the same failure, and its close raises none. What it
// holds can still be cut and its values rewritten in place (cut,
// rewrite_f32), so that the file reads to its end by its own counts. A text
// unit that was written is written back whole or not at all
// (TextFileReplacement): a failure leaves the file as it was.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tb {

namespace io_status {
inline constexpr std::int32_t ok = 0;
inline constexpr std::int32_t end_of_file = -1;
inline constexpr std::int32_t file_not_found = 2;    // opening "old" of a missing file
inline constexpr std::int32_t cannot_open = 3;       // any other failed opening
inline constexpr std::int32_t bad_value = 5;         // a text where a number is expected
inline constexpr std::int32_t not_connected = 9;     // read or positioning of a closed unit
inline constexpr std::int32_t wrong_form = 10;       // text read on a binary unit or vice versa
inline constexpr std::int32_t read_failed = 11;      // the file system refused a read
inline constexpr std::int32_t not_plain_text = 12;   // saved as UTF-16 or UTF-32, or holding NUL bytes
}  // namespace io_status

class PlatformError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// unknown: an existing file as it stands, a missing one created empty; old:
// the file must exist; replace: the file created empty or cut to empty.
enum class OpenMode { unknown, old, replace };
enum class UnitForm { text, binary };

// A text unit: the file's records held in memory, written back when closed.
// A file too large for the memory fails to open with a WorkAllocationFailure
// that names it.
struct TextUnit {
  std::filesystem::path path;
  std::string name;  // as opened, before it was resolved against the working directory
  std::vector<std::string> records;
  // Index of the next record to read or write; records.size() + 1 once a
  // read has met the end of the file (past its end-of-file mark).
  std::size_t position = 0;
  bool modified = false;
  // Where the last read statement that met a value which is not a number of
  // its item's kind stopped: the line (1-based), the value as written (bytes
  // that do not print escaped as \xHH, cut to 40 characters) and what the
  // item needs ("not a number", "must be a whole number", ...).
  std::size_t bad_value_line = 0;
  std::string bad_value_text;
  std::string bad_value_problem;
  // The values that the last read statement which failed (a bad value or the
  // end of the file) had stored before it stopped: the 0-based position in
  // the statement of the value it could not take, which tells the entry of a
  // counted list that ran short.
  std::size_t failed_item = 0;
  // Where the last read statement that took all its values took the last of
  // them: the line (1-based; 0 after a read that failed or ended at a slash), the column just after that value, and the values
  // still to come of a repeat r*v that it took only in part. What the line
  // holds from there on is what the read left unread (values_left_on_last_record).
  std::size_t last_value_line = 0;
  std::size_t last_value_end = 0;
  std::size_t last_repeat_left = 0;
  // The last read statement had no items (a list of count 0): it passed over
  // the line last_value_line, all of whose values it left unread.
  bool last_read_took_no_value = false;
  // The line (1-based) of the first value that the last read statement with
  // items met, whether it took it or not; 0 when it met none (the end of the
  // file, or a read without items).
  std::size_t first_value_line = 0;
};

// A binary unit: a byte stream with its current position.
struct BinaryUnit {
  std::filesystem::path path;
  std::string name;  // as opened, for messages
  int fd = -1;
  bool regular = true;  // false: a character device, which nothing is reserved, cut or rewritten in
  std::uint64_t position = 0;
  std::uint64_t written_end = 0;  // end of the bytes this run wrote
  bool written = false;
  // The buffer holds the bytes from buffer_start on: buffer_fill of them,
  // waiting to be written out when dirty, as read from the file otherwise.
  std::vector<char> buffer;
  std::uint64_t buffer_start = 0;
  std::size_t buffer_fill = 0;
  bool dirty = false;
  // Every byte below room_end has its room: found on a disk with plenty of
  // room free, or reserved in the file system (`reserving`, on a disk
  // nearly full). Where room can be neither (a device, a nearly full file
  // system that cannot reserve) room_assured is false and room_end the
  // size limit.
  std::uint64_t room_end = 0;
  bool room_assured = true;
  bool reserving = false;
  std::uint64_t size_limit = 0;  // the file-size limit of the process, in bytes
  // "cannot write <name>: <reason>" once a write has failed; empty before.
  std::string failure;
};

// The new text of a file, written to a temporary file in the file's
// directory ("<file name>.tmp-<process id>") and moved into the file's place
// (a rename) only once it is whole, so that any failure before that (a write
// that the file system refuses, a full disk, a failed allocation, a stop)
// leaves the file byte for byte as it was: the temporary file is removed
// when the replacement ends without commit(), and a crash leaves at most that
// temporary file beside the original. The new file takes the permissions and
// the owner of the one it replaces; a file that this run may not write, or
// one that is not a regular file, is not replaced, and so is one in a
// directory where the temporary file cannot be made. A link is followed: the
// file it names is replaced. Every failure raises PlatformError, "cannot
// write <name>: <reason>".
class TextFileReplacement {
 public:
  // path: the file, resolved; name: the file as opened, for messages.
  TextFileReplacement(std::filesystem::path path, std::string name);
  TextFileReplacement(const TextFileReplacement&) = delete;
  TextFileReplacement& operator=(const TextFileReplacement&) = delete;
  ~TextFileReplacement();

  // One record and its line end.
  void write_line(std::string_view record);
  // Text whose records each end in '\n', as format_records gives them.
  void write_text(std::string_view text);
  // Writes out and syncs the new text, then moves it into the file's place.
  void commit();

  const std::filesystem::path& temporary_path() const { return temporary_; }

 private:
  [[noreturn]] void fail(int e);
  void write_bytes(const char* bytes, std::size_t count);
  void discard();

  std::filesystem::path target_;
  std::filesystem::path temporary_;
  std::string name_;
  std::FILE* file_ = nullptr;
  std::vector<char> buffer_;
};

class UnitTable {
 public:
  UnitTable() = default;
  UnitTable(const UnitTable&) = delete;
  UnitTable& operator=(const UnitTable&) = delete;
  ~UnitTable();

  // The write buffer of a binary unit, taken when it is opened.
  static constexpr std::size_t binary_buffer_bytes = std::size_t{1} << 20;

  // Relative file names are resolved against this directory (the working
  // directory of the run).
  std::filesystem::path working_dir = ".";

  std::filesystem::path resolve(const std::string& name) const;

  // Opens a unit. "unknown" creates a missing file empty; "old" fails with
  // file_not_found and leaves the unit unconnected; "replace" starts from an
  // empty file whether or not one existed. A unit that is already connected
  // is closed first.
  std::int32_t open(std::int32_t unit, const std::string& name, OpenMode mode, UnitForm form);
  // Opens binary units "replace", the units and names of `files` in their
  // order, and cuts them only once all of them are open and the memory of
  // all is taken: each file is opened (a missing one created) without being
  // cut, then before_cut() runs (when given), then the write buffers of all
  // are taken, then all are cut. An opening that fails (its status in
  // last_open), a failure that before_cut() raises (raised on as it is) or
  // a failed allocation leaves every file of the set as it was and none
  // connected: the files that the set's openings created are removed
  // again. Returns the status of the first opening that failed, or ok.
  std::int32_t open_replaced(std::span<const std::pair<std::int32_t, std::string>> files,
                             const std::function<void()>& before_cut = {});
  // Closes a unit; closing an unconnected unit does nothing.
  void close(std::int32_t unit);
  // Closes units 1, 2, ..., 200 in this order, then any other unit; every
  // unit also after one whose close fails, the first failure raised then.
  void close_all();

  bool is_open(std::int32_t unit) const;

  // The name under which the last opening of a unit was tried, and its
  // status; kept when the opening failed and after the unit is closed, so
  // that a message can name the file. nullptr when the unit was never opened.
  struct OpenAttempt {
    std::string name;
    std::int32_t status = io_status::ok;
    // Why an opening with status cannot_open failed, as the system gives
    // it ("Permission denied", "Is a directory"), or what a file of status
    // not_plain_text is ("saved as UTF-16 ...: save it as ASCII or UTF-8");
    // empty otherwise.
    std::string reason;
  };
  const OpenAttempt* last_open(std::int32_t unit) const;
  bool is_text(std::int32_t unit) const;
  bool is_binary(std::int32_t unit) const;

  std::int32_t rewind(std::int32_t unit);
  std::int32_t backspace(std::int32_t unit);

  // Text units. The caller gets the unit to read it record by record; nullptr
  // when the unit is not a connected text unit.
  TextUnit* text(std::int32_t unit);
  const TextUnit* text(std::int32_t unit) const;
  // Reads the next record whole (the An read); -1 at the end of the file.
  std::int32_t read_record(std::int32_t unit, std::string& record);
  // Writes one record at the current position, dropping what followed it.
  void write_record(std::int32_t unit, std::string_view record);
  // Writes text that may hold several records separated by '\n' (a trailing
  // '\n' ends the last record).
  void write_records(std::int32_t unit, std::string_view text);

  // Binary units.
  void write_bytes(std::int32_t unit, const void* bytes, std::size_t count);
  void write_i32(std::int32_t unit, std::int32_t value);
  void write_f32(std::int32_t unit, float value);
  void write_f32s(std::int32_t unit, std::span<const float> values);
  // Overwrites the value written at byte_offset (a header count that has
  // changed since) and goes on writing where it stood; also in a unit whose
  // write failed.
  void rewrite_f32(std::int32_t unit, std::uint64_t byte_offset, float value);
  // Makes sure that what was written to the unit reaches the file however
  // the run ends: nothing to do where its room is reserved, the buffer
  // written out where it is not. Raises the failure of that write.
  void commit(std::int32_t unit);
  // Writes out what waits in the buffer. Raises the failure of that write.
  void flush(std::int32_t unit);
  // True for a connected binary unit on a regular file (not a device): one
  // whose bytes can be counted, cut and rewritten.
  bool is_binary_file(std::int32_t unit) const;
  // The bytes that the file of a binary unit holds now, what waits in its
  // buffer not counted.
  std::uint64_t bytes_in_file(std::int32_t unit) const;
  // Cuts the file of a binary unit to its first `bytes` bytes (what waits in
  // the buffer beyond them dropped, the rest written out) and goes on
  // writing there; also in a unit whose write failed.
  void cut(std::int32_t unit, std::uint64_t bytes);
  // The byte offset at which the next read or write of a connected binary
  // unit takes place.
  std::uint64_t byte_position(std::int32_t unit) const;
  std::int32_t read_bytes(std::int32_t unit, void* bytes, std::size_t count);
  std::int32_t read_i32(std::int32_t unit, std::int32_t& value);
  std::int32_t read_f32(std::int32_t unit, float& value);
  std::int32_t read_f32s(std::int32_t unit, std::span<float> values);

 private:
  struct Unit {
    UnitForm form = UnitForm::text;
    TextUnit text;
    BinaryUnit binary;
  };
  Unit* find(std::int32_t unit);
  const Unit* find(std::int32_t unit) const;
  BinaryUnit& binary_for_write(std::int32_t unit);
  BinaryUnit& binary_unit(std::int32_t unit, std::string_view what);
  // Writes out what waits in the buffer of a unit that was last written.
  void flush_writes(BinaryUnit& b);
  // Reserves the room of the bytes up to `end` before the buffer takes them.
  void reserve_room(BinaryUnit& b, std::uint64_t end);
  // Gives back the room that the binary units other than `keep` hold in
  // reserve beyond their ends, their buffers written out first.
  void release_reserved_room(const BinaryUnit& keep);
  // After a failed write of a binary unit (error number e): writes out what
  // the buffer held before, if it can, marks the unit so that it writes
  // nothing more and raises "<what> <name>: <reason>".
  [[noreturn]] void fail_binary(BinaryUnit& b, std::string_view what, int e);
  // The record of a unit about to be opened, with the memory of a binary
  // unit's buffer unless the caller takes it later.
  static std::unique_ptr<Unit> new_unit(UnitForm form, std::filesystem::path path, const std::string& name,
                                        bool with_buffer = true);
  std::int32_t open_unit(std::int32_t unit, const std::string& name, OpenMode mode, UnitForm form,
                         std::string& reason);
  // The second half of an opening, once the unit's memory is taken: the
  // file created or cut and connected. With cut_now false a binary file
  // opened "replace" is connected as it stands, to be cut by the caller
  // (open_replaced); `created` tells whether the opening created the file.
  std::int32_t connect(std::int32_t unit, std::unique_ptr<Unit>& u, OpenMode mode, std::string& reason,
                       bool cut_now = true, bool* created = nullptr);
  void close_unit(Unit& u);

  std::map<std::int32_t, std::unique_ptr<Unit>> units_;
  std::map<std::int32_t, OpenAttempt> attempts_;
};

}  // namespace tb
