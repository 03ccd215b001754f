// Which letter-case rule (xbase/core/letter_case.h) the keys of an UPPER()/LOWER() tag were
// built with. The installation's setting says which rule the desktop program runs with, but
// the index a program wrote is the stronger witness: a tag is used with the rule its keys show,
// so that our keys sort and seek like the ones already in it.
//
// A key tells the rule only when its record holds a letter on which the rules differ (a
// Windows-1252 letter above 0x7F with a case pair); such a key holds that letter too, in one
// case or the other. The sample is bounded so that opening a large tag stays cheap: the first
// and the last kCaseSampleEdge entries of the leaf level are looked at (accented initials sort
// after every ASCII letter, so they gather at the end), and of those, at most
// kCaseSampleRecords per end whose keys hold such a letter are compared with the keys their
// records give under each rule. An entry that matches neither rule (a stale key) says nothing
// here; the verifier reports it.
#ifndef MORVENTO_XBASE_AREA_TAG_LETTER_CASE_H_
#define MORVENTO_XBASE_AREA_TAG_LETTER_CASE_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "xbase/cdx/cdx_tree.h"
#include "xbase/core/letter_case.h"
#include "xbase/expr/expr_expression.h"

namespace morvento::xbase {

inline constexpr std::size_t kCaseSampleEdge = 2048;
inline constexpr std::size_t kCaseSampleRecords = 32;

// What the sampled keys of a tag show.
enum class CaseEvidence {
  kNone,   // no sampled key tells the rules apart
  kAscii,  // keys that only the ASCII rule gives
  kAnsi,   // keys that only the ANSI rule gives
  kBoth,   // keys of each rule: the tag contradicts itself
};

struct TagLetterCase {
  bool case_keyed = false;  // the key expression calls UPPER() or LOWER()
  CaseEvidence evidence = CaseEvidence::kNone;
  LetterCase rule = LetterCase::kAscii;  // the rule the tag's keys are computed with
};

// True when the expression calls UPPER() or LOWER() anywhere.
bool CallsCaseFunction(const Expression& expression);

// The keys a record gives under the ASCII and the ANSI rule; nothing when the record cannot
// be read (a key pointing past the end of the table).
using KeysUnderBothRules =
    std::function<std::optional<std::pair<std::string, std::string>>(std::uint32_t record)>;

// Compares the sampled entries of `tree` with the keys of their records.
CaseEvidence ReadCaseEvidence(CdxTree& tree, const KeysUnderBothRules& keys_of);

// The rule a tag is used with: the one its keys show, else (no evidence, or contradicting
// evidence) the installation's setting.
LetterCase RuleFor(CaseEvidence evidence, LetterCase setting);

// For people: "-" for a tag whose key changes no letter case, else the rule and where it came
// from ("ANSI (keys)", "ASCII (setting)", "ASCII (setting; keys of both rules, not writable)").
std::string DescribeLetterCase(const TagLetterCase& found);

}  // namespace morvento::xbase

#endif  // MORVENTO_XBASE_AREA_TAG_LETTER_CASE_H_
