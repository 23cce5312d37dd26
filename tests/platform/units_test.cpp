#include "platform/units.h"

#include "platform/list_read.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <vector>

#include "../results/series_reader.h"
#include "platform/address_space_limit.h"
#include "platform/file_size_limit.h"
#include "test_support.h"

namespace tb {
namespace {

class UnitsTest : public ::testing::Test {
 protected:
  UnitsTest() { units.working_dir = dir.path(); }
  test::TempDir dir;
  UnitTable units;
};

TEST_F(UnitsTest, UnknownCreatesAnEmptyFileAndNeverTruncates) {
  EXPECT_EQ(units.open(4, "new.dat", OpenMode::unknown, UnitForm::text), 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "new.dat"));
  std::string rec;
  EXPECT_EQ(units.read_record(4, rec), io_status::end_of_file);
  units.close(4);
  test::write_file(dir / "old.dat", "a\r\nb\n");
  EXPECT_EQ(units.open(4, "old.dat", OpenMode::unknown, UnitForm::text), 0);
  EXPECT_EQ(units.read_record(4, rec), 0);
  EXPECT_EQ(rec, "a");  // the carriage return of another system is dropped
  units.close(4);
  EXPECT_EQ(test::read_file(dir / "old.dat"), "a\r\nb\n");  // untouched when nothing was written
}

// A UTF-8 byte-order mark that an editor wrote before the first record is no
// part of it; the same bytes anywhere else are the record's.
TEST_F(UnitsTest, AByteOrderMarkAtTheStartOfAFileIsSkipped) {
  const struct {
    const char* content;
    std::vector<std::string> records;
  } cases[] = {
      {"\xEF\xBB\xBF" "1 2\r\n3\n", {"1 2", "3"}},
      {"\xEF\xBB\xBF", {}},
      {"1\n\xEF\xBB\xBF" "2\n", {"1", "\xEF\xBB\xBF" "2"}},
      {"\xEF\xBB" "1\n", {"\xEF\xBB" "1"}},
  };
  for (const auto& c : cases) {
    test::write_file(dir / "bom.dat", c.content);
    ASSERT_EQ(units.open(4, "bom.dat", OpenMode::old, UnitForm::text), 0);
    EXPECT_EQ(units.text(4)->records, c.records) << c.content;
    units.close(4);
  }
}

// A text file saved as UTF-16 or UTF-32, or holding a NUL byte, is not
// opened: the reason says what it is, where a read would stop at its first
// bytes as a bad value or never find a marker line. Lines that end in CR
// alone are read as lines when the file holds no LF; in a file of LF line
// ends a CR within a line stays the line's.
TEST_F(UnitsTest, AFileInAnotherEncodingIsNamedAndCrAloneEndsTheLines) {
  const auto utf16 = [](std::string_view ascii, bool big_endian) {
    std::string out;
    for (const char c : ascii) out += big_endian ? std::string{'\0', c} : std::string{c, '\0'};
    return out;
  };
  const std::string advice = ": save it as ASCII or UTF-8";
  const struct {
    const char* what;
    std::string content;
    std::string reason;  // empty: the file opens with `records`
    std::vector<std::string> records;
  } cases[] = {
      {"UTF-16, little-endian", "\xFF\xFE" + utf16(" 1 3\r\n", false),
       "saved as UTF-16 (it begins with the byte-order mark FF FE)" + advice, {}},
      {"UTF-16, big-endian", "\xFE\xFF" + utf16(" 1 3\n", true),
       "saved as UTF-16 (it begins with the byte-order mark FE FF)" + advice, {}},
      {"UTF-32", std::string("\xFF\xFE\0\0" "1\0\0\0", 8),
       "saved as UTF-32 (it begins with a byte-order mark)" + advice, {}},
      {"UTF-16 without its mark", utf16("  1 3  fleets\n  3\n", false),
       "saved as UTF-16 (NUL bytes between its characters)" + advice, {}},
      {"a NUL byte in a line", std::string("1 2\n3 4\n5\0 6\n", 11),
       "holds a NUL byte on line 3, which no text file holds (a damaged file, or one that is not text)" + advice, {}},
      {"CR alone", "1 2\r3\r\r4\r", "", {"1 2", "3", "", "4"}},
      {"CR alone, no CR at the end", "1 2\r3", "", {"1 2", "3"}},
      {"CR LF", "1 2\r\n3\r\n", "", {"1 2", "3"}},
      {"a CR within a line of a file of LF line ends", "1\r2\n3\n", "", {"1\r2", "3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::write_file(dir / "enc.dat", c.content);
    const std::int32_t status = units.open(4, "enc.dat", OpenMode::old, UnitForm::text);
    if (c.reason.empty()) {
      ASSERT_EQ(status, io_status::ok);
      EXPECT_EQ(units.text(4)->records, c.records);
      units.close(4);
      continue;
    }
    EXPECT_EQ(status, io_status::not_plain_text);
    EXPECT_FALSE(units.is_open(4));
    ASSERT_NE(units.last_open(4), nullptr);
    EXPECT_EQ(units.last_open(4)->reason, c.reason);
  }
}

TEST_F(UnitsTest, ReplaceStartsFromAnEmptyFileWhetherOrNotOneExisted) {
  for (UnitForm form : {UnitForm::binary, UnitForm::text}) {
    SCOPED_TRACE(form == UnitForm::binary ? "binary" : "text");
    test::write_file(dir / "earlier.bin", "bytes of an earlier run");
    std::filesystem::remove(dir / "new.bin");
    EXPECT_EQ(units.open(37, "earlier.bin", OpenMode::replace, form), 0);
    EXPECT_EQ(units.open(38, "new.bin", OpenMode::replace, form), 0);
    float v = 0.0f;
    std::string rec;
    if (form == UnitForm::binary)
      EXPECT_EQ(units.read_f32(37, v), io_status::end_of_file);
    else
      EXPECT_EQ(units.read_record(37, rec), io_status::end_of_file);
    units.close_all();  // nothing written: the files stay empty
    EXPECT_EQ(std::filesystem::file_size(dir / "earlier.bin"), 0u);
    EXPECT_EQ(std::filesystem::file_size(dir / "new.bin"), 0u);
  }
}

TEST_F(UnitsTest, WritesAfterRewindReplaceTheWholeFileAndBackspaceStepsBack) {
  test::write_file(dir / "p.dat", "1\n2\n3\n4\n");
  ASSERT_EQ(units.open(10, "p.dat", OpenMode::unknown, UnitForm::text), 0);
  std::string rec;
  units.read_record(10, rec);
  units.read_record(10, rec);
  EXPECT_EQ(units.backspace(10), 0);
  units.read_record(10, rec);
  EXPECT_EQ(rec, "2");
  // Past the end, one step back stands before the end-of-file mark, two
  // steps back before the last record; a free-format read alike.
  for (std::string_view how : {"record", "list"}) {
    std::int32_t value = 0;
    auto read = [&] { return how == "record" ? units.read_record(10, rec) : read_list(units, 10, {value}); };
    while (read() == 0) {
    }
    EXPECT_EQ(units.backspace(10), 0);
    EXPECT_EQ(read(), io_status::end_of_file) << how;
    EXPECT_EQ(units.backspace(10), 0);
    EXPECT_EQ(units.backspace(10), 0);
    EXPECT_EQ(read(), 0) << how;
    EXPECT_TRUE(rec == "4" || value == 4) << how;
  }
  units.rewind(10);
  units.write_record(10, "x");
  units.write_records(10, "y\nz\n");
  units.close(10);
  EXPECT_EQ(test::read_file(dir / "p.dat"), "x\ny\nz\n");
  units.close(10);  // closing an unconnected unit does nothing
}

TEST_F(UnitsTest, PositioningAnUnconnectedUnitIsAnErrorAndCreatesNothing) {
  EXPECT_EQ(units.open(33, "WormCoeefficient.dat", OpenMode::old, UnitForm::text), io_status::file_not_found);
  EXPECT_FALSE(units.is_open(33));
  EXPECT_EQ(units.rewind(33), io_status::not_connected);
  EXPECT_EQ(units.backspace(33), io_status::not_connected);
  EXPECT_FALSE(std::filesystem::exists(dir / "WormCoeefficient.dat"));
  EXPECT_THROW(units.write_record(33, "x"), PlatformError);
}

TEST_F(UnitsTest, BinaryUnitsWriteLittleEndianAndKeepExactlyWhatThisRunWrote) {
  // An earlier, longer run's file.
  test::write_file(dir / "r.bin", std::string(40, '\x7f'));
  ASSERT_EQ(units.open(12, "r.bin", OpenMode::unknown, UnitForm::binary), 0);
  units.write_i32(12, 0x01020304);
  const float vals[2] = {1.0f, -2.0f};
  units.write_f32s(12, vals);
  units.close(12);
  const std::string bytes = test::read_file(dir / "r.bin");
  ASSERT_EQ(bytes.size(), 12u);
  EXPECT_EQ(bytes.substr(0, 4), std::string("\x04\x03\x02\x01", 4));
  EXPECT_EQ(bytes.substr(4, 4), std::string("\x00\x00\x80\x3f", 4));

  // A unit that this run only reads is left as it is.
  ASSERT_EQ(units.open(36, "r.bin", OpenMode::unknown, UnitForm::binary), 0);
  std::int32_t i = 0;
  float f[2] = {};
  EXPECT_EQ(units.read_i32(36, i), 0);
  EXPECT_EQ(i, 0x01020304);
  EXPECT_EQ(units.read_f32s(36, f), 0);
  EXPECT_EQ(f[1], -2.0f);
  EXPECT_EQ(units.read_i32(36, i), io_status::end_of_file);
  units.rewind(36);
  EXPECT_EQ(units.read_i32(36, i), 0);
  units.close(36);
  EXPECT_EQ(test::read_file(dir / "r.bin").size(), 12u);
}

TEST_F(UnitsTest, ARewrittenValueChangesInPlaceAndWritingGoesOnWhereItStood) {
  ASSERT_EQ(units.open(36, "r.bin", OpenMode::replace, UnitForm::binary), 0);
  const float head[3] = {1.0f, 2.0f, 3.0f};
  units.write_f32s(36, head);
  EXPECT_EQ(units.byte_position(36), 12u);
  units.rewrite_f32(36, 4, 7.0f);
  EXPECT_EQ(units.byte_position(36), 12u);
  units.write_f32(36, 4.0f);
  // Read back on the same unit, as the response recovery reads the modal
  // coordinates it has just written.
  units.rewind(36);
  float back[4] = {};
  EXPECT_EQ(units.read_f32s(36, back), 0);
  EXPECT_EQ(std::vector<float>(back, back + 4), (std::vector<float>{1.0f, 7.0f, 3.0f, 4.0f}));
  units.close(36);
  EXPECT_EQ(test::read_file(dir / "r.bin").size(), 16u);
}

TEST_F(UnitsTest, CloseAllClosesEveryUnitAndFlushesText) {
  units.open(1, "a.dat", OpenMode::unknown, UnitForm::text);
  units.open(200, "b.dat", OpenMode::unknown, UnitForm::text);
  units.write_record(200, "kept");
  units.close_all();
  EXPECT_FALSE(units.is_open(1));
  EXPECT_FALSE(units.is_open(200));
  EXPECT_EQ(test::read_file(dir / "b.dat"), "kept\n");
}

// A text unit is written back whole or not at all: a write that fails
// midway (here a file system that fills up) leaves the file as it was and no
// file beside it.
TEST_F(UnitsTest, ATextUnitIsWrittenBackWholeOrNotAtAll) {
  test::write_file(dir / "old.dat", "a\nb\n");
  ASSERT_EQ(units.open(4, "old.dat", OpenMode::old, UnitForm::text), 0);
  // About 2 MB, beyond the buffer of the write-back.
  for (int i = 0; i < 40000; ++i) units.write_record(4, std::string(50, 'x'));
  std::string failure = "no failure";
  {
    test::FileSizeLimit limit(16384);
    ASSERT_TRUE(limit.set());
    try {
      units.close(4);
    } catch (const PlatformError& e) {
      failure = e.what();
    }
  }
  EXPECT_EQ(failure, "cannot write old.dat: File too large");
  EXPECT_FALSE(units.is_open(4));
  const std::string kept = test::read_file(dir / "old.dat");
  EXPECT_TRUE(kept == "a\nb\n") << kept.size() << " bytes";
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
}

// The new text takes the place of the file that a link names, not of the
// link, and keeps that file's permissions.
TEST_F(UnitsTest, AWriteBackThroughALinkReplacesTheLinkedFileAndKeepsItsPermissions) {
  test::write_file(dir / "shared/linked.dat", "old\n");
  std::filesystem::permissions(dir / "shared/linked.dat", std::filesystem::perms(0640));
  std::filesystem::create_symlink("shared/linked.dat", dir / "link.dat");
  ASSERT_EQ(units.open(4, "link.dat", OpenMode::old, UnitForm::text), 0);
  units.write_record(4, "new");
  units.close(4);
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.dat"));
  EXPECT_EQ(test::read_file(dir / "shared/linked.dat"), "new\n");
  EXPECT_EQ(std::filesystem::status(dir / "shared/linked.dat").permissions(), std::filesystem::perms(0640));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "shared"), std::filesystem::directory_iterator()),
            1);
}

