/*
 * Finds a customer's invoicing point of sale in a branch by querying the catalogued table with the
 * customer and the branch as parameters. The caller's work area and active base are left as they
 * were.
 */
#include "request/invoicing_point.h"

#include "tables/name_file.h"
#include "xbase/area/keep_selection.h"

namespace morvento::request {

std::string ControlPvCliFac(tables::RunContext& run, const std::string& branch,
                            const std::string& customer) {
  const xbase::KeepSelection keep(run.areas());
  const std::shared_ptr<sql::Dataset> previous_active = run.base_activa;
  tables::OpenOptions options;
  options.private_variable = true;
  std::shared_ptr<sql::Dataset> dataset =
      tables::NameFile(run, "VEntas\\CliPVFac", options).dataset;
  std::string point_of_sale(4, ' ');
  if (dataset != nullptr) {
    if (dataset->ReQuery("*", "CCLi=? and CSuc=?", "",
                         {xbase::Value(customer), xbase::Value(branch)}) &&
        !dataset->Eof()) {
      point_of_sale = dataset->Field("CPV").text();
    }
    dataset->Close();
  }
  // run.base_activa is put back after the table is closed, so opening the table leaves no trace on
  // the run.
  run.base_activa = previous_active;
  return point_of_sale;
}

}  // namespace morvento::request
