/*
 * Builds the printed description of an invoice line. NomArt saves the current selection and picks
 * one of seven rules by the sum of the equivalence quantities and the code's prefix. The matching
 * helper reads the caller's open areas through CallerField and FindByKey, and each area keeps its
 * order and record through KeepPosition. Only the hotel rate table and the medicine table are
 * opened here, through HelperTable, when not already open. A lookup that fails or throws gives
 * empty or default text rather than an error.
 */
#include "business/line_description.h"

#include <cmath>
#include <exception>
#include <optional>

#include "business/helper_table.h"
#include "xbase/area/keep_selection.h"
#include "xbase/core/number_format.h"
#include "xbase/core/text.h"

namespace morvento::business {

namespace {

constexpr std::size_t kWidth = 50;
constexpr std::size_t kTelephoneWidth = 30;
// Rule 1 puts the attribute at position 45 of a longer text.
constexpr std::size_t kAttributeColumn = 44;
constexpr std::size_t kAttributeLength = 5;
constexpr int kQuantityWidth = 9;
constexpr int kPercentWidth = 5;
constexpr int kPercentDecimals = 2;

// Fixed texts; those marked 850 are stored in code page 850 as the business system keeps them.
constexpr std::string_view kCardPlan = "Plan de Pago con Tarjeta";
constexpr std::string_view kAutomaticSurcharge = "Recargo Autom\xA0tico";  // 850
constexpr std::string_view kAutomaticBonus = "Autom\xA0tica";              // 850
constexpr std::string_view kHotelTelephone =
    "Telefon\xA1"
    "a en Hotel";  // 850
constexpr std::string_view kHotelTelephoneKey =
    "Telefon\xA1"
    "a en Hotel <F5>";  // 850
constexpr std::string_view kInstalmentPlan = "Plan Cuotas";
constexpr std::string_view kRoom = "ALOJAMIENTO HAB. ";

using xbase::Value;

std::string TextField(xbase::WorkArea& area, std::string_view name) {
  if (!area.FieldPos(name)) return {};
  const Value value = area.FieldGet(name);
  return value.is_character() ? value.text() : std::string();
}

bool LogicalField(xbase::WorkArea& area, std::string_view name) {
  if (!area.FieldPos(name)) return false;
  const Value value = area.FieldGet(name);
  return value.is_logical() && value.logical();
}

// A text field of the record of `key` in a caller's area; nothing when the area is not open or
// the key is not there. The area keeps its order and record.
std::optional<std::string> CallerField(tables::RunContext& run, std::string_view alias,
                                       std::string_view tag, std::string_view key_field,
                                       std::string_view key, std::string_view field) {
  xbase::WorkArea* area = run.areas().Find(alias);
  // An area without the wanted field gives nothing before any seek is tried.
  if (area == nullptr || !area->FieldPos(field)) return std::nullopt;
  KeepPosition keep(*area);
  if (!FindByKey(*area, tag, key_field, key)) return std::nullopt;
  return TextField(*area, field);
}

// Example: 2 with 3 decimals gives "2.000" in nine characters, then "x".
std::string Quantity(double quantity, int decimals) {
  return xbase::FormatNumber(quantity, kQuantityWidth, decimals) + "x";
}

// Rule 1: "2.000x3.000 " + the article's name, and the attribute.
std::string EquivalenceDescription(tables::RunContext& run, const LineDescriptionArgs& args,
                                   std::size_t length) {
  bool active[4] = {false, false, false, false};
  bool per_unit = false;
  // Without the ARTIECU area or the article, no quantity is active and the prefix stays empty.
  if (xbase::WorkArea* area = run.areas().Find("ARTIECU")) {
    KeepPosition keep(*area);
    if (FindByKey(*area, "ArtiEcu", "ACOD", args.code)) {
      for (int i = 0; i < 4; ++i) active[i] = LogicalField(*area, "AACT" + std::to_string(i + 1));
      per_unit = LogicalField(*area, "AECUUNI");
    }
  }
  std::string prefix;
  // Per-unit articles show only the first two active quantities, trimmed, and only when the first
  // quantity is positive. Other articles show each active non-zero quantity of the four at full
  // width.
  if (per_unit) {
    if (args.equivalent[0] > 0) {
      for (int i = 0; i < 2; ++i) {
        if (active[i]) prefix += xbase::AllTrim(Quantity(args.equivalent[i], args.decimals));
      }
    }
  } else {
    for (int i = 0; i < 4; ++i) {
      if (active[i] && args.equivalent[i] != 0)
        prefix += Quantity(args.equivalent[i], args.decimals);
    }
  }
  // The last "x" becomes the blank before the name: "2.000x3.000x" becomes "2.000x3.000 ".
  if (!prefix.empty()) prefix.back() = ' ';
  const std::string name =
      CallerField(run, "ARTICULO", "ArtCod", "ACOD", args.code, "ADES").value_or("");
  std::string text = xbase::PadRight(prefix + name, length);
  if (xbase::AllTrim(args.attribute).empty()) return text;
  const std::string attribute =
      CallerField(run, "ATRIBUTO", "AtriCod", "ACOD", args.attribute, "ADES").value_or("");
  // The padded text is trimmed and cut at 44, so a blank plus the attribute padded to five fill
  // positions 45 to 50 of a 50-wide result. Example: a 60-character name is cut to 44, then " ROJO
  // " is appended.
  text = xbase::RTrim(text);
  if (text.size() > kAttributeColumn) text.resize(kAttributeColumn);
  return xbase::PadRight(text + " " + xbase::PadRight(attribute, kAttributeLength), length);
}

// The legend of the invoice's "D" line that a discount or surcharge line refers to.
std::string DiscountLegend(tables::RunContext& run, const LineDescriptionArgs& args) {
  xbase::WorkArea* lines = run.areas().Find(args.line_alias);
  // The last three characters of the code name the "D" line: "DESC005" looks for "D005"; shorter
  // codes have no legend.
  if (lines == nullptr || args.code.size() < 3) return {};
  const std::string line = "D" + args.code.substr(args.code.size() - 3);
  KeepPosition keep(*lines);
  try {
    bool found = false;
    // With an invoice code, invoice + line is sought in the area's current order; without one,
    // `RRen` is scanned for a value starting with the line.
    if (!xbase::AllTrim(args.invoice).empty()) {
      found = lines->OrdNumber() != 0 && lines->Seek(Value(args.invoice + line));
    } else if (lines->FieldPos("RREN")) {
      found = lines->Locate([&] { return TextField(*lines, "RREN").starts_with(line); });
    }
    return found ? xbase::AllTrim(TextField(*lines, "RDES")) : std::string();
  } catch (const std::exception&) {
    return {};
  }
}

// Rule 2: "Bonif 10.00 % (legend) ", "Recar  5.00 % ", "Bonif  $ (legend) ", "12.50 % ".
std::string DiscountDescription(tables::RunContext& run, const LineDescriptionArgs& args) {
  // A zero percentage with an instalment amount is an instalment plan line, not a discount.
  if (args.percentage == 0 && args.instalment > 0) return xbase::PadRight(kInstalmentPlan, kWidth);
  const std::string legend = DiscountLegend(run, args);
  const std::string percent =
      xbase::FormatNumber(std::abs(args.percentage), kPercentWidth, kPercentDecimals) + " % ";
  std::string text;
  // RECS lines show only the percentage. Others start with "Bonif " for zero or more and "Recar "
  // for less, and zero shows " $ " instead of a number. Example: -5 gives "Recar  5.00 % ".
  if (args.code.starts_with("RECS")) {
    text = percent;
  } else {
    text = args.percentage >= 0 ? "Bonif " : "Recar ";
    text += args.percentage == 0 ? std::string(" $ ") : percent;
  }
  if (!legend.empty()) text += "(" + legend + ") ";
  return xbase::PadRight(text, kWidth);
}

// Rule 4: the customer's bonus legend, "Automática" when there is none.
std::string BonusDescription(tables::RunContext& run, const LineDescriptionArgs& args) {
  // Example: customer "C01", bonus key "7" and bonus_for "S" seek "C017T"; any other bonus_for
  // seeks "C017F".
  const std::string key = args.customer + args.bonus_key + (args.bonus_for == "S" ? "T" : "F");
  std::optional<std::string> legend;
  try {
    legend = CallerField(run, "BONICON", "BoniCod", "BCOD", key, "RLEY");
  } catch (const std::exception&) {
    legend.reset();
  }
  // The result is not padded to 50; 18 blanks follow the legend. A missing area, a missing key or
  // a failure uses the automatic text.
  return "Bonif. " + legend.value_or(std::string(kAutomaticBonus)) + std::string(18, ' ');
}

// Rule 5: the room, or the rate's name when the installation shows it.
std::string RoomDescription(tables::RunContext& run, const LineDescriptionArgs& args) {
  // The five characters after the "HT" prefix name the room: "HT00012" gives "00012".
  const std::string room = args.code.size() > 2 ? args.code.substr(2, 5) : std::string();
  std::string text = std::string(kRoom) + room + std::string(5, ' ');
  // The rate's `TDes` replaces the whole room text only when the flag is set and a non-blank rate
  // code is found.
  if (args.show_rate_name.value_or(false) && !xbase::AllTrim(args.rate_code).empty()) {
    try {
      HelperTable rates(run, "HOtel\\Tarifas");
      if (xbase::WorkArea* area = rates.area(); area != nullptr && area->FieldPos("TDES")) {
        KeepPosition keep(*area);
        if (FindByKey(*area, "TarCod", "TCOD", args.rate_code)) text = TextField(*area, "TDES");
      }
    } catch (const std::exception&) {
      // The room text stays.
    }
  }
  return text;
}

// Rule 7 for an article: its name, or its short name, or its medicine's name.
std::string ArticleDescription(tables::RunContext& run, const LineDescriptionArgs& args) {
  xbase::WorkArea* area = run.areas().Find("ARTICULO");
  // A missing area or article gives 50 blanks.
  if (area == nullptr) return std::string(kWidth, ' ');
  KeepPosition keep(*area);
  if (!FindByKey(*area, "ArtCod", "ACOD", args.code)) return std::string(kWidth, ' ');
  std::string text = TextField(*area, "ADES");
  const std::string short_name = TextField(*area, "ASHORTDES");
  // The short name wins over the name when asked for and not blank; the medicine's name, when
  // found, then wins over both.
  if (args.short_description && !xbase::AllTrim(short_name).empty()) text = short_name;
  const std::string medicine = TextField(*area, "AKMED");
  if (args.medicine && !xbase::AllTrim(medicine).empty()) {
    HelperTable medicines(run, "Health\\Medicine");
    if (xbase::WorkArea* med = medicines.area(); med != nullptr && med->FieldPos("MDES")) {
      KeepPosition keep_med(*med);
      if (FindByKey(*med, "MedCod", "MCOD", medicine)) text = TextField(*med, "MDES");
    }
  }
  return text;
}

// Rule 7 for a line of the invoice (4- or 12-character codes), sought in the line table's order.
std::string LineTableDescription(tables::RunContext& run, const LineDescriptionArgs& args,
                                 const std::string& code) {
  xbase::WorkArea* lines = run.areas().Find(args.line_alias);
  if (lines == nullptr || lines->OrdNumber() == 0) return {};
  // Only 4-character codes take the invoice prefix; 12-character codes are sought as they are.
  const std::string key = args.prefix_with_invoice && code.size() == 4 ? args.invoice + code : code;
  KeepPosition keep(*lines);
  try {
    return lines->Seek(Value(key)) ? TextField(*lines, "RDES") : std::string();
  } catch (const std::exception&) {
    return {};
  }
}

// Rule 7: the description of the code in the table its kind lives in.
std::string TableDescription(tables::RunContext& run, const LineDescriptionArgs& args) {
  // After the supply flag, the trimmed code's length picks the table: 3 for fuels, 2 for groups, 4
  // or 12 for invoice lines, and any other length for articles.
  const std::string code = xbase::AllTrim(args.code);
  std::string text;
  if (args.supply) {
    text = CallerField(run, "INSUMOS", "InsuCod", "ICOD", code, "IDES").value_or("");
  } else if (code.size() == 3) {
    text = CallerField(run, "COMBUSTI", "CombCod", "CCOD", code, "CDES").value_or("");
    // The fuel name loses its trailing blanks before the extra text is added.
    if (args.fuel_kind == "A") text = xbase::RTrim(text) + " " + args.fuel_extra;
  } else if (code.size() == 2) {
    xbase::WorkArea* groups = run.areas().Find("RUBROS");
    // RUBROS is put on its code tag first, so CallerField's KeepPosition restores that order and
    // the area stays on "RubCod" afterwards.
    if (groups != nullptr) groups->OrdSetFocus("RubCod");
    text = CallerField(run, "RUBROS", "RubCod", "RCOD", code, "RDES").value_or("");
  } else if (code.size() == 4 || code.size() == 12) {
    text = LineTableDescription(run, args, code);
  } else {
    text = ArticleDescription(run, args);
  }
  return xbase::PadRight(text, kWidth);
}

}  // namespace

std::string NomArt(tables::RunContext& run, const LineDescriptionArgs& args) {
  // The caller's selected area is restored when keep leaves scope, whichever rule ran.
  const xbase::KeepSelection keep(run.areas());
  // Zero or a negative length means 50; only rule 1 uses this width.
  const std::size_t length = args.length > 0 ? static_cast<std::size_t>(args.length) : kWidth;
  const std::string& code = args.code;
  std::string text;
  const double equivalent =
      args.equivalent[0] + args.equivalent[1] + args.equivalent[2] + args.equivalent[3];
  // Equivalence quantities take precedence over any code prefix.
  if (equivalent != 0) {
    text = EquivalenceDescription(run, args, length);
  } else if (code.starts_with("DESC") || code.starts_with("RECS")) {
    text = DiscountDescription(run, args);
  } else if (code.starts_with("REC")) {
    text = xbase::PadRight(code.starts_with("RECT") ? kCardPlan : kAutomaticSurcharge, kWidth);
  } else if (code.starts_with("BON")) {
    text = BonusDescription(run, args);
  } else if (code.starts_with("HT")) {
    text = RoomDescription(run, args);
  } else if (code.starts_with("TEL")) {
    // The telephone texts are 30 characters wide, not 50.
    text = xbase::PadRight(kHotelTelephone, kTelephoneWidth);
  } else if (code.starts_with("TE")) {
    text = xbase::PadRight(kHotelTelephoneKey, kTelephoneWidth);
  } else {
    text = TableDescription(run, args);
  }
  return text;
}

}  // namespace morvento::business
