// The answers of the account statement and the collections report worked out from the demo
// site's tables with plain loops over their records: no index, no work table, no code of the
// program's reports. Amounts are kept in cents.
#ifndef MORVENTO_TESTS_REPORTS_REPORT_MODEL_H_
#define MORVENTO_TESTS_REPORTS_REPORT_MODEL_H_

#include <string>
#include <vector>

#include "demo_site.h"
#include "xbase/core/date.h"

namespace morvento::testing {

// Who asks: branch, point of sale, and the company filter (`PFILEMP` with its company code).
struct ModelScope {
  std::string suc = "00";
  std::string pv = "5120";
  bool by_company = false;
  std::string company = "        ";
};

class ReportModel {
 public:
  explicit ReportModel(const DemoSite& site);

  std::string Statement(const std::string& codigo, xbase::Date from, xbase::Date to,
                        const ModelScope& scope) const;
  std::string Collections(xbase::Date from, xbase::Date to, const ModelScope& scope) const;

  // The customer with the most documents, and the first customer keeping his account in
  // dollars that has documents.
  std::string BusiestCustomer() const;
  std::string FirstDollarCustomerWithDocuments() const;

 private:
  bool Visible(const Record& document, const ModelScope& scope) const;
  long long Convert(double amount, bool document_in_dollars, bool customer_in_dollars,
                    double rate) const;
  std::vector<const Record*> DocumentsOf(const std::string& customer) const;

  std::vector<Record> facturas_, cuotas_, entrecre_, clientes_, monedas_, sucursal_;
  bool pfilpv_ = false;
};

// "yyyy-mm-ddT08:30:00Z".
std::string AnswerDate(xbase::Date date);
// Cents as the answers write them: "-12.30".
std::string CentsText(long long cents);
std::string PlainBase64(const std::string& bytes);

}  // namespace morvento::testing

#endif  // MORVENTO_TESTS_REPORTS_REPORT_MODEL_H_
