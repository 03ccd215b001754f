// The records of the electronic invoice document: the customer, the design parameters, the
// issuer, the voucher, its amounts and its item lines. The data assembly fills them from the
// business tables; the document only reads them. Field names are those of the business
// system's document (oCliente:RaSo, oCompro:TipoCbte ...), so they can be found from there.
#ifndef MORVENTO_DOCUMENTS_INVOICE_INVOICE_RECORDS_H_
#define MORVENTO_DOCUMENTS_INVOICE_INVOICE_RECORDS_H_

#include <string>
#include <vector>

#include "xbase/core/date.h"

namespace morvento::documents::invoice {

// The local currency has no code: five blanks.
inline constexpr std::string_view kLocalCurrency = "     ";

struct FeCliente {  // oCliente
  std::string RaSo, Cuit, DNI;
  std::string NomIn = "CUIT:";  // label of the identity number
  std::string Dom, CP, Loc;
  std::string IVA;  // VAT condition letter
  std::string Codigo, Telefono;
  std::string Moneda = "PES";
  std::string CodMon = std::string(kLocalCurrency);
  double CotMon = 1;
};

// How the trade name or logo is shown, and which background the pages get.
enum class LogoKind { kNone = 0, kTradeNameTexts = 1, kSmallLogo = 2, kLargeLogo = 3 };
enum class BackgroundKind { kNone = 0, kFull = 1, kTiled = 2, kFullPageDesign = 3 };

struct FeParams {  // oParams, from the design record FEDESIGN of the voucher's branch
  std::string LogoFile;
  LogoKind LogoTipo = LogoKind::kNone;
  std::string FondoFile;
  BackgroundKind FondoTipo = BackgroundKind::kNone;
  std::string ItemFile;
  bool Item = false;  // draw the item-area picture
  std::string FantaTex1, FantaTex2;
  std::string Ley1, Ley2;
  int Copias = 1;
  xbase::Date Inicio;  // start of activities
  int DeciItem = 2;    // decimals of unit prices
  bool NoVend = false, NoNumPed = false, NoNumRem = false;
  bool ColSubIva = false;       // letter A: a column of VAT-inclusive subtotals
  int nLinePDF = 26;            // item lines per page
  bool lSinRecu = false;        // no frames or rules
  bool PagoEnItem = false;      // PPAGOENITE: plan lines at the foot of the item area
  bool PlanAlaDerecha = false;  // PLEFTORIGH "R": those lines on the right
};

struct FeEnca {  // oEnca: the issuer
  std::string RaSo, Dom, Loc, CP, IVA, CUIT, IngBru, Tele, Mail;
};

struct FeCompro {        // oCompro: the voucher
  std::string Tipo;      // letter A, B, C, M, E
  std::string Compro;    // "FA", "NC", "ND"
  std::string TipoCbte;  // the authority's voucher code, three digits ("001", "201")
  std::string Numero;    // 4-digit point of sale and 8-digit number
  xbase::Date Fecha;
  std::string Hora, Pago;
  std::string Ley1, Ley2, Ley3;
  std::string Vendedor, Usuario;
  std::string ConVen;  // sale condition
  std::string PlanPag1, PlanPag2, PlanPag3;
  std::string NumOC;  // purchase order
  std::string CodMone = std::string(kLocalCurrency);
  std::string Mone, MSYM;  // currency name and the authority's currency code
  double Coti = 0;         // exchange rate
  std::string NumPedi, NumRemi, NumNC;
  std::string CodFac;
  std::string PlanPuntos, Financiero;
  xbase::Date Vencimiento;  // payment due date
  std::string CBU;          // issuer's account of a credit invoice
  bool FAcopio = false;     // stockpile invoice
};

struct FeTotales {  // oTotales
  double Neto21 = 0, Iva21 = 0, Neto105 = 0, Iva105 = 0, Neto27 = 0, Iva27 = 0;
  double Exento = 0, ImpInt = 0;
  double Percep = 0, PorcPer = 0;
  std::string ProvPer = "IIBB ";
  double OtPercep = 0, OtPorcPer = 0;
  double PercepIva = 0, Total = 0, TotalF = 0;
};

struct FeItem {  // an item line (CreaItem)
  std::string Descrip;
  double Alicuota = 0, Cantidad = 0, CantiAux = 0, Unitario = 0, NoGra = 0;
  bool Leyenda = false;  // a text-only line
  double Descu = 0;
  bool ArNoFrac = false;  // the quantity has no fraction
  double SubTotal = 0;
  std::string Atri = "     ", Atri1 = "     ";
  double Bultos = 0;
  std::string CodArt = "       ";
  double IvaItem = 0;  // VAT per unit
};

}  // namespace morvento::documents::invoice

#endif  // MORVENTO_DOCUMENTS_INVOICE_INVOICE_RECORDS_H_
