// The conversion library's public face: address values, the standard
// readings that turn text into them, the writers that turn them back into
// text, the arithmetic of networks, the registered type of an address,
// and the table of conversions that the menu and the command line share.
// Everything here is pure: no I/O, no state between calls, and no
// exception for any input; a refused text is a Refusal (result.h).
//
// The program's own files include only the headers they use; this one
// gathers them all for the tests, the fuzzers and the benchmarks.
#ifndef IPCONV_CONVERT_ADDRESS_CONVERT_H
#define IPCONV_CONVERT_ADDRESS_CONVERT_H

#include "convert/address.h"
#include "convert/address_type.h"
#include "convert/carried_ipv4.h"
#include "convert/conversions.h"
#include "convert/network.h"
#include "convert/result.h"
#include "convert/reverse_dns.h"
#include "convert/standard_reading.h"
#include "convert/uint128.h"
#include "convert/write_text.h"

#endif  // IPCONV_CONVERT_ADDRESS_CONVERT_H
