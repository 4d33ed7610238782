#include "menu.h"

#include <array>
#include <istream>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "convert/address_convert.h"
#include "version.h"

namespace ipconv {
namespace {

constexpr std::string_view kRuleLine = "----------------------------------------------------\n";

// The menu, one entry a line, each with its end-of-line.
constexpr std::array<std::string_view, 18> kMenu = {
    kRuleLine,
    "ipconv " IPCONV_VERSION " - IP address converter\n",
    kRuleLine,
    "Choose conversion type:\n",
    "1. IPv4 to IPv6\n",
    "2. IPv6 to IPv4\n",
    "3. IPv4 to 6to4 IPv6\n",
    "4. 6to4 IPv6 to IPv4\n",
    "5. IPv4 to Decimal\n",
    "6. Decimal to IPv4\n",
    "7. IPv6 to Decimal\n",
    "8. Decimal to IPv6\n",
    "9. IPv4 to Binary\n",
    "10. Binary to IPv4\n",
    "11. IPv6 to Binary\n",
    "12. Binary to IPv6\n",
    "13. Exit\n",
    kRuleLine,
};

constexpr int kExitChoice = 13;

// Each menu line is flushed on its own, as every line is. It is handed
// over with its end-of-line in one piece: the menu is most of what the
// program writes, and `<< std::endl` would cost a third call per line.
void printMenu(std::ostream& out) {
  for (const std::string_view line : kMenu) {
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
    out.flush();
  }
}

// The frame every entry shares: prompt, one token, then the guarded step.
// `convert` turns the token into the result text. A conversion failure
// prints "Error: " and its message; an out-of-range number prints
// `outOfRangeLine` for the entries that read a number, and nothing of the
// failure's own text.
template <typename Convert>
void runHandler(std::istream& in, std::ostream& out, const char* prompt, const char* label,
                Convert convert, const char* outOfRangeLine = nullptr) {
  out << prompt;
  std::string token;
  in >> token;  // at end of input the token stays empty and is converted too
  try {
    const std::string result = convert(token);
    out << label << result << std::endl;
  } catch (const std::invalid_argument& failure) {
    out << "Error: " << failure.what() << std::endl;
  } catch (const std::out_of_range&) {
    if (outOfRangeLine == nullptr) {
      throw;
    }
    out << outOfRangeLine << std::endl;
  }
}

}  // namespace

void clearInputBuffer(std::istream& in) {
  in.clear();
  in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
}

void handleIpv4ToIpv6(std::istream& in, std::ostream& out) {
  runHandler(in, out, "Enter IPv4 address: ", "Converted to IPv6: ", ipv4ToIpv6);
}

void handleIpv6ToIpv4(std::istream& in, std::ostream& out) {
  runHandler(in, out, "Enter IPv6 address: ", "Converted back to IPv4: ", ipv6ToIpv4);
}

void handleIpv4To6to4(std::istream& in, std::ostream& out) {
  runHandler(in, out, "Enter IPv4 address: ", "Converted to 6to4 IPv6: ", ipv4To6to4);
}

void handle6to4ToIpv4(std::istream& in, std::ostream& out) {
  runHandler(in, out, "Enter 6to4 IPv6 address: ", "Converted back to IPv4: ", ipv6ToIpv4From6to4);
}

void handleIpv4ToDecimal(std::istream& in, std::ostream& out) {
  runHandler(in, out, "Enter IPv4 address: ", "Converted to Decimal: ",
             [](const std::string& token) { return std::to_string(ipv4ToDecimal(token)); });
}

void handleDecimalToIpv4(std::istream& in, std::ostream& out) {
  runHandler(
      in, out, "Enter Decimal value: ", "Converted to IPv4: ",
      [](const std::string& token) { return decimalToIpv4(readDecimalValue(token)); },
      "Error: Decimal value must be between 0 and 4294967295");
}

void handleIpv6ToDecimal(std::istream& in, std::ostream& out) {
  runHandler(in, out, "Enter IPv6 address: ", "Converted to Decimal: ",
             [](const std::string& token) { return ipv6ToDecimal(token).str(); });
}

void handleDecimalToIpv6(std::istream& in, std::ostream& out) {
  runHandler(
      in, out, "Enter Decimal value: ", "Converted to IPv6: ",
      [](const std::string& token) { return decimalToIpv6(readBigInteger(token)); },
      "Error: Decimal value is out of range for IPv6 conversion");
}

void handleIpv4ToBinary(std::istream& in, std::ostream& out) {
  runHandler(in, out, "Enter IPv4 address: ", "Converted to Binary: ", ipv4ToBinary);
}

void handleBinaryToIpv4(std::istream& in, std::ostream& out) {
  runHandler(in, out, "Enter Binary string (32 bits): ", "Converted to IPv4: ", binaryToIpv4);
}

void handleIpv6ToBinary(std::istream& in, std::ostream& out) {
  runHandler(in, out, "Enter IPv6 address: ", "Converted to Binary: ", ipv6ToBinary);
}

void handleBinaryToIpv6(std::istream& in, std::ostream& out) {
  runHandler(in, out, "Enter Binary string (128 bits): ", "Converted to IPv6: ", binaryToIpv6);
}

int runMenu(std::istream& in, std::ostream& out) {
  using Handler = void (*)(std::istream&, std::ostream&);
  static constexpr std::array<Handler, 12> kHandlers = {
      handleIpv4ToIpv6,    handleIpv6ToIpv4,    handleIpv4To6to4,    handle6to4ToIpv4,
      handleIpv4ToDecimal, handleDecimalToIpv4, handleIpv6ToDecimal, handleDecimalToIpv6,
      handleIpv4ToBinary,  handleBinaryToIpv4,  handleIpv6ToBinary,  handleBinaryToIpv6};

  for (;;) {
    printMenu(out);
    out << "Enter your choice (1-13): ";
    int choice = 0;
    in >> choice;
    // Once input is exhausted every later read would fail too, so a choice
    // read that meets the end of input ends the program, whatever it read
    // on the way: a dialogue cut short never runs half a request.
    if (in.eof()) {
      out << std::endl;
      return 0;
    }
    if (in.fail() || choice < 1 || choice > kExitChoice) {
      out << "Invalid choice. Please select a valid option (1-13)." << std::endl;
    } else if (choice == kExitChoice) {
      return 0;
    } else {
      kHandlers.at(static_cast<std::size_t>(choice - 1))(in, out);
    }
    clearInputBuffer(in);
  }
}

}  // namespace ipconv
