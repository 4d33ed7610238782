// The standard readers on a cursor, for the readers of larger texts that
// hold an address or a length as a part (prefixes, ranges, an IPv6 text's
// dotted tail). Each reads from where the cursor stands to the end of its
// part, and on success leaves the cursor there; a refusal names its
// position in the whole text. standard_reading.h gives the same readings
// of a text of their own.
#ifndef IPCONV_ADDRESS_CURSOR_READING_H
#define IPCONV_ADDRESS_CURSOR_READING_H

#include "address/address.h"
#include "address/cursor.h"
#include "address/result.h"

namespace ipconv {

Result<Ipv4> readIpv4(Cursor& cursor);
Result<Ipv6> readIpv6(Cursor& cursor);
Result<Address> readAddress(Cursor& cursor);
Result<int> readPrefixLength(Cursor& cursor, int width);

// Whether the cursor stands at ':' and 1 to 5 decimal digits that end its
// part: a port after an address (10.0.0.1:80), said so rather than
// refused as some other fault.
bool atPort(const Cursor& cursor);

}  // namespace ipconv

#endif  // IPCONV_ADDRESS_CURSOR_READING_H
