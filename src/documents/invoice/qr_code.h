// The tax authority's QR code of an authorised voucher.
//
// Payload: one line of JSON, keys in this order, no blanks:
//   {"ver":1,"fecha":"2026-03-31","cuit":30712345671,"ptoVta":2,"tipoCmp":1,"nroCmp":1234,
//    "importe":1234.50,"moneda":"PES","ctz":1.00,"tipoDocRec":80,"nroDocRec":20123456789,
//    "tipoCodAut":"E","codAut":71234567890123}
// `cuit`, `nroDocRec` and `codAut` are numbers: only the digits of the stored texts are kept
// (0 when there are none), so the payload is valid JSON whatever the tables hold. The receiver
// is 80 with the customer's CUIT, else 96 with the DNI, else 99 with 0. `importe` is the
// absolute amount (credit notes carry negative totals).
//
// Text of the code: the verification address, "?p=" and the standard Base64 of the payload.
// Picture: the matrix of that text in byte mode at error correction level M, drawn as a
// greyscale JPEG with a quiet zone of 4 modules and 8 pixels per module, so that every module
// fills whole 8 x 8 JPEG blocks and stays sharp.
#ifndef MORVENTO_DOCUMENTS_INVOICE_QR_CODE_H_
#define MORVENTO_DOCUMENTS_INVOICE_QR_CODE_H_

#include <functional>
#include <string>
#include <string_view>

#include "documents/invoice/invoice_records.h"
#include "platform/file_system.h"

namespace morvento::documents::invoice {

inline constexpr std::string_view kDefaultVerificationAddress = "https://www.afip.gob.ar/fe/qr/";
inline constexpr int kQrQuietZoneModules = 4;
inline constexpr int kQrPixelsPerModule = 8;
inline constexpr int kQrJpegQuality = 92;

// The fields of the document the payload reads; `total` after the currency division.
struct QrVoucher {
  xbase::Date date;
  std::string issuer_cuit;
  std::string number;        // 4-digit point of sale and 8-digit number
  std::string voucher_code;  // the authority's code ("001", "201")
  double total = 0;
  std::string currency_code;  // the authority's currency code; blank: "PES"
  double rate = 0;            // 0: 1
  std::string customer_cuit, customer_dni;
  std::string authorisation;  // the CAE
};

std::string QrPayload(const QrVoucher& voucher);
// The text the code carries: address + "?p=" + Base64(payload).
std::string QrText(std::string_view verification_address, std::string_view payload);

// Why a picture could not be made; the document is then drawn without it.
enum class QrFailure { kNone, kEncoder, kPicture };

// GENERATEQR: writes the picture of `text` into the file `jpeg_path` (created beforehand).
// `log` receives the fixed line of a failure (with a blank in front, as the log has always
// shown these two): "Falta Archivo de configuración QrCodelib.Dll !!!"
// when the text cannot be encoded, "No se puede ejecutar Bmp2Jpg.exe" when the picture cannot
// be written. True when the picture was written.
bool GenerateQr(platform::FileSystem& fs, std::string_view text, const std::string& jpeg_path,
                const std::function<void(std::string_view)>& log);

// The JPEG bytes of the picture of `text`; empty when the text cannot be encoded.
std::string QrJpeg(std::string_view text);

}  // namespace morvento::documents::invoice

#endif  // MORVENTO_DOCUMENTS_INVOICE_QR_CODE_H_
