/*
 * Reads `codigo`, taking an empty code when it is absent or not text, and stores the PDF
 * generator's result as the answer.
 */
#include "request/function_genera_pdf.h"

#include "reports/genera_pdf.h"

namespace morvento::request {

void FunctionGeneraPdf(RequestState& state) {
  const xbase::Structure::Member* codigo = state.request->Find("codigo");
  const std::string code =
      codigo != nullptr && codigo->value.is_character() ? codigo->value.text() : std::string();
  state.answer = reports::GeneraPdf(state.run, code);
}

}  // namespace morvento::request
