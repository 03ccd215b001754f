/*
 * Answers each question from the batch policy: with retries 2, the first two calls answer Retry
 * and the third Cancel.
 */
#include "tables/operator_question.h"

#include "tables/delay.h"

namespace morvento::tables {

OperatorAnswer RetryCancelQuestion::Ask() {
  run_.Log(title_ + ": " + text_);
  if (asked_++ >= run_.batch_answers().retries) return OperatorAnswer::kCancel;
  Delay(run_.clock(), run_.batch_answers().pause_seconds);
  return OperatorAnswer::kRetry;
}

}  // namespace morvento::tables
