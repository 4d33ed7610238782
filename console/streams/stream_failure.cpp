#include "streams/stream_failure.h"

#include <cerrno>

#ifdef _WIN32
#include <stdlib.h>
#include <windows.h>
#endif

namespace ipconv {

bool lastWriteFoundNoReader(int error) {
#ifdef _WIN32
  // The C runtime turns the system's "the pipe is being closed" (232) and
  // "no process is on the other end of the pipe" (233, as Wine says it)
  // into EINVAL, and "the pipe has been ended" (109) into EPIPE; the
  // system's own code tells the closed pipe apart from a real EINVAL.
  if (error != EPIPE && error != EINVAL) {
    return false;
  }
  const auto isPipeEnd = [](unsigned long code) {
    return code == ERROR_NO_DATA || code == ERROR_PIPE_NOT_CONNECTED || code == ERROR_BROKEN_PIPE;
  };
  return error == EPIPE || isPipeEnd(_doserrno) || isPipeEnd(GetLastError());
#else
  // Only when SIGPIPE is ignored does a write see its reader gone.
  return error == EPIPE;
#endif
}

}  // namespace ipconv
