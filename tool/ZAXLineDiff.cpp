// Unified line diff.
#include "ZAXLineDiff.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// A gap is solved exactly (quadratic table) up to this many cells; above, through unique anchors.
constexpr std::size_t kExactCells = 4u * 1024u * 1024u;

// The views point into `text`, which must outlive them. "a\nb" gives "a\n" and "b"; an empty text
// gives no lines. As the line end belongs to the line, "b" and "b\n" compare as different.
std::vector<std::string_view> Lines(const std::string& text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end + 1;  // a line keeps its line end
    lines.emplace_back(text.data() + start, end - start);
    start = end;
  }
  return lines;
}

enum class Op : char { kKeep = ' ', kRemove = '-', kAdd = '+' };

// Builds the operations strictly from front to back: kKeep uses up a line of each side, kRemove
// one of `a`, kAdd one of `b`. ZAXUnifiedDiff follows them with plain counters, so each step must
// emit in that order and cover its whole range.
class Differ {
 public:
  Differ(const std::vector<std::string_view>& a, const std::vector<std::string_view>& b) : _a(a), _b(b) {}
  std::vector<Op> Run() {
    Solve(0, _a.size(), 0, _b.size());
    // Moves the list out, so a Differ serves one Run.
    return std::move(_ops);
  }

 private:
  void Emit(Op op, std::size_t count) { _ops.insert(_ops.end(), count, op); }

  void Solve(std::size_t a0, std::size_t a1, std::size_t b0, std::size_t b1) {
    std::size_t prefix = 0;
    while (a0 + prefix < a1 && b0 + prefix < b1 && _a[a0 + prefix] == _b[b0 + prefix]) ++prefix;
    Emit(Op::kKeep, prefix);
    a0 += prefix, b0 += prefix;
    // Counted after a0 and b0 have passed the prefix, so no line is matched twice: with one line x
    // against x, x the prefix takes one, the suffix none, and one kAdd remains.
    std::size_t suffix = 0;
    while (a1 - suffix > a0 && b1 - suffix > b0 && _a[a1 - suffix - 1] == _b[b1 - suffix - 1]) ++suffix;
    a1 -= suffix, b1 -= suffix;
    if (a0 == a1 || b0 == b1) {
      Emit(Op::kRemove, a1 - a0);
      Emit(Op::kAdd, b1 - b0);
    } else if ((a1 - a0) * (b1 - b0) <= kExactCells) {
      Exact(a0, a1, b0, b1);
    } else {
      Anchored(a0, a1, b0, b1);
    }
    Emit(Op::kKeep, suffix);
  }

