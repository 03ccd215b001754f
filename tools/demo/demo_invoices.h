// The electronic-invoice showcase of the demo installation, appended after the seeded history
// so that every earlier answer stays the same: vouchers of every letter, long enough for two
// and three pages, foreign currency, without authorisation and with an advance one, a branch
// design with three copies, a logo and a background, and the pictures those designs and every
// authorised voucher show (plain drawings of the demo's own making).
#ifndef MORVENTO_TOOLS_DEMO_DEMO_INVOICES_H_
#define MORVENTO_TOOLS_DEMO_DEMO_INVOICES_H_

#include <string>
#include <string_view>

#include "demo_rows.h"
#include "platform/file_system.h"

namespace morvento::demo {

// The codes of the showcase vouchers: one page, two pages, three pages.
inline constexpr std::string_view kShowcaseOnePage = "00FE0003";
inline constexpr std::string_view kShowcaseTwoPages = "00FE0002";
inline constexpr std::string_view kShowcaseThreePages = "00FE0001";

// Appends the showcase vouchers and designs (after every other row of their tables).
void AddInvoiceShowcase(DemoRows& rows);

// Writes the pictures into the installation folder: KMX\LogoAfip.jpg, KMX\LogoFen.jpg and the
// design logo and background of the showcase branch.
void WriteDemoPictures(platform::FileSystem& fs, const std::string& installation_folder);

}  // namespace morvento::demo

#endif  // MORVENTO_TOOLS_DEMO_DEMO_INVOICES_H_
