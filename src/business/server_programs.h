// GETRUTAEXE: where the server programs of the installation live. "Borvel.Ini" in the working
// folder names them for a server machine:
//
//   [Instalacion]
//   Tipo_PC=1        ; 1 on the server (default 0)
//   [Server]
//   EXEs=F:\Borvel\Exe
#ifndef MORVENTO_BUSINESS_SERVER_PROGRAMS_H_
#define MORVENTO_BUSINESS_SERVER_PROGRAMS_H_

#include <string>

#include "tables/run_context.h"

namespace morvento::business {

// The folder as written (`EXEs`, default empty) when `Tipo_PC` is "1"; otherwise empty. An
// unreadable settings file counts as missing.
std::string GetRutaExe(tables::RunContext& run);  // GETRUTAEXE

}  // namespace morvento::business

#endif  // MORVENTO_BUSINESS_SERVER_PROGRAMS_H_
