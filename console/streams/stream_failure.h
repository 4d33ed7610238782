// The one way the menu and the command line report a standard stream that
// failed: "ipconv: WHAT: REASON" on standard error, and exit status 1.
#ifndef IPCONV_CONSOLE_STREAMS_STREAM_FAILURE_H
#define IPCONV_CONSOLE_STREAMS_STREAM_FAILURE_H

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

// Whether the write that just failed with `error` (its errno) found its
// reader gone, as when `| head -1` has read enough. Ask right after the
// failed call: on Windows the answer is in the C runtime's and the
// system's last error, which a later call may change.
bool lastWriteFoundNoReader(int error);

// A reader that went away is no fault to report: where the system has
// SIGPIPE it ends the program quietly before any write fails; elsewhere
// (Windows) the program ends as quietly, with status 1.
inline int reportWriteFailure(std::ostream& err, int error, bool readerGone) {
  return readerGone ? 1 : reportStreamFailure(err, kWriteFailure, error);
}

}  // namespace ipconv

#endif  // IPCONV_CONSOLE_STREAMS_STREAM_FAILURE_H
