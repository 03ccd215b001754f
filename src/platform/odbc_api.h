// The ODBC API headers. On Windows they need the system's base types first; the macros of the
// Windows headers that would rename this program's own functions are taken back.
#ifndef MORVENTO_PLATFORM_ODBC_API_H_
#define MORVENTO_PLATFORM_ODBC_API_H_

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#undef CreateDirectory
#undef GetUserName
#endif

#include <sql.h>
#include <sqlext.h>

#endif  // MORVENTO_PLATFORM_ODBC_API_H_
