// The caches built from the shipped library must keep their exact bytes: a
// field moved, widened or dropped in a record layout changes a digest here.
// After an intended change of a shipped text file, replace the file's line
// in shipped_cache_digests.txt with the one the failure prints.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "data/limits.h"
#include "data/monster_data.h"
#include "data/object_data.h"
#include "data/terrain.h"
#include "data/vaults.h"
#include "data_fixture.h"

namespace {

// The 64-bit FNV-1a hash with its standard start value and multiplier. The byte is mixed in before
// the multiplication, and the unsigned product wraps by design. No bytes at all give the start
// value.
uint64_t fnv1a64(const std::vector<uint8_t>& bytes) {
    uint64_t h = 14695981039346656037ull;
    for (uint8_t b : bytes) {
        h ^= b;
        h *= 1099511628211ull;
    }
    return h;
}

// The result is compared as a whole with a committed line, so spacing, lower-case digits and zero
// padding all matter. Ten bytes of quest give "quest 10 " followed by 16 hex digits.
std::string digest_line(const std::string& name, const std::vector<uint8_t>& bytes) {
    char text[128];
    std::snprintf(text, sizeof text, "%s %zu %016llx", name.c_str(), bytes.size(),
                  static_cast<unsigned long long>(fnv1a64(bytes)));
    return text;
}

std::map<std::string, std::string> committed_digests() {
    std::map<std::string, std::string> lines;
    std::ifstream in(QUELMIRE_SOURCE_DIR "/tests/data/shipped_cache_digests.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        // The key is the text before the first space and the value is the entire line. A repeated
        // name replaces the earlier line, which leaves the map too small for the count check.
        lines[line.substr(0, line.find(' '))] = line;
    }
    return lines;
}

class ShippedCachesTest : public data_dirs_test {
protected:
    void SetUp() override {
        data_dirs_test::SetUp();
        use_edit_dir(QUELMIRE_SOURCE_DIR "/lib/edit");
    }
    // Tables are released in the reverse of the order in which the test loads them.
    void TearDown() override {
        free_flavor_file();
        free_quest_file();
        free_vault_file();
        free_monster_file();
        free_ego_item_file();
        free_artifact_file();
        free_object_file();
        free_terrain_file();
        data_dirs_test::TearDown();
    }
};

TEST_F(ShippedCachesTest, EveryCacheKeepsItsCommittedBytes) {
    load_limits_file();
    load_terrain_file();
    load_object_file();
    load_artifact_file();
    load_ego_item_file();
    load_monster_file();
    load_vault_file();
    load_quest_file();
    load_flavor_file();

    const auto committed = committed_digests();
    const char* names[] = {"limits", "terrain", "object", "artifact", "ego_item",
                           "monster", "vault", "quest", "flavor"};
    // Equal counts, together with the lookup of each name below, mean that the two lists match
    // exactly; a leftover line for a dropped cache fails here.
    ASSERT_EQ(committed.size(), std::size(names));
    for (const char* name : names) {
        const std::vector<uint8_t> bytes = read_raw(name);
        ASSERT_FALSE(bytes.empty()) << name;
        const auto it = committed.find(name);
        ASSERT_NE(it, committed.end()) << name;
        EXPECT_EQ(digest_line(name, bytes), it->second);
    }
}

}  // namespace
