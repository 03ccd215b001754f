#include "documents/invoice/invoice_assembly.h"

#include <stdexcept>

namespace morvento::documents::invoice {

ProducedDocument PdfXCompro(tables::RunContext&, const std::string& key, RunFolder&) {
  throw std::runtime_error("documento de factura " + key + " aun no disponible");
}

std::string NumRemRcFe(tables::RunContext&, const std::string&) { return {}; }

}  // namespace morvento::documents::invoice
