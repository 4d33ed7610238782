// The set of addresses `match` looks for: entries (addresses, prefixes and
// ranges of either family, or `any` for both whole spaces) read from the
// command line's PATTERNS and from list files, each kept as written with
// its tag and where it came from; and an index over them that answers, for
// one address, whether any entry holds it and which entry is the
// narrowest that does.
//
// PATTERNS: entries separated by commas and blanks, in any number
//   ("10.0.0.0/8,192.168.0.0/16 2001:db8::/32").
// A list file line: a list's line with tags, as list_lines.h reads it:
//   blanks, then one entry, then optionally blanks and a tag, which is the
//   rest of the line without its trailing blanks ("10.0.0.0/8 corp-lan");
//   a line that is blank or whose first non-blank is '#' holds nothing; a
//   CR before the line's end is not part of it. A tag is any text:
//   "10.0.0.0/8 # lab" has the tag "# lab".
// An entry is what readAddressRange reads (10.0.0.1, 10.0.0.0/8 with host
// bits or not, 10.0.0.1-10.0.0.9, the same for IPv6), or `any`.
//
// A matcher fills one MatchList from all its arguments and list files,
// builds one RangeIndex over it, and then for each line asks the index
// about each address an AddressFinder (address_finder.h) gives it:
// contains() to select the line, narrowest() for the entry and its tag.
#ifndef IPCONV_TEXT_MATCH_LIST_H
#define IPCONV_TEXT_MATCH_LIST_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "address/address.h"
#include "address/result.h"
#include "address/uint128.h"

namespace ipconv {

namespace message {
inline constexpr std::string_view kNoPatterns = "no address, prefix or range";
}  // namespace message

// One entry of a set that keeps its texts. Its text and tag live in the
// set (MatchList::text, tag). Kept in 64 bytes, as a million of them may
// be held: the range as its two ends' bits and family, rather than two
// 32-byte Addresses.
struct MatchEntry {
  Uint128 first = 0;
  Uint128 last = 0;
  std::size_t textAt = 0;      // in the set's pool; the tag follows the text
  std::uint32_t textSize = 0;  // an entry is a few dozen characters
  std::uint32_t tagSize = 0;   // a tag longer than 4 GiB is cut there
  std::uint32_t source = 0;    // the caller's number for the argument or file
  std::uint32_t line = 0;      // the 1-based line of a list file; 0 for PATTERNS
  Family family = Family::kIpv4;

  [[nodiscard]] Range range() const { return Range{{family, first}, {family, last}}; }
};

// An entry refused: its text as it stands in what was given, where it
// begins there (0-based), and the reading's refusal, placed in the entry's
// own text. The caller names the argument or the file and line.
struct MatchEntryFault {
  std::string_view entry;
  std::size_t offset = 0;
  Refusal refusal;
};

// Each family's entries as the index needs them: their ranges and their
// numbers in the set, 12 bytes an IPv4 entry. A million entries are a
// full routing table, and these are all a look-up needs. Packed to 4
// bytes, so that an IPv6 one takes 36 bytes rather than 48.
#pragma pack(push, 4)
template <typename Bits>
struct IndexedSpan {
  Bits first;
  Bits last;
  std::uint32_t entry;
};
#pragma pack(pop)

struct IndexedRanges {
  std::vector<IndexedSpan<std::uint32_t>> ipv4;
  std::vector<IndexedSpan<Uint128>> ipv6;
};

class MatchList {
 public:
  // A set that keeps its entries' texts, tags and origins (entry(), text(),
  // tag()), or only their ranges, which is all "in the set?" needs: the
  // texts of a million entries would take more memory than their index.
  explicit MatchList(bool keepTexts = true) : keepTexts_(keepTexts) {}

  // Adds every entry of PATTERNS, or none when one is refused (the first
  // such is returned) or when there is no entry at all (kNoPatterns).
  std::optional<MatchEntryFault> addPatterns(std::string_view patterns, std::uint32_t source);

  // Adds the entry of one line of a list file, if it holds one.
  std::optional<MatchEntryFault> addListLine(std::string_view line, std::uint32_t source,
                                             std::uint32_t number);

  [[nodiscard]] std::size_t size() const { return size_; }
  // Only in a set that keeps its texts.
  [[nodiscard]] const MatchEntry& entry(std::size_t i) const { return entries_[i]; }
  [[nodiscard]] std::string_view text(const MatchEntry& entry) const {
    return std::string_view(pool_).substr(entry.textAt, entry.textSize);
  }
  [[nodiscard]] std::string_view tag(const MatchEntry& entry) const {
    return std::string_view(pool_).substr(entry.textAt + entry.textSize, entry.tagSize);
  }

  // Hands the ranges over to an index, which sorts them in place: a
  // million entries are then never held twice. The texts stay.
  IndexedRanges takeRanges() {
    IndexedRanges taken = std::move(ranges_);
    ranges_ = {};
    return taken;
  }
  [[nodiscard]] const IndexedRanges& ranges() const { return ranges_; }

 private:
  std::optional<MatchEntryFault> addEntry(std::string_view text, std::size_t offset,
                                          std::string_view tag, std::uint32_t source,
                                          std::uint32_t number);

