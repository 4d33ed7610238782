// JSON strings, the one writer of them for show's JSON and for the page.
#ifndef IPCONV_SHOW_JSON_STRING_H
#define IPCONV_SHOW_JSON_STRING_H

#include <string>
#include <string_view>

namespace ipconv {

// What becomes of the bytes above 0x7F. The command line reads any bytes,
// which need not be UTF-8, so it escapes them all and its JSON stays valid
// whatever the input; the page hands over text that its browser encoded as
// UTF-8, which JSON may carry as it is.
enum class HighBytes { kEscaped, kAsUtf8 };

// A JSON string: quotes, backslashes, control bytes and DEL escaped, and the
// bytes above 0x7F as `high` says.
void appendJsonString(std::string& out, std::string_view text,
                      HighBytes high = HighBytes::kEscaped);

}  // namespace ipconv

#endif  // IPCONV_SHOW_JSON_STRING_H
