/*
 * Parses JSON text into xbase Structure and ValueArray values by scanning characters rather than
 * tokens. CreateJsonObject and CreateJsonArray strip the outer braces or brackets with
 * DelCaracteres, then an ObjectScanner or ArrayScanner walks the inside one character at a time
 * and tracks quotes, nesting and escapes in flags to find where each field or element ends. Each
 * finished value is classified by its first character or word. An object or array value is handed
 * to ScanObject or ScanArray one level deeper, where a fresh scanner scans that text again.
 */
#include "json/json_reader.h"

#include "xbase/core/number_format.h"
#include "xbase/core/text.h"

namespace morvento::json {

namespace {

using xbase::Structure;
using xbase::Value;
using xbase::ValueArray;

// Each nesting level rescans its own part of the text. Requests nest two or three levels; a
// text nested deeper than this is hostile, and its deeper levels are read as empty, so that
// neither the stack nor the scanning time can be exhausted.
constexpr int kMaxNesting = 64;

std::shared_ptr<Structure> ScanObject(std::string_view text, int depth);
std::shared_ptr<ValueArray> ScanArray(std::string_view text, int depth);

bool BeginsWith(std::string_view s, std::string_view word) {
  return s.size() >= word.size() && s.compare(0, word.size(), word) == 0;
}

// The text between the first and the last double quote of a value that begins with one.
std::string QuotedText(std::string_view value) {
  // A lone opening quote (last == 0) gives an empty text; "\"ab\"," gives "ab", because the cut is
  // made at the last quote.
  std::size_t last = value.rfind('"');
  if (last == 0 || last == std::string_view::npos) return std::string();
  return std::string(value.substr(1, last - 1));
}

// Scanner of one object level (CREATEJSONOBJECT with its inner step ADDJSONFIELD).
class ObjectScanner {
 public:
  explicit ObjectScanner(int depth) : depth_(depth) {}

  // The last field has no trailing comma, so it is added after the loop once its colon has been
  // seen; for {"a":1} the inside "a":1 yields field a from that final call.
  std::shared_ptr<Structure> Scan(std::string_view text) {
    const std::string inside = DelCaracteres(text, false);
    for (char c : inside) Step(c);
    if (name_done_) AddJsonField();
    return std::move(object_);
  }

 private:
  // Escapes are honoured only outside nested brackets and braces, where the nested text is kept
  // whole for its own scanner to read.
  void Step(char c) {
    if (c == '\\' && !escape_ && !in_bracket_ && !in_brace_) {
      escape_ = true;  // the backslash itself is dropped
      return;
    }
    if (c == '[' && !in_quote_ && !in_brace_ && !escape_) {
      in_bracket_ = true;
      ++bracket_depth_;
    } else if (c == ']' && !in_quote_ && !in_brace_ && !escape_) {
      if (--bracket_depth_ == 0) in_bracket_ = false;
    } else if (c == '{' && !in_bracket_ && !in_quote_ && !escape_) {
      in_brace_ = true;
      ++brace_depth_;
    } else if (c == '}' && !in_bracket_ && !in_quote_ && !escape_) {
      if (--brace_depth_ == 0) in_brace_ = false;
    } else if (c == '"' && !escape_) {
      in_quote_ = !in_quote_;
    } else if (c == ':' && !in_bracket_ && !in_quote_ && !in_brace_ && !escape_) {
      in_value_ = true;
      in_name_ = false;
      name_done_ = true;
    } else if (c == ',' && !in_bracket_ && !in_quote_ && !in_brace_ && !escape_) {
      in_value_ = false;
      in_name_ = true;
      value_done_ = true;
    }
    escape_ = false;
    // The opening quote is pushed, because in_quote_ has just turned true, and the closing one is
    // not; for "id" name_ therefore holds "\"id".
    if (in_name_ && in_quote_) name_.push_back(c);
    // The colon is pushed, because in_value_ has just turned true, while the separating comma is
    // not; for "n": 5, the value reaches AddJsonField as ": 5".
    if (in_value_) value_.push_back(c);
    if (name_done_ && value_done_) AddJsonField();
  }

  void AddJsonField() {
    // Keeping brackets, DelCaracteres cuts a string, object or array value from its opener to its
    // last closer, which drops the leading colon; a number or a literal comes back unchanged, and
    // the colon is removed below.
    std::string value = DelCaracteres(value_, true);
    name_done_ = false;
    value_done_ = false;
    std::string_view name = name_;
    if (!name.empty()) name.remove_prefix(1);  // the opening quote
    std::string_view v = value;
    if (BeginsWith(v, ":")) v.remove_prefix(1);
    // The literals are matched on trimmed, upper-cased text, so "True" and " null" are recognised
    // as well.
    const std::string word = xbase::Upper(xbase::AllTrim(v));
    if (BeginsWith(v, "\"")) {
      object_->Add(name, "STRING", Value(QuotedText(v)));
    } else if (BeginsWith(word, "TRUE") || BeginsWith(word, "FALSE")) {
      object_->Add(name, "LOGICAL", Value(BeginsWith(word, "TRUE")));
    } else if (BeginsWith(word, "NULL")) {
      object_->Add(name, "OBJECT", Value());
    } else if (BeginsWith(v, "{")) {
      // The nested text is passed with its braces, which the scanner one level down strips again.
      object_->Add(name, "OBJECT", Value(ScanObject(v, depth_ + 1)));
    } else if (BeginsWith(v, "[")) {
      object_->Add(name, "ARRAY", Value(ScanArray(v, depth_ + 1)));
    } else {
      object_->Add(name, "NUMERIC", Value(xbase::ParseDecimal(xbase::AllTrim(v))));
    }
    name_.clear();
    value_.clear();
  }

