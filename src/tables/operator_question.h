// The questions the table layer would put to an operator (a refused open: Retry or Cancel).
// Requests run with nobody at the machine, so each question is answered by the run's batch
// policy: it is logged word for word, then answered Retry a set number of times, after a
// pause, and Cancel after that.
#ifndef MORVENTO_TABLES_OPERATOR_QUESTION_H_
#define MORVENTO_TABLES_OPERATOR_QUESTION_H_

#include <string>

#include "tables/run_context.h"

namespace morvento::tables {

enum class OperatorAnswer { kRetry, kCancel };

class RetryCancelQuestion {
 public:
  RetryCancelQuestion(RunContext& run, std::string title, std::string text)
      : run_(run), title_(std::move(title)), text_(std::move(text)) {}

  OperatorAnswer Ask();

 private:
  RunContext& run_;
  std::string title_;
  std::string text_;
  int asked_ = 0;
};

}  // namespace morvento::tables

#endif  // MORVENTO_TABLES_OPERATOR_QUESTION_H_
