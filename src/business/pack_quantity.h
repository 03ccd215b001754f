// TRANSBUL: quantities of articles sold by the pack.
//
// An article with `AEsBul` true in `Stock\Articulo` stores quantities as packs plus units: the
// whole part counts packs, the fraction holds the loose units written as a number, with
// `ANuBul` units to the pack. The fraction has 2 decimals (scale 100) or, when a pack holds
// more than 100 units, 3 decimals (scale 1000). With 12 to the pack, 3.06 is 3 packs and 6
// units, which is 3.5 packs.
#ifndef MORVENTO_BUSINESS_PACK_QUANTITY_H_
#define MORVENTO_BUSINESS_PACK_QUANTITY_H_

#include <string_view>

#include "tables/run_context.h"

namespace morvento::business {

enum class PackDirection {
  kToPacks = 1,       // packs.units -> packs (3.06 -> 3.5)
  kToPacksUnits = 2,  // packs -> packs.units (3.5 -> 3.06)
};

// Converts `quantity` of `article` (looked up by tag "ArtCod" in the caller's `ARTICULO`, or in
// `Stock\Articulo` opened for the call). Articles not sold by the pack, unknown articles, a
// pack size of zero or less and a missing table keep the quantity. The caller's article table
// keeps its order and record; then `order`, when given, becomes its order.
double TransBul(tables::RunContext& run, std::string_view article, double quantity,
                PackDirection direction, std::string_view order = {});  // TRANSBUL

}  // namespace morvento::business

#endif  // MORVENTO_BUSINESS_PACK_QUANTITY_H_
