// "Irregularity.dat" for the tests of its reader and of the irregularity
// generated or taken from it.
#pragma once

#include <string>

#include "test_support.h"

namespace tb::test {

// A context with "Irregularity.dat" holding the given text, open on its unit.
struct IrregularityFile {
  test::TestContext t;
  explicit IrregularityFile(const std::string& content) {
    test::write_file(t.dir / "Irregularity.dat", content);
    t->units.open(t->control.unit_irregularity, "Irregularity.dat", OpenMode::unknown, UnitForm::text);
  }
  std::string file() { return test::read_file(t.dir / "Irregularity.dat"); }
};

inline std::string parameter_file(const std::string& record2, const std::string& ramp = "0",
                                  const std::string& scales = "1 1 1") {
  return "source,code,seed,...\n" + record2 + "\nramp\n" + ramp + "\nscales\n" + scales + "\n";
}

}  // namespace tb::test
