// The records a document has appended so far in dBase tables, so that a document that cannot
// be completed is taken back whole: each record is locked again and deleted, newest first.
// Unless the document is kept, the records are taken back when this object goes (an error
// that ends the document half-way included).
#ifndef MORVENTO_REQUEST_WRITTEN_RECORDS_H_
#define MORVENTO_REQUEST_WRITTEN_RECORDS_H_

#include <cstdint>
#include <utility>
#include <vector>

#include "tables/my_dbf_dataset.h"
#include "tables/run_context.h"

namespace morvento::request {

class WrittenRecords {
 public:
  explicit WrittenRecords(tables::RunContext& run) : run_(run) {}
  ~WrittenRecords();
  WrittenRecords(const WrittenRecords&) = delete;
  WrittenRecords& operator=(const WrittenRecords&) = delete;

  // Appends a blank record, which stays current and locked; false when the table refused it.
  bool Append(tables::MyDbfDataSet& table);
  // The document is complete: nothing is taken back.
  void Keep() { records_.clear(); }
  // Deletes every record appended so far (a record that cannot be locked is logged).
  void UndoAll();

 private:
  tables::RunContext& run_;
  std::vector<std::pair<tables::MyDbfDataSet*, std::uint32_t>> records_;
};

}  // namespace morvento::request

#endif  // MORVENTO_REQUEST_WRITTEN_RECORDS_H_