  // Longest common subsequence by table.
  void Exact(std::size_t a0, std::size_t a1, std::size_t b0, std::size_t b1) {
    const std::size_t n = a1 - a0, m = b1 - b0;
    // at(i, j) is the length of the longest common subsequence of the lines from i and from j on.
    // The extra row and column stay 0 and stand for a side that is used up.
    std::vector<unsigned> table((n + 1) * (m + 1), 0);
    const auto at = [&](std::size_t i, std::size_t j) -> unsigned& { return table[i * (m + 1) + j]; };
    for (std::size_t i = n; i-- > 0;) {
      for (std::size_t j = m; j-- > 0;) {
        at(i, j) = _a[a0 + i] == _b[b0 + j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
      }
    }
    // The table was filled from the end, so this walk goes forward and emits in order. A tie
    // removes first: x replaced by y gives -x, then +y.
    std::size_t i = 0, j = 0;
    while (i < n && j < m) {
      if (_a[a0 + i] == _b[b0 + j]) {
        Emit(Op::kKeep, 1), ++i, ++j;
      } else if (at(i + 1, j) >= at(i, j + 1)) {
        Emit(Op::kRemove, 1), ++i;
      } else {
        Emit(Op::kAdd, 1), ++j;
      }
    }
    Emit(Op::kRemove, n - i);
    Emit(Op::kAdd, m - j);
  }

  // Lines that occur once on each side, in their longest run increasing on both sides, split the gap.
  void Anchored(std::size_t a0, std::size_t a1, std::size_t b0, std::size_t b1) {
    // The position is that of the last occurrence, so it identifies the line only while the count
    // is 1.
    std::unordered_map<std::string_view, std::pair<int, std::size_t>> inA, inB;  // count, position
    for (std::size_t i = a0; i < a1; ++i) {
      auto& e = inA[_a[i]];
      ++e.first, e.second = i;
    }
    for (std::size_t j = b0; j < b1; ++j) {
      auto& e = inB[_b[j]];
      ++e.first, e.second = j;
    }
    std::vector<std::pair<std::size_t, std::size_t>> pairs;  // (a, b) in a order
    for (std::size_t i = a0; i < a1; ++i) {
      const auto& e = inA[_a[i]];
      if (e.first != 1) continue;
      const auto found = inB.find(_a[i]);
      if (found != inB.end() && found->second.first == 1) pairs.emplace_back(i, found->second.second);
    }
    // Longest increasing subsequence of the b positions (patience sorting).
    std::vector<std::size_t> tails, previous(pairs.size(), SIZE_MAX), tailIndex;
    // tails[L] is the smallest b position ending an increasing run of L + 1 pairs, tailIndex[L] is
    // that pair, and previous links a pair to the one before it. For b positions 5, 2, 7 tails
    // goes 5, then 2, then 2, 7; the links from pair 2 lead to pair 1.
    for (std::size_t k = 0; k < pairs.size(); ++k) {
      const auto at = std::lower_bound(tails.begin(), tails.end(), pairs[k].second);
      const std::size_t level = static_cast<std::size_t>(at - tails.begin());
      if (level > 0) previous[k] = tailIndex[level - 1];
      if (at == tails.end()) {
        tails.push_back(pairs[k].second);
        tailIndex.push_back(k);
      } else {
        *at = pairs[k].second;
        tailIndex[level] = k;
      }
    }
    // With no anchor the whole gap is replaced: a correct diff, though not always the shortest.
    if (tails.empty()) {
      Emit(Op::kRemove, a1 - a0);
      Emit(Op::kAdd, b1 - b0);
      return;
    }
    std::vector<std::pair<std::size_t, std::size_t>> anchors;
    for (std::size_t k = tailIndex.back(); k != SIZE_MAX; k = previous[k]) anchors.push_back(pairs[k]);
    std::reverse(anchors.begin(), anchors.end());
    for (const auto& [ai, bj] : anchors) {
      // Each anchor takes a line off both sides, so the gaps passed on are smaller and the
      // recursion ends.
      Solve(a0, ai, b0, bj);
      Emit(Op::kKeep, 1);
      a0 = ai + 1, b0 = bj + 1;
    }
    Solve(a0, a1, b0, b1);
  }

  const std::vector<std::string_view>& _a;
  const std::vector<std::string_view>& _b;
  std::vector<Op> _ops;
};

void AppendLine(std::string& out, char mark, std::string_view line) {
  out += mark;
  out.append(line);
  if (line.empty() || line.back() != '\n') out += "\n\\ No newline at end of file\n";
}

// `start` counts from 0: start 4 gives "5,3" for three lines, "5" for one and "4,0" for none.
std::string Range(std::size_t start, std::size_t count) {
  // A unified diff names an empty range by the line before it.
  const std::size_t first = count == 0 ? start : start + 1;
  return std::to_string(first) + (count == 1 ? "" : "," + std::to_string(count));
}

}  // namespace

std::string ZAXUnifiedDiff(const std::string& oldText, const std::string& newText, const std::string& oldName,
                           const std::string& newName) {
  if (oldText == newText) return "";
  const std::vector<std::string_view> a = Lines(oldText), b = Lines(newText);
  const std::vector<Op> ops = Differ(a, b).Run();
  constexpr std::size_t kContext = 3;
  std::string out = "--- " + oldName + "\n+++ " + newName + "\n";
  std::size_t k = 0, i = 0, j = 0;  // op, old line, new line
  while (k < ops.size()) {
    if (ops[k] == Op::kKeep) {
      ++k, ++i, ++j;
      continue;
    }
    // A hunk: back up the context, then run until kContext*2 kept lines separate two changes.
    const std::size_t back = std::min<std::size_t>(kContext, std::min(i, j));
    // Hunks cannot overlap: the one before ended at least four kept lines back, and this one
    // reaches back three at most.
    std::size_t hk = k - back, hi = i - back, hj = j - back;
    std::size_t end = k, kept = 0;
    for (std::size_t e = k; e < ops.size(); ++e) {
      if (ops[e] == Op::kKeep) {
        // Six kept lines between two changes stay in one hunk, as the context of both; a seventh
        // ends it.
        if (++kept > kContext * 2) break;
      } else {
        kept = 0;
        end = e + 1;
      }
    }
    const std::size_t stop = std::min(ops.size(), end + kContext);
    // The header precedes the lines, so they are counted first. One line replaced at index 4 of
    // ten gives "@@ -2,7 +2,7 @@".
    std::size_t oldCount = 0, newCount = 0;
    for (std::size_t e = hk; e < stop; ++e) {
      oldCount += ops[e] != Op::kAdd ? 1 : 0;
      newCount += ops[e] != Op::kRemove ? 1 : 0;
    }
    out += "@@ -" + Range(hi, oldCount) + " +" + Range(hj, newCount) + " @@\n";
    for (; hk < stop; ++hk) {
      if (ops[hk] == Op::kKeep) {
        AppendLine(out, ' ', a[hi++]), ++hj;
      } else if (ops[hk] == Op::kRemove) {
        AppendLine(out, '-', a[hi++]);
      } else {
        AppendLine(out, '+', b[hj++]);
      }
    }
    k = hk, i = hi, j = hj;
  }
  return out;
}
