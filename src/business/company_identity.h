// GETRASOSYS: the company identity printed on documents, from `Principa\System.Cfg`.
//
// The record is chosen for the run's branch and point of sale: `SSuc`=SUC and `SPV`=PV; else
// the branch's record for point of sale "0000"; else the first record. A chosen record whose
// `SRaso` is blank gives way to the branch's "0000" record, and that to the first record.
#ifndef MORVENTO_BUSINESS_COMPANY_IDENTITY_H_
#define MORVENTO_BUSINESS_COMPANY_IDENTITY_H_

#include <string>

#include "tables/run_context.h"

namespace morvento::business {

// Texts as stored (not trimmed); empty when the table is missing or empty.
struct CompanyIdentity {
  std::string nombre;                           // NOMBRE: `SEmpre`
  std::string empresa;                          // EMPRESA: `SRaso`
  std::string direc;                            // DIREC: `SDir`
  std::string cuit;                             // CUIT: `SCuit`
  std::string localidad;                        // LOCALIDAD: `SLoc`
  std::string telefo;                           // TELEFO: `STel`
  std::string cp;                               // CP: `SCP`
  std::string codpos;                           // CODPOS: `SCP`
  std::string dni;                              // DNI: `SDni`
  std::string nommail;                          // NOMMAIL: `SMail`
  std::string ingre;                            // INGRE: `SIngBru`
  std::string sysprovi = std::string(30, ' ');  // SYSPROVI: `SProvinci` (30 blanks without it)
};

CompanyIdentity GetRasoSys(tables::RunContext& run);  // GETRASOSYS

}  // namespace morvento::business

#endif  // MORVENTO_BUSINESS_COMPANY_IDENTITY_H_
