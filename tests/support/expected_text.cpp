/*
 * Holds the wording expected from the menu, written out apart from the code that prints it: the
 * block shown before each choice, and for each entry its prompt, result label and out-of-range
 * line. The dialogue model builds its text from these and the dialogue check matches output
 * against them, so every space and newline counts.
 */
#include "support/expected_text.h"

namespace ipconv::test {
namespace {

constexpr std::string_view kRule = "----------------------------------------------------";
constexpr std::string_view kEnterIpv4 = "Enter IPv4 address: ";
constexpr std::string_view kEnterIpv6 = "Enter IPv6 address: ";
constexpr std::string_view kEnterDecimal = "Enter Decimal value: ";

}  // namespace

std::string menuAndPrompt() {
  std::string menu;
  const auto line = [&menu](std::string_view text) {
    menu += text;
    menu += '\n';
  };
  line(kRule);
  // The literals are joined at compile time, so IPCONV_VERSION has to be a string literal.
  line("ipconv " IPCONV_VERSION " - IP address converter");
  line(kRule);
  line("Choose conversion type:");
  for (const std::string_view entry :
       {"1. IPv4 to IPv6", "2. IPv6 to IPv4", "3. IPv4 to 6to4 IPv6", "4. 6to4 IPv6 to IPv4",
        "5. IPv4 to Decimal", "6. Decimal to IPv4", "7. IPv6 to Decimal", "8. Decimal to IPv6",
        "9. IPv4 to Binary", "10. Binary to IPv4", "11. IPv6 to Binary", "12. Binary to IPv6",
        "13. Exit"}) {
    line(entry);
  }
  line(kRule);
  // No newline here, since whatever follows the choice is printed on the same line.
  menu += "Enter your choice (1-13): ";
  return menu;
}

// Indexed by choice minus one, so choice 6 reads element 5; the order must match the menu and the
// per-entry tables of the model and the check. An empty last field means that the entry has no
// out-of-range line.
const std::array<ExpectedEntry, 12> kExpectedEntries = {{
    {kEnterIpv4, "Converted to IPv6: ", ""},
    {kEnterIpv6, "Converted back to IPv4: ", ""},
    {kEnterIpv4, "Converted to 6to4 IPv6: ", ""},
    {"Enter 6to4 IPv6 address: ", "Converted back to IPv4: ", ""},
    {kEnterIpv4, "Converted to Decimal: ", ""},
    {kEnterDecimal, "Converted to IPv4: ", "Error: Decimal value must be between 0 and 4294967295"},
    {kEnterIpv6, "Converted to Decimal: ", ""},
    {kEnterDecimal,
     "Converted to IPv6: ", "Error: Decimal value is out of range for IPv6 conversion"},
    {kEnterIpv4, "Converted to Binary: ", ""},
    {"Enter Binary string (32 bits): ", "Converted to IPv4: ", ""},
    {kEnterIpv6, "Converted to Binary: ", ""},
    {"Enter Binary string (128 bits): ", "Converted to IPv6: ", ""},
}};

}  // namespace ipconv::test
