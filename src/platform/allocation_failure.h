// A failed allocation that names the work it was for.
//
// When the memory runs out, the stop line says what the run was building:
// "the reading of input/Irregularity.dat (3.5 GB of text)", "the store of
// 67 108 864 generated samples into input/Irregularity.dat". Work that may
// need much memory runs inside naming_allocation_failure, which turns a
// failed allocation into a WorkAllocationFailure with that name and, for a
// table, the bytes it asked for.
#pragma once

#include <new>
#include <string>
#include <utility>

#include "platform/array.h"

namespace tb {

class WorkAllocationFailure : public std::bad_alloc {
 public:
  WorkAllocationFailure(std::string work, double table_bytes) : work_(std::move(work)), table_bytes_(table_bytes) {}
  // The work, as a noun phrase: "the reading of input/Irregularity.dat".
  const std::string& work() const { return work_; }
  // The bytes of the table that could not be allocated; 0 when not known.
  double table_bytes() const { return table_bytes_; }
  const char* what() const noexcept override { return "an allocation failed"; }

 private:
  std::string work_;
  double table_bytes_;
};

// Runs work() and returns what it returns; a failed allocation in it leaves
// as a WorkAllocationFailure named by work_name(), which is called only then.
// A failure that an inner work has named already keeps its name.
template <class Work, class WorkName>
decltype(auto) naming_allocation_failure(WorkName&& work_name, Work&& work) {
  try {
    return work();
  } catch (const WorkAllocationFailure&) {
    throw;
  } catch (const TableAllocationFailure& e) {
    throw WorkAllocationFailure(work_name(), e.bytes());
  } catch (const std::bad_alloc&) {
    throw WorkAllocationFailure(work_name(), 0.0);
  }
}

}  // namespace tb
