// The one way the menu and the command line report a standard stream that
// failed: "ipconv: WHAT: REASON" on standard error, and exit status 1.
#ifndef IPCONV_CONSOLE_STREAM_FAILURE_H
#define IPCONV_CONSOLE_STREAM_FAILURE_H

#include <cstring>
#include <ostream>

namespace ipconv {

inline constexpr const char* kReadFailure = "cannot read standard input";
inline constexpr const char* kWriteFailure = "write error";

// `error` is the errno of the failed call, or 0 when it is not known.
inline int reportStreamFailure(std::ostream& err, const char* what, int error) {
  err << "ipconv: " << what;
  if (error != 0) {
    err << ": " << std::strerror(error);
  }
  err << std::endl;
  return 1;
}

}  // namespace ipconv

#endif  // IPCONV_CONSOLE_STREAM_FAILURE_H
