// The records an electronic receipt is made of: who paid (`oClie`), the design of the branch
// (`oParams`), the issuer (`oEnca`), the voucher itself (`oCompro`), and the three kinds of line
// the receipt lists. Fields keep the names the business system gives them, so that the code
// that fills them reads like the tables it copies from.
#ifndef MORVENTO_DOCUMENTS_RECEIPT_RECEIPT_RECORDS_H_
#define MORVENTO_DOCUMENTS_RECEIPT_RECEIPT_RECORDS_H_

#include <array>
#include <string>

#include "xbase/core/date.h"

namespace morvento::documents::receipt {

// `oClie`: the customer.
struct ReceiptCustomer {
  std::string Codigo, RaSo, Cuit, Dom, CP, Loc, IVA, Mail;
};

// How `oParams.LogoTipo` places the logo or the trade-name texts.
enum LogoKind : int {
  kNoLogo = 0,
  kTradeNameTexts = 1,  // FantaTex1 and FantaTex2, no picture
  kSmallLogo = 2,       // 275 x 66
  kLargeLogo = 3,       // 275 x 129, over the issuer block
  kWideLogo = 4,        // 555 x 129, with the trade-name texts over it
};

// How `oParams.FondoTipo` lays the background picture.
enum BackgroundKind : int {
  kNoBackground = 0,
  kFullBackground = 1,   // one picture over the page
  kTiledBackground = 2,  // 7 x 9 tiles
};

// `oParams`: the receipt design of a branch (the defaults hold when the branch has none).
struct ReceiptDesign {
  std::string LogoFile;
  int LogoTipo = kNoLogo;
  std::string FondoFile;
  int FondoTipo = kNoBackground;
  std::string ItemFile;
  bool Item = false;
  std::string FootFile;
  bool Foot = false;
  std::string FantaTex1, FantaTex2, Ley1, Ley2, Ley3;
  int Copias = 1;
  xbase::Date Inicio;  // start of activities
  // Kept for callers; the receipt does not print them.
  bool ImpPer = false, ImpDes = false, lRetDGR = false, lRetIva = false, lRetGan = false,
       lRetOtr = false;
};

// `oEnca`: the issuer.
struct ReceiptIssuer {
  std::string RaSo, Dom, Loc, CP, IVA, CUIT, IngBru, Tele, Mail;
};

// `oCompro`: the voucher.
struct ReceiptVoucher {
  std::string Compro = "RE";
  std::string Numero;  // 4-digit point of sale, 8-digit number
  xbase::Date Fecha;
  std::string Ley1, Ley2, Ley3;
  std::array<std::string, 6> Lex;  // Lex1 ... Lex6; Lex6 is not printed
  std::string SpecialLine;
  double Total = 0;
  std::string Usuario;
};

// `oLiqui`: a settlement the receipt belongs to (kept for callers, not printed).
struct ReceiptSettlement {
  xbase::Date Fecha;
  std::string Numero;
  double Total = 0;
};

// A value received (`CreaValor`): cash, a cheque, a transfer, a withholding ...
struct ReceiptValue {
  std::string Descrip;
  xbase::Date Fecha;
  double Total = 0;
};

// A document the money was applied to (`CreaImputa`).
struct ReceiptImputation {
  xbase::Date Fecha;
  std::string Compro;  // "FA A 0001-00000123"-style text
  double Imputa = 0;   // amount applied
  double Saldo = 0;    // the document's balance
  double TotalDoc = 0;
};

// A related document (`CreaDocu`; kept for callers, not printed).
struct ReceiptDocument {
  xbase::Date Fecha;
  std::string Tipo, Numero;
  double Total = 0;
};

}  // namespace morvento::documents::receipt

#endif  // MORVENTO_DOCUMENTS_RECEIPT_RECEIPT_RECORDS_H_
