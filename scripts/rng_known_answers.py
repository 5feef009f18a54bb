#!/usr/bin/env python3
"""Known-answer vectors for the random-number generator (src/core/random.cpp).

Written from the generator's description alone, independently of the C++ code:
the 63-word additive table, the quick linear congruential mode, random_below,
random_normal and divide_random_round. It also rebuilds the normal-distribution
table (32768 * erf((i + 0.5) / (64 * sqrt 2)), capped at 32767, with the twelve
listed values put in) and checks that the table committed in random.cpp is the
same one; random_normal draws use that table.

Run from the repository root:  python3 scripts/rng_known_answers.py
The output is pasted into tests/core/random_test.cpp.
"""

import math
import re
import sys
from pathlib import Path

MASK = 0xFFFFFFFF
BOUND_LIMIT = 1 << 28
TABLE_WORDS = 63

LISTED = {0: 206, 1: 613, 2: 1022, 3: 1430, 4: 1838, 5: 2245, 6: 2652,
          7: 3058, 8: 3463, 9: 3867, 254: 32766, 255: 32767}


def lcg(s):
    return (s * 1103515245 + 12345) & MASK


def build_normal_table():
    table = [min(32767, round(32768 * math.erf((i + 0.5) / (64 * math.sqrt(2)))))
             for i in range(256)]
    for i, v in LISTED.items():
        if abs(table[i] - v) > 2:
            sys.exit(f"listed entry {i} = {v} is more than 2 from the rule ({table[i]})")
        table[i] = v
    if any(table[i] > table[i + 1] for i in range(255)):
        sys.exit("normal table decreases")
    return table


def committed_normal_table():
    src = Path(__file__).resolve().parent.parent / "src" / "core" / "random.cpp"
    text = src.read_text()
    m = re.search(r"normal_cdf_table\s*=\s*\{\{(.*?)\}\}", text, re.S)
    if not m:
        sys.exit("normal_cdf_table not found in " + str(src))
    return [int(v) for v in re.findall(r"-?\d+", m.group(1))]


class Rng:
    def __init__(self):
        self.table = [0] * TABLE_WORDS
        self.index = 0
        self.quick_mode = 1
        self.quick_state = 0

    def seed_table(self, seed):
        self.table[0] = seed & MASK
        for i in range(1, TABLE_WORDS):
            self.table[i] = lcg(self.table[i - 1])
        i = self.index
        for _ in range(630):
            j = 0 if i + 1 == TABLE_WORDS else i + 1
            self.table[j] = (self.table[j] + self.table[i]) & MASK
            i = j
        self.index = i

    def below(self, n):
        if n <= 1:
            return 0
        if n > BOUND_LIMIT:
            n = BOUND_LIMIT
        d = BOUND_LIMIT // n
        if self.quick_mode:
            s = self.quick_state
            while True:
                s = lcg(s)
                v = (s >> 4) // d
                if v < n:
                    break
            self.quick_state = s
            return v
        i = self.index
        while True:
            j = 0 if i + 1 == TABLE_WORDS else i + 1
            self.table[j] = (self.table[j] + self.table[i]) & MASK
            v = (self.table[j] >> 4) // d
            i = j
            if v < n:
                break
        self.index = i
        return v

    def normal(self, mean, deviation, table):
        if mean > 32767:
            return 32767
        dev = ((deviation + 0x8000) & 0xFFFF) - 0x8000  # taken as 16-bit
        if dev <= 0:
            return mean
        t = self.below(32768)
        lo, hi = 0, 256
        while lo < hi:
            mid = (lo + hi) // 2
            if table[mid] < t:
                lo = mid + 1
            else:
                hi = mid
        k = lo
        offset = int(dev * k / 64)
        if self.below(2) == 0:
            return max(mean - offset, -32768)  # a 16-bit result: held at -32768, not wrapped
        return min(mean + offset, 32767)

    def divide_round(self, a, b):
        if b == 0:
            return a
        q = abs(a) // abs(b)
        if (a < 0) != (b < 0):
            q = -q
        r = self.below(abs(b))
        if abs(a) % abs(b) <= r:
            return q
        return q + 1 if (a < 0) == (b < 0) else q - 1