// An opening that fails names the reason that the system gives; only a file
// that is not there is "not found".
TEST_F(UnitsTest, AnOpeningThatFailsKeepsTheSystemsReason) {
  test::write_file(dir / "plain.dat", "1\n");
  std::filesystem::create_directory(dir / "folder");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(dir / "locked");
  std::filesystem::permissions(dir / "locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  const struct {
    const char* name;
    OpenMode mode;
    UnitForm form;
    std::int32_t status;
    const char* reason;
    bool needs_permissions;  // the file modes hold only for a user who is not root
  } cases[] = {
      {"missing.dat", OpenMode::old, UnitForm::text, io_status::file_not_found, "", false},
      {"folder", OpenMode::replace, UnitForm::binary, io_status::cannot_open, "Is a directory", false},
      {"folder", OpenMode::old, UnitForm::text, io_status::cannot_open, "Is a directory", false},
      {"plain.dat/r.bin", OpenMode::replace, UnitForm::binary, io_status::cannot_open, "Not a directory", false},
      {"no/r.bin", OpenMode::replace, UnitForm::binary, io_status::cannot_open, "No such file or directory", false},
      {"fifo", OpenMode::old, UnitForm::text, io_status::cannot_open, "not a regular file", false},
      {"locked/r.bin", OpenMode::replace, UnitForm::binary, io_status::cannot_open, "Permission denied", true},
  };
  for (const auto& c : cases) {
    if (c.needs_permissions && ::geteuid() == 0) continue;
    EXPECT_EQ(units.open(20, c.name, c.mode, c.form), c.status) << c.name;
    EXPECT_FALSE(units.is_open(20)) << c.name;
    const UnitTable::OpenAttempt* opened = units.last_open(20);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->name, c.name);
    EXPECT_EQ(opened->reason, c.reason) << c.name;
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "no"));

  // A file that this run may not write is read when it is opened "old" (the
  // modal coordinates of an earlier run).
  units.open(36, "r.bin", OpenMode::replace, UnitForm::binary);
  units.write_i32(36, 7);
  units.close(36);
  std::filesystem::permissions(dir / "r.bin", std::filesystem::perms::owner_read);
  ASSERT_EQ(units.open(36, "r.bin", OpenMode::old, UnitForm::binary), 0);
  std::int32_t value = 0;
  EXPECT_EQ(units.read_i32(36, value), 0);
  EXPECT_EQ(value, 7);
  units.close(36);
}

