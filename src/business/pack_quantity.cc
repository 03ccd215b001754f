#include "business/pack_quantity.h"

#include <cmath>
#include <optional>

#include "business/helper_table.h"
#include "xbase/core/number_format.h"

namespace morvento::business {

namespace {

constexpr std::string_view kArticleTable = "Stock\\Articulo";
constexpr std::string_view kArticleAlias = "ARTICULO";
constexpr std::string_view kArticleTag = "ArtCod";
constexpr std::string_view kArticleCode = "ACOD";
constexpr std::string_view kSoldByPack = "AESBUL";
constexpr std::string_view kUnitsPerPack = "ANUBUL";
// Packs of more than this many units write their units with three decimals.
constexpr double kLargePack = 100;

struct PackFormat {
  double units_per_pack;
  double scale;  // what a whole fraction of units is written as: 100 or 1000
  int decimals;
};

// The pack format of an article sold by the pack; nothing for any other article, and nothing
// for a pack size of zero or less, which would turn every fraction into a division by zero.
std::optional<PackFormat> PackFormatOf(tables::RunContext& run, std::string_view article) {
  HelperTable table(run, kArticleTable);
  xbase::WorkArea* area = table.area();
  if (area == nullptr || !area->FieldPos(kSoldByPack) || !area->FieldPos(kUnitsPerPack)) {
    return std::nullopt;
  }
  KeepPosition keep(*area);
  if (!FindByKey(*area, kArticleTag, kArticleCode, article)) return std::nullopt;
  const xbase::Value sold_by_pack = area->FieldGet(kSoldByPack);
  const xbase::Value units = area->FieldGet(kUnitsPerPack);
  if (!sold_by_pack.is_logical() || !sold_by_pack.logical() || !units.is_numeric() ||
      units.number() <= 0) {
    return std::nullopt;
  }
  if (units.number() > kLargePack) return PackFormat{units.number(), 1000, 3};
  return PackFormat{units.number(), 100, 2};
}

}  // namespace

double TransBul(tables::RunContext& run, std::string_view article, double quantity,
                PackDirection direction, std::string_view order) {
  const std::optional<PackFormat> format = PackFormatOf(run, article);
  if (!order.empty()) {
    if (xbase::WorkArea* area = run.areas().Find(kArticleAlias)) {
      area->OrdSetFocus(order);
    }
  }
  if (!format) return quantity;
  const double whole = std::trunc(quantity);
  const double fraction = quantity - whole;
  if (direction == PackDirection::kToPacks) {
    // The fraction as written holds loose units: a full pack of them is one more pack.
    const double units =
        xbase::RoundHalfAway(xbase::RoundHalfAway(fraction, format->decimals) * format->scale, 0);
    if (units == format->units_per_pack) return whole + 1;
    return whole + units / format->units_per_pack;
  }
  return whole +
         xbase::RoundHalfAway(fraction * format->units_per_pack / format->scale, format->decimals);
}

}  // namespace morvento::business
