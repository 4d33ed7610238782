// The dialogue checker must take every session the menu really prints and
// refuse output that the menu never prints; a checker that accepts
// anything would make the dialogue fuzzer blind.
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "support/dialogue_check.h"
#include "support/expected_text.h"
#include "support/program_run.h"

namespace {

using ipconv::test::checkDialogue;
using ipconv::test::menuAndPrompt;

// The expectations are non-fatal: a wrong exit status or unexpected error text is reported against
// the current session, and the output is still returned, so the checker gets to judge it as well.
std::string runSession(const std::string& input) {
  const ipconv::test::ProgramRun run = ipconv::test::runMenuInProcess(input);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  return run.out;
}

// One run of the menu: input holds the exact bytes for standard input, final newline or not, while
// note only labels the row in a failure message.
struct Session {
  std::string input;
  const char* note;
};

TEST(DialogueCheck, AcceptsRealSessions) {
  const std::vector<Session> sessions = {
      {"13\n", "exit at once"},
      {"", "end of input at the first prompt"},
      {"1\n192.168.1.1\n2\n::ffff:c0a8:0101\n13\n", "entries 1 and 2"},
      {"1\n256.1.1.1\n2\n::ffff:1:2:3\n", "their errors, then end of input"},
      {"3 10.0.0.1\n4 2002:0a00:0001:0:0:0:0:0\n4 2002:c0a8:0101::\n13", "entries 3 and 4"},
      {"5 255.255.255.255\n6 4294967295\n6 4294967296\n6 abc\n6 12abc\n", "entries 5 and 6"},
      {"7 ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff\n7 1::2::3\n8 0x1f\n8 08\n8 +1\n8 -1\n",
       "entries 7 and 8"},
      {"9 1.2.3.4\n10 11111111000000001111111100000000\n10 1\n"
       "10 2222222222222222222222222222222\n",
       "entries 9 and 10"},
      {"11 ::1\n12 " + std::string(128, '1') + "\n12 " + std::string(127, '0') + "2\n12 0\n",
       "entries 11 and 12"},
      {"0\n14\n-3\nabc\n2147483648\n\n   \n+7 ::\n007 ::1:\n", "invalid and odd choices"},
      {"1", "a choice at the very end of input"},
      {"6\n", "a prompt whose token never comes"},
      {"1 192.168.1.1\n12 \t \r\n", "a prompt that meets only blanks, after an entry"},
  };
  for (const Session& session : sessions) {
    SCOPED_TRACE(session.input + "  (" + session.note + ")");
    const std::string output = runSession(session.input);
    // An empty string means the checker accepts the output. The second argument caps the number of
    // menus: one is printed before anything is read, and each further one needs at least one byte
    // of input, so n bytes allow n + 1. Empty input gives 1, "13\n" gives 4.
    EXPECT_EQ(checkDialogue(output, session.input.size() + 1), "") << output;
  }
}

// Output made up by hand, passed to the checker without running the menu; note names the one thing
// wrong with it.
struct Forgery {
  std::string output;
  const char* note;
};

TEST(DialogueCheck, RefusesWhatTheMenuNeverPrints) {
  // This text ends in the blank after the choice prompt, with no newline. Cutting its last
  // character therefore removes just that blank, and text appended to it continues on the prompt's
  // line.
  const std::string menu = menuAndPrompt();
  // Input is not echoed in the output, so a result or an error follows directly after this prompt
  // on the same line.
  const std::string ipv4Prompt = "Enter IPv4 address: ";
  const std::vector<Forgery> forgeries = {
      {"", "no menu at all"},
      {menu.substr(0, menu.size() - 1), "the prompt cut short"},
      {menu + "\n\n", "two newlines at the end"},
      {menu + "oops\n" + menu, "a stray line after the prompt"},
      {menu + ipv4Prompt + "Converted to IPv6: ::ffff:c0a8:0101\n", "no menu after the entry"},
      {menu + ipv4Prompt + "Converted to IPv6: ::ffff:c0a8:0101" + menu, "no end of line"},
      {menu + ipv4Prompt + "Converted to IPv6: ::ffff:C0A8:0101\n" + menu, "upper-case digits"},
      {menu + ipv4Prompt + "Converted to IPv6: 2001:0db8:0000:0000:0000:0000:0000:0001\n" + menu,
       "a full IPv6 text where the mapped text belongs"},
      {menu + ipv4Prompt + "Converted to Decimal: 4294967296\n" + menu, "above 32 bits"},
      {menu + ipv4Prompt + "Converted to Decimal: 0100\n" + menu, "a leading zero"},
      {menu + ipv4Prompt + "Converted to Binary: " + std::string(31, '0') + "\n" + menu, "31 bits"},
      {menu + ipv4Prompt + "Error: Invalid IPv6 address\n" + menu, "another entry's error"},
      {menu + ipv4Prompt + "Error: \n" + menu, "an error without its message"},
      {menu + "Enter Decimal value: Converted to IPv4: 1.2.3.256\n" + menu, "a byte above 255"},
      {menu + "Enter Decimal value: Converted to IPv4: 1.2.03.4\n" + menu, "a leading zero"},
      {menu + "Enter Decimal value: Converted to IPv4: 1.2.3\n" + menu, "three bytes"},
      {menu + "Enter Decimal value: Converted to IPv4: 1.2.3.4.5\n" + menu, "five bytes"},
      {menu +
           "Enter IPv6 address: Converted to Decimal: 340282366920938463463374607431768211456\n" +
           menu,
       "2^128"},
      {menu +
           "Enter Binary string (128 bits): Converted to IPv6: 0000:0000:0000:0000:0000:0000:"
           "0000:00001\n" +
           menu,
       "a group of five digits"},
      {menu + "Invalid choice. Please select a valid option (1-13).\n", "no menu after it"},
      {menu + ipv4Prompt + "\n" + menu, "the session goes on after a prompt met the end of input"},
      {menu + ipv4Prompt + "\n\n", "two newlines after a prompt"},
      {menu + ipv4Prompt, "a prompt without its newline at the end"},
  };
  for (const Forgery& forgery : forgeries) {
    SCOPED_TRACE(std::string(forgery.note));
    // The cap of 100 is far above the one or two menus in these texts, so a refusal must come from
    // the text itself and not from the count of passes.
    EXPECT_NE(checkDialogue(forgery.output, 100), "") << forgery.output;
  }
}

TEST(DialogueCheck, RefusesMorePassesThanInput) {
  const std::string menu = menuAndPrompt();
  const std::string invalid = "Invalid choice. Please select a valid option (1-13).\n";
  // Two invalid choices followed by the end of input at the third prompt, which adds the closing
  // newline. The text is well formed and holds three menus, so the same string passes with a cap
  // of 3 and fails with 2, and the cap alone decides.
  const std::string threePasses = menu + invalid + menu + invalid + menu + "\n";
  EXPECT_EQ(checkDialogue(threePasses, 3), "");
  EXPECT_NE(checkDialogue(threePasses, 2), "");
}

}  // namespace