std::string failure_of(const std::function<void()>& work) {
  try {
    work();
  } catch (const PlatformError& e) {
    return e.what();
  }
  return "no failure";
}

// A write that the file system refuses raises the failure with the file as
// opened and the reason, once: the unit writes nothing more (a further write
// raises the same failure, its close none), and closing every unit closes
// the others all the same before it raises the first failure. A device has
// no room to look at: what its buffer holds goes out when the unit commits
// it, is read back or is closed.
TEST_F(UnitsTest, AWriteThatFailsNamesTheFileAndTheReasonAndWritesNothingMore) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full on this system";
  std::filesystem::create_symlink("/dev/full", dir / "full.bin");
  const std::string no_space = "cannot write full.bin: No space left on device";
  const struct {
    const char* what;
    std::function<void()> write_out;
  } cases[] = {{"commit", [&] { units.commit(12); }},
               {"read back", [&] { units.rewind(12); }},
               {"close", [&] { units.close(12); }}};
  for (const auto& c : cases) {
    ASSERT_EQ(units.open(12, "full.bin", OpenMode::replace, UnitForm::binary), 0);
    EXPECT_EQ(failure_of([&] { units.write_f32(12, 1.0f); }), "no failure") << c.what;
    EXPECT_EQ(failure_of(c.write_out), no_space) << c.what;
    EXPECT_EQ(failure_of([&] { units.write_f32(12, 2.0f); }), std::string(units.is_open(12) ? no_space : "write to unit 12, which is not a connected binary unit")) << c.what;
    EXPECT_EQ(failure_of([&] { units.close(12); }), "no failure") << c.what;
  }
  // A text unit that cannot be written back, beside the full unit.
  ASSERT_EQ(units.open(12, "full.bin", OpenMode::replace, UnitForm::binary), 0);
  units.write_f32(12, 1.0f);
  ASSERT_EQ(units.open(4, "t.dat", OpenMode::unknown, UnitForm::text), 0);
  units.write_record(4, "x");
  std::filesystem::remove(dir / "t.dat");
  std::filesystem::create_directory(dir / "t.dat");
  ASSERT_EQ(units.open(30, "kept.dat", OpenMode::unknown, UnitForm::text), 0);
  units.write_record(30, "kept");
  EXPECT_EQ(failure_of([&] { units.close_all(); }), "cannot write t.dat: Is a directory");
  EXPECT_FALSE(units.is_open(12));
  EXPECT_EQ(test::read_file(dir / "kept.dat"), "kept\n");
}