  int depth_;
  std::shared_ptr<Structure> object_ = std::make_shared<Structure>();
  std::string name_;
  std::string value_;
  bool in_name_ = true;
  bool in_value_ = false;
  bool in_quote_ = false;
  bool in_bracket_ = false;
  bool in_brace_ = false;
  bool escape_ = false;
  bool name_done_ = false;
  bool value_done_ = false;
  int bracket_depth_ = 0;
  int brace_depth_ = 0;
};

// Scanner of one array level (CREATEJSONARRAY with its inner step ADDARRAYVALUE).
class ArrayScanner {
 public:
  explicit ArrayScanner(int depth) : depth_(depth) {}

  std::shared_ptr<ValueArray> Scan(std::string_view text) {
    const std::string inside = DelCaracteres(text, false);
    for (char c : inside) Step(c);
    // The last element has no trailing comma, so it is added here; an empty value is skipped, so
    // "[]" gives an empty array.
    AddArrayValue();
    return std::move(array_);
  }

 private:
  void Step(char c) {
    if (c == '\\' && !escape_ && !in_brace_) {
      escape_ = true;
      return;
    }
    if (c == '{' && !in_quote_ && !escape_) {
      in_brace_ = true;
      ++brace_depth_;
    } else if (c == '}' && !in_quote_ && !escape_) {
      if (--brace_depth_ == 0) in_brace_ = false;
    } else if (c == '"' && !in_brace_ && !escape_) {
      in_quote_ = !in_quote_;
    } else if (c == ',' && !in_quote_ && !in_brace_ && !escape_) {
      value_done_ = true;
    }
    escape_ = false;
    // The comma stays in value_; the string and literal checks look only at prefixes, and
    // QuotedText cuts at the last quote, so "\"a\"," still gives "a".
    value_.push_back(c);  // the separating comma included
    if (value_done_) AddArrayValue();
  }

  void AddArrayValue() {
    value_done_ = false;
    const std::string value = xbase::AllTrim(value_);
    value_.clear();
    if (value.empty()) return;
    const std::string word = xbase::Upper(value);
    if (BeginsWith(value, "\"")) {
      array_->push_back(Value(QuotedText(value)));
    } else if (BeginsWith(word, "TRUE") || BeginsWith(word, "FALSE")) {
      array_->push_back(Value(BeginsWith(word, "TRUE")));
    } else {
      // Keeping brackets cuts an object element down to its braces, which drops the trailing
      // comma.
      const std::string inner = DelCaracteres(value, true);
      if (BeginsWith(inner, "{")) {
        array_->push_back(Value(ScanObject(inner, depth_ + 1)));
      } else {
        array_->push_back(Value(xbase::ParseDecimal(xbase::AllTrim(inner))));
      }
    }
  }

  int depth_;
  std::shared_ptr<ValueArray> array_ = std::make_shared<ValueArray>();
  std::string value_;
  bool in_quote_ = false;
  bool in_brace_ = false;
  bool escape_ = false;
  bool value_done_ = false;
  int brace_depth_ = 0;
};

std::shared_ptr<Structure> ScanObject(std::string_view text, int depth) {
  // The top level is depth 0, so levels 0 to 64 are scanned and anything deeper comes back empty.
  if (depth > kMaxNesting) return std::make_shared<Structure>();
  return ObjectScanner(depth).Scan(text);
}

std::shared_ptr<ValueArray> ScanArray(std::string_view text, int depth) {
  if (depth > kMaxNesting) return std::make_shared<ValueArray>();
  return ArrayScanner(depth).Scan(text);
}

}  // namespace

// The first '{', '[' or '"' chooses the closer, and the cut runs to the last occurrence of that
// closer. Text with no opener comes back unchanged. For example, " {\"a\":1} " without brackets
// gives "\"a\":1".
std::string DelCaracteres(std::string_view text, bool keep_brackets) {
  std::size_t start = text.find_first_of("{[\"");
  if (start == std::string_view::npos) return std::string(text);
  const char open = text[start];
  const char close = open == '{' ? '}' : open == '[' ? ']' : '"';
  std::size_t end = text.rfind(close);
  // An opener with no closer after it gives an empty text; a single quote with no partner gives
  // "\"" when brackets are kept and an empty text when they are not.
  if (end == std::string_view::npos || end < start) return std::string();
  std::string_view part = text.substr(start, end - start + 1);
  if (!keep_brackets) {
    if (part.size() < 2) return std::string();
    part = part.substr(1, part.size() - 2);
  }
  return std::string(part);
}

std::shared_ptr<xbase::Structure> CreateJsonObject(std::string_view text) {
  return ScanObject(text, 0);
}

std::shared_ptr<xbase::ValueArray> CreateJsonArray(std::string_view text) {
  return ScanArray(text, 0);
}

}  // namespace morvento::json
