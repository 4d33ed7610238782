// ipconv split: a prefix cut into subnets of one length, into a number of
// equal parts, or into subnets sized for host counts.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "address/standard_reading.h"
#include "address/write_text.h"
#include "commands.h"
#include "diagnostics.h"
#include "session.h"
#include "sets/address_count.h"
#include "sets/subnets.h"

namespace ipconv {
namespace {

// The words after "split": the prefix, and how to cut it.
struct SplitWords {
  std::string prefix;
  std::optional<std::string> length;
  std::optional<std::string> parts;
  std::optional<std::string> hosts;
};

// The prefix, and the length after it, or one of the options.
std::optional<std::string> takeOperands(const std::vector<std::string>& operands,
                                        SplitWords& words) {
  if (operands.empty()) {
    return std::string("missing prefix");
  }
  words.prefix = operands[0];
  if (operands.size() > 1) {
    words.length = operands[1];
  }
  if (operands.size() > 2) {
    return "extra operand " + quoted(operands[2]);
  }
  const int ways = (words.length ? 1 : 0) + (words.parts ? 1 : 0) + (words.hosts ? 1 : 0);
  if (ways == 0) {
    return std::string("missing subnet length, --parts or --hosts");
  }
  if (ways > 1) {
    return std::string("give one of LENGTH, --parts and --hosts");
  }
  return std::nullopt;
}

// Each subnet a line as it is found: ::/0 has 2^64 subnets of length 64,
// and a reader that has seen enough stops them.
void writeSubnets(Session& session, const Prefix& prefix, int length) {
  forEachSubnet(prefix, length, [&session](const Prefix& subnet) {
    std::string& out = session.out();
    appendPrefix(out, subnet);
    out += '\n';
    session.flushIfDue();
    return !session.outputFailed();
  });
}

// Each subnet in address order, and the count it was placed for; or what
// the prefix lacks.
void writePlan(Session& session, const Prefix& prefix, const std::string& counts,
               const std::vector<Uint128>& hosts) {
  const SubnetPlan plan = planSubnets(prefix, hosts);
  if (!plan.fits()) {
    std::string reason;
    appendPlanShortfall(reason, prefix, plan);
    session.refuse(counts, 0, reason);
    return;
  }
  for (const PlacedSubnet& subnet : plan.subnets) {
    std::string& out = session.out();
    appendPrefix(out, subnet.prefix);
    out += ' ';
    appendDecimal(out, subnet.hosts);
    out += '\n';
    session.flushIfDue();
  }
}

void split(Session& session, const SplitWords& words) {
  const Result<Prefix> read = readPrefix(words.prefix);
  if (!read) {
    session.refuse(words.prefix, 0, read.refusal());
    return;
  }
  const Prefix prefix{read.value().network(), read.value().length};
  if (words.hosts) {
    const Result<std::vector<Uint128>> hosts = readHostCounts(*words.hosts);
    if (!hosts) {
      session.refuse(*words.hosts, 0, hosts.refusal());
      return;
    }
    writePlan(session, prefix, *words.hosts, hosts.value());
    return;
  }
  const std::string& text = words.length ? *words.length : *words.parts;
  const Result<int> length =
      words.length ? readSubnetLength(text, prefix) : readPartsLength(text, prefix);
  if (!length) {
    session.refuse(text, 0, length.refusal());
    return;
  }
  writeSubnets(session, prefix, length.value());
}

}  // namespace

// The prefix may come first, as people say it, with the option after it.
int runSplit(std::string_view word, const CommandWords& words, const CommandLineStreams& streams) {
  SplitWords asked;
  asked.parts = words.value("--parts");
  asked.hosts = words.value("--hosts");
  if (const std::optional<std::string> problem = takeOperands(words.operands, asked)) {
    return usageError(streams.err, word, *problem);
  }
  Session session(streams);
  split(session, asked);
  return session.end();
}

}  // namespace ipconv
