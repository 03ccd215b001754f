// MOVIFICPENPE: one movement of a pending order line in `Ventas\FicPenPe`, under a movement
// code taken from the branch counter `PMovPen` of `Ventas\ParamVen` (record `PSuc`=SUC,
// `PPV`="0000").
//
// The counter is read and advanced (INCREMI) only while its record is locked, so two runs never
// file two movements under one code; when the lock is not obtained, or the branch record is
// missing, nothing is written.
#ifndef MORVENTO_BUSINESS_PENDING_MOVEMENT_H_
#define MORVENTO_BUSINESS_PENDING_MOVEMENT_H_

#include <optional>
#include <string>

#include "tables/run_context.h"

namespace morvento::business {

struct PendingMovement {
  std::string order;                               // FPed
  std::string line;                                // FCodRen
  std::string article;                             // FPro
  double quantity = 0;                             // FCan
  std::string in_out;                              // FIE: in/out flag
  std::string document_type = "  ";                // FCompro
  std::string invoice = std::string(8, ' ');       // FFac
  std::string invoice_line = " ";                  // FCodRenFac
  std::string description = std::string(30, ' ');  // FDes
};

// Works on the caller's datasets `PARAMVEN` and `FICPENPE` (opened through NAMEFILE; opened
// here for the call when absent). The record also gets `FParte` = PARTE, `FCodMov` = SUC + the
// new counter, `FFecha`/`FHora` = the run's clock, `FIdOl` = PUBLICIDONLINE, `FUser` = USER.
// Answers the movement code, or nothing when no movement was written (the reason is logged).
std::optional<std::string> MoviFicPenPe(tables::RunContext& run,
                                        const PendingMovement& movement);  // MOVIFICPENPE

}  // namespace morvento::business

#endif  // MORVENTO_BUSINESS_PENDING_MOVEMENT_H_