// Past the file-size limit of the process (`ulimit -f`), the write that
// would cross it is refused before the buffer takes any of it, where the
// file still holds every byte written before; such a file can be cut and its
// values rewritten, as the counts of a result file are.
TEST_F(UnitsTest, AWriteBeyondTheFileSizeLimitIsRefusedAtOnceAndTheFileKeepsWhatCameBefore) {
  test::FileSizeLimit limit(4096);
  ASSERT_TRUE(limit.set());
  ASSERT_EQ(units.open(12, "r.bin", OpenMode::replace, UnitForm::binary), 0);
  const std::vector<float> values(1000, 1.0f);
  units.write_f32s(12, values);  // 4000 bytes, in the buffer
  const std::string too_large = "cannot write r.bin: File too large";
  EXPECT_EQ(failure_of([&] { units.write_f32s(12, std::span<const float>(values).first(25)); }), too_large);
  EXPECT_EQ(units.bytes_in_file(12), 4000u);
  EXPECT_EQ(failure_of([&] { units.write_f32(12, 1.0f); }), too_large);
  units.rewrite_f32(12, 0, 9.0f);
  units.cut(12, 2000);
  EXPECT_EQ(failure_of([&] { units.close(12); }), "no failure");
  const std::vector<float> kept = test::read_floats(dir / "r.bin");
  ASSERT_EQ(kept.size(), 500u);
  EXPECT_EQ(kept.front(), 9.0f);
  EXPECT_EQ(kept.back(), 1.0f);
}

