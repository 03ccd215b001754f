/*
 * Decides which letter-case rule an UPPER()/LOWER() tag's keys were written with. It samples both
 * ends of the leaf level and checks each sampled key against the two keys its record gives, one
 * under each rule. ReadCaseEvidence gathers these votes, RuleFor turns them into the rule in use,
 * and DescribeLetterCase reports the outcome.
 */
#include <cstdint>

#include "xbase/area/tag_letter_case.h"

namespace morvento::xbase {

namespace {

// Walks the parse tree depth first and skips null children; a call counts only when its function
// entry is resolved and named exactly UPPER or LOWER.
bool CallsCaseFunction(const ExprNode& node) {
  if (node.kind == NodeKind::kCall && node.function != nullptr &&
      (node.function->name == "UPPER" || node.function->name == "LOWER")) {
    return true;
  }
  for (const auto& child : node.children) {
    if (child != nullptr && CallsCaseFunction(*child)) return true;
  }
  return false;
}

// A key without such a letter cannot tell the rules apart, so it is skipped before its record is
// read.
bool HoldsAnsiCasedLetter(const std::string& key) {
  for (const char c : key) {
    if (IsAnsiCasedLetter(static_cast<unsigned char>(c))) return true;
  }
  return false;
}

struct Votes {
  bool ascii = false;
  bool ansi = false;
};

// Walks at most kCaseSampleEdge entries from `at` in one direction and votes with at most
// kCaseSampleRecords of them.
template <typename Step>
void SampleFrom(CdxTree& tree, CdxPosition at, Step step, const KeysUnderBothRules& keys_of,
                Votes& votes) {
  std::size_t compared = 0;
  // Entries skipped for lacking such a letter still count toward the edge limit; only compared
  // entries count toward the record limit, unreadable records included.
  for (std::size_t seen = 0; at.valid() && seen < kCaseSampleEdge && compared < kCaseSampleRecords;
       ++seen, at = step(at)) {
    const CdxEntry& entry = tree.At(at);
    if (!HoldsAnsiCasedLetter(entry.key)) continue;
    const std::string stored = entry.key;
    const std::uint32_t record = entry.record;
    const auto keys = keys_of(record);  // may read pages: `entry` is not used after this
    ++compared;
    // An unreadable record, or one whose keys are equal under both rules, casts no vote.
    if (!keys || keys->first == keys->second) continue;
    if (stored == keys->first) votes.ascii = true;
    if (stored == keys->second) votes.ansi = true;
  }
}

}  // namespace

bool CallsCaseFunction(const Expression& expression) {
  return CallsCaseFunction(expression.root());
}

// Both ends vote into the same Votes, so one ASCII key at the start and one ANSI key at the end
// already give kBoth.
CaseEvidence ReadCaseEvidence(CdxTree& tree, const KeysUnderBothRules& keys_of) {
  Votes votes;
  SampleFrom(
      tree, tree.First(), [&tree](CdxPosition p) { return tree.Next(p); }, keys_of, votes);
  SampleFrom(
      tree, tree.Last(), [&tree](CdxPosition p) { return tree.Previous(p); }, keys_of, votes);
  if (votes.ascii && votes.ansi) return CaseEvidence::kBoth;
  if (votes.ascii) return CaseEvidence::kAscii;
  if (votes.ansi) return CaseEvidence::kAnsi;
  return CaseEvidence::kNone;
}

LetterCase RuleFor(CaseEvidence evidence, LetterCase setting) {
  switch (evidence) {
    case CaseEvidence::kAscii:
      return LetterCase::kAscii;
    case CaseEvidence::kAnsi:
      return LetterCase::kAnsi;
    default:
      return setting;
  }
}

std::string DescribeLetterCase(const TagLetterCase& found) {
  if (!found.case_keyed) return "-";
  std::string text(LetterCaseName(found.rule));
  switch (found.evidence) {
    case CaseEvidence::kAscii:
    case CaseEvidence::kAnsi:
      return text + " (keys)";
    case CaseEvidence::kNone:
      return text + " (setting)";
    case CaseEvidence::kBoth:
      return text + " (setting; keys of both rules, not writable)";
  }
  return text;
}

}  // namespace morvento::xbase