  bool keepTexts_;
  std::size_t size_ = 0;
  IndexedRanges ranges_;
  std::vector<MatchEntry> entries_;
  // Every entry's text and tag one after another: a million entries as
  // one allocation rather than two million small strings.
  std::string pool_;
};

// The look-up over a set, built once all entries are in, for millions of
// look-ups a second over up to millions of entries.
//
// Each family's space is cut at every entry's first address and one past
// its last into elementary intervals, over each of which the entries that
// hold an address are the same ones; each interval keeps the narrowest of
// them (fewest addresses, the first listed on a tie), found for all of
// them in one sweep in address order. Neighbours with the same answer are
// joined. A look-up is then one binary search, and the same one answers
// both "in the set?" and "which entry?".
//
// A search over a million intervals misses the cache at nearly every
// step, so a table of 65,536 buckets narrows it first: the 16 bits just
// below those that all the cuts share pick the bucket (for IPv4 lists
// spread over the whole space, the first 16 bits; for IPv6 lists inside
// 2001:db8::/32, bits 33 to 48), and the bucket holds where its intervals
// begin, or, when no interval begins inside it, the entry that holds all
// of it: most look-ups into a list of tens of thousands of entries read
// one word of the table and nothing else. With a million entries a bucket
// holds a few dozen intervals, searched in steps of 1, 2, 4, ... from its
// first. Memory: at most two intervals per entry, 8 bytes each for IPv4
// and 20 for IPv6 (start and entry side by side), and 272 KiB for each
// family's table and summary.
// While it is built, the set's ranges (12 bytes an IPv4 entry) are held
// with a second array of them while they are sorted, then with the
// intervals: about 25 MB for a million IPv4 prefixes;
// ranges that overlap without nesting also need their ends sorted apart.
// Prefixes only nest or stand apart, so their sweep keeps the open ones
// on a stack, and only such ranges need a heap.
//
// With `mappedIpv4`, an IPv4 entry also holds the IPv4-mapped spelling of
// its addresses (::ffff:10.0.0.1 for 10.0.0.0/8), which is how a
// dual-stack socket logs an IPv4 client: a look-up of a mapped address
// is one of its IPv4 address, or, when an IPv6 entry reaches into
// ::ffff:0:0/96 too, one among the IPv6 entries and the IPv4 entries
// moved there, so that the narrowest of both is found.
class RangeIndex {
 public:
  explicit RangeIndex(const MatchList& set, bool mappedIpv4 = false)
      : RangeIndex(set.ranges(), mappedIpv4) {}
  explicit RangeIndex(IndexedRanges ranges, bool mappedIpv4 = false);

  [[nodiscard]] bool contains(const Address& address) const;

  // The index in the set of the narrowest entry that holds the address.
  [[nodiscard]] std::optional<std::size_t> narrowest(const Address& address) const;

  static constexpr std::uint32_t kNone = 0xFFFFFFFFU;
  // A bucket that lies within one interval holds its entry with this bit
  // set (kNone for none), so that most look-ups read only the table.
  static constexpr std::uint32_t kDirect = 0x80000000U;
  static constexpr std::uint32_t kDirectNone = 0x7FFFFFFFU;  // entries at or above are not direct

  // An interval's first address beside its entry (or kNone): a search
  // that lands on it finds its owner in the same line of the cache, where
  // two arrays cost two misses. Packed to 4 bytes so that an IPv6 one
  // stays 20 bytes rather than 32.
#pragma pack(push, 4)
  template <typename Bits>
  struct Interval {
    Bits start;
    std::uint32_t owner;
  };
#pragma pack(pop)

  template <typename Bits>
  struct Intervals {
    std::vector<Interval<Bits>> list;  // ascending starts, the first is 0
    // Between the second start and the last, an address's bucket is
    // (address - base) >> shift; each holds, when it lies within one
    // interval, that interval's entry with kDirect set, or else the
    // interval of its first address. Empty for fewer than three
    // intervals, which need no search.
    Bits base = 0;
    unsigned shift = 0;
    std::vector<std::uint32_t> buckets;
    // What each bucket holds, 2 bits of it (kOutside, kInside, kMixed):
    // 16 KiB, which stays in the nearest cache, where the table of 256 KiB
    // misses it. "In the set?" of an address in a bucket that lies within
    // one interval is answered here alone.
    std::vector<std::uint8_t> summary;

    void index();
    [[nodiscard]] std::uint32_t ownerOf(Bits bits) const;
    [[nodiscard]] bool contains(Bits bits) const;
    [[nodiscard]] std::uint32_t search(std::uint32_t slot, Bits bits) const;
  };
  enum : std::uint8_t { kOutside = 0, kInside = 1, kMixed = 2 };

 private:
  // Whether a mapped address is looked up as its IPv4 address.
  [[nodiscard]] bool asIpv4(const Address& address) const {
    return mappedAsIpv4_ && !address.is4() && (address.bits >> 32U) == 0xFFFFU;
  }

  bool mappedAsIpv4_ = false;
  Intervals<std::uint32_t> ipv4_;
  Intervals<Uint128> ipv6_;
};

}  // namespace ipconv

#endif  // IPCONV_TEXT_MATCH_LIST_H