// A set of result files opened "replace" is cut only once the memory of all
// their units is taken and every one of them is open: when the memory runs
// out, when one cannot be opened, or when the work before the cut fails,
// every file is as it was, none is connected, and none that was missing is
// created (nor the file that a link without one names).
TEST_F(UnitsTest, ASetOfFilesIsCutOnlyOnceAllAreOpenAndTheirMemoryTaken) {
  std::vector<std::pair<std::int32_t, std::string>> files;
  for (std::int32_t unit = 12; unit < 25; ++unit) files.emplace_back(unit, "r" + std::to_string(unit) + ".bin");
  // Files 2 and 4 missing, file 3 a link to a file that is not there.
  const auto earlier = [&] {
    for (std::size_t i = 0; i < files.size(); ++i)
      if (i != 2 && i != 3 && i != 4) test::write_file(dir / files[i].second, "earlier");
    std::filesystem::remove(dir / "linked.bin");
    std::filesystem::remove(dir / files[3].second);
    std::filesystem::create_symlink("linked.bin", dir / files[3].second);
  };
  const auto as_they_were = [&] {
    for (std::size_t i = 0; i < files.size(); ++i) {
      const std::filesystem::path p = dir / files[i].second;
      if (i == 2 || i == 4 ? std::filesystem::exists(p) : i != 3 && test::read_file(p) != "earlier") return false;
      if (units.is_open(files[i].first)) return false;
    }
    return std::filesystem::is_symlink(dir / files[3].second) && !std::filesystem::exists(dir / "linked.bin");
  };
  earlier();
#if !defined(__SANITIZE_ADDRESS__)
  // Thirteen buffers of 1 MiB, 6 MiB of room.
  const std::string report = test::report_under_address_space_limit(0, std::size_t{6} << 20, [&] {
    try {
      units.open_replaced(files);
    } catch (const std::bad_alloc&) {
      return std::string("out of memory");
    }
    return std::string("opened");
  });
  ASSERT_FALSE(report.empty()) << "the child could not set the limit";
  EXPECT_EQ(report, "out of memory");
  EXPECT_TRUE(as_they_were());
#endif
  // A directory in place of the last file of the set.
  std::filesystem::remove(dir / files.back().second);
  std::filesystem::create_directory(dir / files.back().second);
  EXPECT_EQ(units.open_replaced(files), io_status::cannot_open);
  EXPECT_EQ(units.last_open(files.back().first)->reason, "Is a directory");
  std::filesystem::remove(dir / files.back().second);
  test::write_file(dir / files.back().second, "earlier");
  EXPECT_TRUE(as_they_were());

  // The work before the cut sees every file open and none cut; what it
  // raises leaves as it is.
  const auto fails = [&] {
    EXPECT_TRUE(units.is_open(files.back().first));
    EXPECT_EQ(test::read_file(dir / files[0].second), "earlier");
    throw PlatformError("cannot write the input file");
  };
  EXPECT_THROW(units.open_replaced(files, fails), PlatformError);
  EXPECT_TRUE(as_they_were());

  int ran = 0;
  EXPECT_EQ(units.open_replaced(files, [&] { ++ran; }), io_status::ok);
  EXPECT_EQ(ran, 1);
  units.close_all();
  for (const auto& [unit, name] : files) EXPECT_EQ(std::filesystem::file_size(dir / name), 0u) << name;
  EXPECT_TRUE(std::filesystem::exists(dir / "linked.bin"));
}

}  // namespace
}  // namespace tb
