// The run-time error of the xBase layer: what the expression evaluator, the structure objects
// and the table engine raise when an operation cannot be done. It carries the fields of the
// runtime's error object, so that the guards of the request cycle can log it and the
// process-wide handler can report it.
#ifndef MORVENTO_XBASE_CORE_RUNTIME_ERROR_H_
#define MORVENTO_XBASE_CORE_RUNTIME_ERROR_H_

#include <stdexcept>
#include <string>

namespace morvento::xbase {

class RuntimeError : public std::runtime_error {
 public:
  // description: what went wrong ("Structure Member does not exist");
  // subsystem: the component that raised it ("TEXSTRUC", "BASE", "DBFCDX");
  // operation: the name or operator involved (the member name, the function name);
  // subcode: the component's own number (1004, 1005 ...), 0 when it has none.
  RuntimeError(std::string description, std::string subsystem, std::string operation,
               int subcode = 0)
      : std::runtime_error(subsystem + "/" + std::to_string(subcode) + " " + description +
                           (operation.empty() ? "" : ": " + operation)),
        description_(std::move(description)),
        subsystem_(std::move(subsystem)),
        operation_(std::move(operation)),
        subcode_(subcode) {}

  const std::string& description() const { return description_; }
  const std::string& subsystem() const { return subsystem_; }
  const std::string& operation() const { return operation_; }
  int subcode() const { return subcode_; }

 private:
  std::string description_;
  std::string subsystem_;
  std::string operation_;
  int subcode_;
};

}  // namespace morvento::xbase

#endif  // MORVENTO_XBASE_CORE_RUNTIME_ERROR_H_
