// The receipts of the demo installation that exercise the receipt document, and the signature
// picture printed on every receipt.
#ifndef MORVENTO_TOOLS_DEMO_DEMO_RECEIPTS_H_
#define MORVENTO_TOOLS_DEMO_DEMO_RECEIPTS_H_

#include <string>
#include <string_view>

#include "demo_rows.h"

namespace morvento::demo {

// A customer whose name (50 characters, the whole field) takes two lines on a receipt.
inline constexpr std::string_view kLongNameCustomer = "0000901";
// Branch 00: 20 values of every kind (two pages), six imputations, legends.
inline constexpr std::string_view kEveryKindReceipt = "00RDEMO1";
// Branch 01, whose receipt design asks for two copies: 3 values, 2 imputations.
inline constexpr std::string_view kOtherBranchReceipt = "01RDEMO2";
// Branch 00: 2 values and 19 imputations (the imputations alone fill more than a page).
inline constexpr std::string_view kManyImputationsReceipt = "00RDEMO3";

// Appends the customer, the receipts, their values, imputations and legends.
void AddReceiptRows(DemoRows& rows);

// Writes the signature picture ("DocuSign.JPG" of the installation folder) as a JPEG.
void WriteSignaturePicture(const std::string& path);

}  // namespace morvento::demo

#endif  // MORVENTO_TOOLS_DEMO_DEMO_RECEIPTS_H_
