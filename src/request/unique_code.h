// GETUNICODI: the installation-wide unique codes, counted by `PUniCodi` (six characters,
// advanced with INCREMI) in the single record of `Principa\Parametr`. The counter is read only
// under the record's lock and written before the lock goes, so no two runs ever hold the same
// code; `Principa\Parametr` is opened for the call when the run has not opened it, and the work
// area that was current is selected again afterwards.
#ifndef MORVENTO_REQUEST_UNIQUE_CODE_H_
#define MORVENTO_REQUEST_UNIQUE_CODE_H_

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "tables/run_context.h"

namespace morvento::request {

// `count` consecutive new codes taken under one lock; nothing when the record could not be
// locked within the bounded wait or the table is unavailable (logged), and then the counter is
// unchanged.
std::optional<std::vector<std::string>> GetUniCodi(tables::RunContext& run,
                                                   std::size_t count = 1);  // GETUNICODI

}  // namespace morvento::request

#endif  // MORVENTO_REQUEST_UNIQUE_CODE_H_
