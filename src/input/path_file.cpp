#include "input/path_file.h"

#include <filesystem>
#include <string>

#include "input/input_paths.h"
#include "input/read_errors.h"
#include "model/file_names.h"
#include "platform/list_read.h"

namespace tb {

namespace {

constexpr std::size_t kPathRecordWidth = 256;

}  // namespace

void read_path_file(RunContext& ctx) {
  RunControl& rc = ctx.control;
  rc.path_file_name = path_file;
  // Without a path file, or without its first record, nothing is opened or
  // created: the run would not know where its files are.
  const std::int32_t path_unit = rc.unit_path_file;
  check_read_status(ctx, ctx.units.open(path_unit, rc.path_file_name, OpenMode::old, UnitForm::text), rc.path_file_name,
                    path_unit);
  const std::int32_t st = read_text_record(ctx.units, path_unit, rc.input_path, kPathRecordWidth);
  check_read_status(ctx, st, rc.path_file_name, path_unit, "the input directory");
  ctx.units.close(path_unit);
  // A directory that does not exist would leave every file of the run
  // unopened.
  const std::string dir(trim_trailing_blanks(rc.input_path));
  std::error_code ec;
  if (!dir.empty() && !std::filesystem::is_directory(ctx.units.resolve(input_file_name(rc, "")), ec))
    stop_with_bad_value(ctx, rc.path_file_name, path_unit, "the input directory on line 1",
                        "\"" + printable_text(dir, kPathRecordWidth) + "\": no such directory");
}

}  // namespace tb
