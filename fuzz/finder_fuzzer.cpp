// Any bytes as a line of text for the address finder, held to the slow
// reference of support/finder_reference.h: every piece of the line read
// by the standard readings and kept when its neighbours allow it. Each
// line is looked at twice, with ports after a dot read and without.
// Beyond not crashing:
//   - the finder finds exactly the reference's leftmost longest pieces,
//     with their places and values;
//   - those are all the pieces that qualify: no two qualifying pieces
//     overlap, so the order of the search never has to choose;
//   - each found text reads back, alone, as the value found.
// A broken promise prints why and aborts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "address/address.h"
#include "address/network.h"
#include "address/result.h"
#include "address/standard_reading.h"
#include "input_lines.h"
#include "support/finder_reference.h"
#include "text/address_finder.h"

namespace {

using ipconv::FoundAddress;
using ipconv::fuzz::fail;

std::string describe(std::string_view line, const std::vector<FoundAddress>& found) {
  std::string out = "in '" + std::string(line) + "':";
  for (const FoundAddress& piece : found) {
    out += " '" + std::string(line.substr(piece.offset, piece.length)) + "'@" +
           std::to_string(piece.offset);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The reference reads up to 64 pieces at each place; a few KiB is
  // plenty for every neighbourhood an address can have.
  if (size > 4096) {
    return 0;
  }
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  for (const bool portAfterDot : {false, true}) {
    const ipconv::FinderOptions options{portAfterDot};
    const std::string mode = portAfterDot ? " (ports after a dot)" : "";
    const std::vector<FoundAddress> found = ipconv::findAddresses(line, options);
    const std::vector<FoundAddress> expected = ipconv::test::referenceAddresses(line, options);
    if (found != expected) {
      fail("the finder found " + describe(line, found) + "; the reference " +
           describe(line, expected) + mode);
    }
    const std::vector<FoundAddress> qualifying = ipconv::test::qualifyingPieces(line, options);
    if (qualifying != expected) {
      fail("qualifying pieces overlap " + describe(line, qualifying) + mode);
    }
    for (const FoundAddress& piece : found) {
      const auto read = ipconv::readAddress(line.substr(piece.offset, piece.length));
      if (!read || read.value() != piece.address) {
        fail("a found text does not read back as its value " + describe(line, found) + mode);
      }
    }
  }
  return 0;
}