def c_list(values, per_line=8):
    rows = []
    for k in range(0, len(values), per_line):
        rows.append("    " + ", ".join(str(v) for v in values[k:k + per_line]) + ",")
    return "\n".join(rows)


def main():
    table = build_normal_table()
    if committed_normal_table() != table:
        sys.exit("the committed normal_cdf_table differs from the rule with the listed values")

    # 134217729 and 178956971 have a divisor of 1 and reject about half and a
    # third of all raw values.
    bounds = [2, 3, 7, 10, 100, 1000, 32768, 65535, 1000003, 134217729, 178956971, 1 << 28]

    print("// Table seeding: start index, seed, index after, words 0, 1, 31, 62 after.")
    seeds = [(0, 0), (0, 12345), (17, 12345), (62, 0xDEADBEEF), (40, 1)]
    for start, seed in seeds:
        r = Rng()
        r.index = start
        r.seed_table(seed)
        w = r.table
        print(f"    {{{start}, {seed}u, {r.index}, {{{w[0]}u, {w[1]}u, {w[31]}u, {w[62]}u}}}},")

    print()
    print("// Normal mode: start index, seed, then random_below over the bounds list, twice round.")
    for start, seed in [(0, 12345), (17, 12345), (62, 0xDEADBEEF)]:
        r = Rng()
        r.index = start
        r.seed_table(seed)
        r.quick_mode = 0
        draws = [r.below(n) for n in bounds + bounds]
        print(f"    {{{start}, {seed}u, {r.index}, {{{', '.join(map(str, draws))}}}}},")

    print()
    print("// Quick mode: state, then random_below over the bounds list, twice round, final state.")
    for state in [0, 1, 42, 0x80000000]:
        r = Rng()
        r.quick_state = state
        draws = [r.below(n) for n in bounds + bounds]
        print(f"    {{{state}u, {{{', '.join(map(str, draws))}}}, {r.quick_state}u}},")

    print()
    print("// random_normal after seeding 777 from index 5, normal mode: mean, deviation, result.")
    r = Rng()
    r.index = 5
    r.seed_table(777)
    r.quick_mode = 0
    for mean, dev in [(100, 10), (100, 10), (0, 64), (0, 64), (32760, 100), (-50, 300),
                      (5000, 32767), (-30000, 8000), (-32000, 32767), (-32000, 32767), (-32000, 32767), (200, 65536 + 20), (1000, 1), (30, 5)]:
        print(f"    {{{mean}, {dev}, {r.normal(mean, dev, table)}}},")
    print(f"    // index afterwards: {r.index}")

    print()
    print("// divide_random_round after seeding 4242 from index 0, normal mode: a, b, result.")
    r = Rng()
    r.seed_table(4242)
    r.quick_mode = 0
    for a, b in [(7, 2), (7, 2), (-7, 2), (-7, 2), (7, -2), (-7, -2), (100, 7), (-100, 7),
                 (6, 3), (1, 1000), (999, 1000), (0, 5), (12, 0)]:
        print(f"    {{{a}, {b}, {r.divide_round(a, b)}}},")
    print(f"    // index afterwards: {r.index}")

    print()
    print("// Long runs: mode, seed (table seed from index 9, or quick state), sum of 20000 draws")
    print("// of random_below over the bounds list, sum of 4000 random_normal(0, 64), then index")
    print("// and quick state afterwards.")
    for mode, seed in [(0, 123456789), (1, 123456789)]:
        r = Rng()
        r.index = 9
        r.seed_table(seed)
        r.quick_mode = mode
        r.quick_state = seed
        below_sum = sum(r.below(bounds[k % len(bounds)]) for k in range(20000))
        normal_sum = sum(r.normal(0, 64, table) for _ in range(4000))
        print(f"    {{{mode}, {seed}u, {below_sum}, {normal_sum}, {r.index}, {r.quick_state}u}},")


if __name__ == "__main__":
    main()
