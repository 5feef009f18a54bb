/*
 * Carries the savefile's objects, monsters, traps, monster memory, artifacts, inventory and
 * messages between the file and the game's tables. Each transfer runs the same field calls for
 * saving and loading, and savefile_direction (non-zero when reading) decides which way the values
 * go. After a read, values from older file versions are converted and checked against the size
 * limits and the kind, artifact and ego tables, so those must be in place before loading. Refusals
 * come back as non-zero codes, mostly with a note, while a truncated stream is tested before the
 * values just read are put to use.
 */
#include "data/savefile_records.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/format.h"
#include "ui/messages.h"
#include "core/quarks.h"
#include "core/strings.h"
#include "state/limits.h"
#include "state/monster_data.h"
#include "data/object_data.h"
#include "data/savefile_bytes.h"
#include "state/options.h"
#include "state/monster_list.h"
#include "objects/object_prices.h"
#include "state/object_record.h"
#include "objects/piles.h"
#include "state/player_record.h"
#include "state/trap_list.h"

// Loading resets feelings above SAVEFILE_MAX_FEELING to 0, so a feeling added to the game without
// raising that limit would be lost on each load.
static_assert(OBJECT_FEELING_COUNT == SAVEFILE_MAX_FEELING + 1);
// Slot numbers are written to the file as they stand, so changing the number of slots changes what
// saved numbers mean.
static_assert(INVENTORY_SIZE == 47);

namespace {

// Slots 0 to 23 are the pack; a slot from 24 up to INVENTORY_SIZE - 1 counts as worn and keeps its
// number on loading.
constexpr int PACK_SLOTS = 24;
constexpr int PACK_LIMIT = 23;  // the pack holds at most this many on loading
// Stands where a slot number would and ends the inventory list; it cannot clash with a real slot,
// as those stay below 47.
constexpr uint16_t INVENTORY_END = 0xFFFF;
constexpr int FIRST_RANDOM_ARTIFACT = LIMITS_FIRST_RANDOM_ARTIFACT;

void note_format(const char* format, int a) {
    char text[SAVEFILE_NOTE_SIZE];
    format_bounded(text, sizeof text, format, a);
    savefile_note(text);
}

void note_format(const char* format, int a, int b) {
    char text[SAVEFILE_NOTE_SIZE];
    format_bounded(text, sizeof text, format, a, b);
    savefile_note(text);
}

bool reading() { return savefile_direction != 0; }

}  // namespace

// The version bytes of the file being read. A write has no older version to convert from, so it
// gets a default value.
savefile_version savefile_current_version() {
    if (!reading()) return {};
    return {savefile_version_major, savefile_version_minor, savefile_version_patch, savefile_version_extra};
}

bool version_older(const savefile_version& v, int major, int minor, int patch, int extra) {
    const int file[4] = {v.major, v.minor, v.patch, v.extra};
    const int given[4] = {major, minor, patch, extra};
    for (int i = 0; i < 4; i++) {
        if (file[i] != given[i]) return file[i] < given[i];
    }
    return false;
}

// ---------------------------------------------------------------------------
// Conversions

void convert_old_tval(object_entry* o, const savefile_version& v) {
    // The switch looks at the stored value once, which matters because old and new numbers
    // overlap: 85 becomes 5 and must not go on to become 3, as a stored 5 does.
    if (!version_older(v, 0, 9, 9, 8)) return;
    switch (o->tval) {
        case 3: o->tval = 2; break;
        case 5: o->tval = 3; break;
        case 7: o->tval = 10; break;
        case 85: o->tval = 5; break;
        case 86: o->tval = 6; break;
        case 87: o->tval = 7; break;
        default: break;
    }
}

// Moves scroll svals round in a closed ring: 12 to 22 go up by one, 23 goes to 31 and 31 goes to
// 12. No two old values meet in one new value. The else branches keep a 23 that has just become 31
// from being turned into 12. It tests the current scroll tval, so convert_old_tval runs first.
void convert_old_scroll(object_entry* o, const savefile_version& v) {
    if (!version_older(v, 0, 9, 9, 9) || o->tval != tval.scroll) return;
    if (o->sval >= 12 && o->sval <= 22) {
        o->sval++;
    } else if (o->sval == 23) {
        o->sval = 31;
    } else if (o->sval == 31) {
        o->sval = 12;
    }
}

// Splits the old launcher type 19 into sling, bow and crossbow by sval; sval 13, for example,
// gives a bow. It takes bare fields instead of an object so that artifact designs can use it too.
// True also covers the case of nothing to convert; false means an old launcher with an unknown
// sval, whose type is left as it was.
bool convert_old_bow(uint8_t* type, uint8_t sval, const savefile_version& v) {
    if (!version_older(v, 0, 9, 9, 21) || *type != 19) return true;
    if (sval == 2) {
        *type = tval.sling;
    } else if (sval == 12 || sval == 13) {
        *type = tval.bow;
    } else if (sval >= 22 && sval <= 24) {
        *type = tval.crossbow;
    } else {
        return false;
    }
    return true;
}

bool convert_old_jewellery(object_entry* o, const savefile_version& v) {
    if (version_older(v, 0, 9, 9, 19) || !version_older(v, 0, 9, 9, 22)) return false;
    if (o->tval == tval.amulet) {
        if (o->sval >= 14 && o->sval <= 16) o->sval = static_cast<uint8_t>(o->sval - 3);
        return true;
    }
    if (o->tval == tval.ring) {
        if (o->sval >= 31 && o->sval <= 33) o->sval = static_cast<uint8_t>(o->sval - 3);
        return true;
    }
    return false;
}

void convert_old_artifact_stats(object_entry* o, const savefile_version& v) {
    if (!version_older(v, 0, 9, 9, 11) || o->artifact_idx == 0 || !artifact_list) return;
    if (o->artifact_idx >= size_limits.artifacts) return;
    const artifact_record& a = artifact_list[o->artifact_idx];
    copy_artifact_stats(o, a);
    o->weight = a.weight;
}

// Runs for files of every version: the stored pval1 of a plain rod is replaced by the kind's pval
// times the quantity, so 3 rods of a kind with pval 20 get 60. Artifact and ego rods keep what the
// file holds. The kind index must be final before this call.
void convert_rod_recharge(object_entry* o) {
    if (o->tval != tval.rod || o->artifact_idx || o->ego_idx) return;
    const object_kind* k = kind_at(o->k_idx);
    if (!k) return;
    o->pval1 = static_cast<int16_t>(k->pval * o->quantity);
}

// Works out the base value for files before 0.9.9.4. An ego item costs the kind plus the ego, so
// 100 and 500 give 600, but an ego cost of 0 makes the whole object worth 0 whatever its kind
// costs.
void convert_old_value(object_entry* o, const savefile_version& v) {
    if (!version_older(v, 0, 9, 9, 4)) return;
    const object_kind* k = kind_at(o->k_idx);
    if (!k) return;
    o->base_value = k->cost;
    if (o->ego_idx && ego_item_list && o->ego_idx < size_limits.ego_items) {
        const ego_kind& e = ego_item_list[o->ego_idx];
        o->base_value = e.cost == 0 ? 0 : k->cost + e.cost;
    }
}

// ---------------------------------------------------------------------------
// Object

// The one field list of an object, both directions.
static void object_fields(object_entry* o, char* inscription) {
    // The order and width of these calls are the file format itself. Adding, removing or moving
    // one shifts every later byte, and files already written would be misread unless the change
    // depends on the version.
    savefile_io_s16(&o->k_idx);
    savefile_io_u8(&o->grid_y);
    savefile_io_u8(&o->grid_x);
    savefile_io_u8(&o->tval);
    savefile_io_u8(&o->sval);
    savefile_io_s16(&o->pval1);
    savefile_io_u32(&o->pval1_flags);
    savefile_io_s16(&o->pval2);
    savefile_io_u32(&o->pval2_flags);
    savefile_io_s16(&o->pval3);
    savefile_io_u32(&o->pval3_flags);
    savefile_io_u32(&o->flags1);
    savefile_io_u32(&o->flags2);
    savefile_io_u32(&o->flags3);
    savefile_io_s16(&o->to_skill);
    savefile_io_s16(&o->to_deadliness);
    savefile_io_s16(&o->to_armor);
    savefile_io_s16(&o->base_armor);
    savefile_io_u8(&o->dice_count);
    savefile_io_u8(&o->dice_sides);
    savefile_io_s16(&o->weight);
    savefile_io_u8(&o->quantity);
    savefile_io_u8(&o->artifact_idx);
    savefile_io_u8(&o->ego_idx);
    savefile_io_s16(&o->timeout);
    savefile_io_u8(&o->activation);
    savefile_io_s32(&o->base_value);
    savefile_io_u8(&o->price_percent);
    savefile_io_filler8(6);
    savefile_io_u8(&o->knowledge);
    savefile_io_u8(&o->noticed);
    savefile_io_u8(&o->feeling);
    savefile_io_s16(&o->holder);
    savefile_io_s16(&o->next_in_pile);
    savefile_io_string(inscription, SAVEFILE_INSCRIPTION_SIZE);
}

// A slot in the kind table with tval 0 holds no kind, so an index within range is not enough.
static bool kind_defined(int k_idx) {
    const object_kind* k = kind_at(k_idx);
    return k && k->tval != 0;
}

// Returns 0 for a usable, empty or skipped object and a non-zero code when the record is refused.
// A skipped object has been read in full, so the stream stands at the next record and the caller
// can go on.
int savefile_transfer_object(object_entry* o, bool* skipped) {
    if (skipped) *skipped = false;
    char inscription[SAVEFILE_INSCRIPTION_SIZE] = {};
    if (!reading()) {
        // The inscription is stored as text, since o->inscription is merely a handle to it;
        // loading interns the text and stores the new handle.
        format_bounded(inscription, sizeof inscription, "%s", quark_text(o->inscription));
        object_fields(o, inscription);
        return 0;
    }
    object_fields(o, inscription);
    if (savefile_stream->truncated) return -1;
    const savefile_version v = savefile_current_version();

    // The tval comes first because the scroll test and the kind lookup below depend on it.
    convert_old_tval(o, v);
    convert_old_scroll(o, v);
    if (version_older(v, 0, 9, 9, 9)) {
        o->k_idx = kind_index_of(o->tval, o->sval);
        const object_kind* k = kind_at(o->k_idx);
        if (k && ((o->knowledge & object_knowledge.known) ||
                  ((k->flags3 & object_flags3.EASY_KNOW) && (k->memory & object_memory.aware)))) {
            set_kind_recognised(o);
        }
    }
    if (!convert_old_bow(&o->tval, o->sval, v)) {
        note_format("Object sval (%d) not recognized.", o->sval);
        return 1;
    }
    // The sval may have moved, so the old kind index could point at a different ring or amulet.
    if (convert_old_jewellery(o, v)) o->k_idx = kind_index_of(o->tval, o->sval);

    // Checked after the lookups above, so that both a stored index and a looked-up one pass
    // through the same test.
    if (o->k_idx < 0 || o->k_idx >= size_limits.object_kinds) {
        note_format("Object kind (%d) out of range.", o->k_idx);
        return -2;
    }
    if (o->k_idx == 0) {
        // An empty record; the block decides whether it may stand there.
        o->inscription = 0;
        return 0;
    }
    // An object of no kind, or of none at all, could be neither shown nor
    // used (prices divide by the quantity): it is left out, the file loads.
    if (!kind_defined(o->k_idx) || o->quantity == 0) {
        if (!kind_defined(o->k_idx)) note_format("Ignoring an object of the unknown kind %d.", o->k_idx);
        else note_format("Ignoring an object of kind %d with no items.", o->k_idx);
        // Wipes the fields already read, so a caller that ignores the skipped flag is left with an
        // empty object and not half of a bad one.
        clear_object_entry(o);
        if (skipped) *skipped = true;
        return 0;
    }
    if (o->feeling > SAVEFILE_MAX_FEELING) o->feeling = 0;  // no feeling
    // An index beyond the table refuses the record, while one that names an empty table entry just
    // drops the artifact and leaves an ordinary object. Egos are treated the same way below.
    if (o->artifact_idx) {
        if (o->artifact_idx >= size_limits.artifacts) {
            note_format("Artifact index (%d) out of range.", o->artifact_idx);
            return -1;
        }
        if (!artifact_list || artifact_list[o->artifact_idx].name == 0) o->artifact_idx = 0;
    }
    // Placed after the artifact check, so an index that was just dropped to 0 copies nothing.
    convert_old_artifact_stats(o, v);
    if (o->ego_idx) {
        if (o->ego_idx >= size_limits.ego_items) {
            note_format("Ego index (%d) out of range.", o->ego_idx);
            return -1;
        }
        if (!ego_item_list || ego_item_list[o->ego_idx].name == 0) o->ego_idx = 0;
    }
    convert_rod_recharge(o);
    convert_old_value(o, v);
    o->inscription = inscription[0] ? intern_quark(inscription) : 0;
    return 0;
}

// ---------------------------------------------------------------------------
// Monster and trap

void savefile_transfer_monster(dungeon_monster* m) {
    savefile_io_s16(&m->race);
    savefile_io_u8(&m->y);
    savefile_io_u8(&m->x);
    savefile_io_s16(&m->hit_points);
    savefile_io_s16(&m->max_hit_points);
    savefile_io_u8(&m->sleep);
    savefile_io_u8(&m->speed);
    savefile_io_u8(&m->energy);
    savefile_io_u8(&m->stun);
    savefile_io_u8(&m->confusion);
    savefile_io_u8(&m->fear);
    if (!savefile_older_than(0, 9, 9, 16)) {
        savefile_io_u8(&m->slow);
        savefile_io_u8(&m->haste);
    }
    uint8_t old_black_breath = 0;
    if (savefile_older_than(0, 9, 9, 19)) savefile_io_u8(&old_black_breath);
    // A copy is masked and written, so saving leaves the live monster's unsaved status bits alone.
    uint16_t status = static_cast<uint16_t>(m->status & MONSTER_STATUS_SAVED_MASK);
    savefile_io_u16(&status);
    savefile_io_u32(&m->learned_defences);
    savefile_io_u8(&m->target_y);
    savefile_io_u8(&m->target_x);
    savefile_io_u8(&m->mana);
    savefile_io_s16(&m->held_object);
    savefile_io_filler8(6);
    if (reading()) {
        // Masked again on reading, so bits outside the saved set cannot enter from the file. The
        // old black breath bit is added afterwards, or this assignment would wipe it.
        m->status = static_cast<uint16_t>(status & MONSTER_STATUS_SAVED_MASK);
        if (old_black_breath) m->status |= monster_status.black_breath;
    }
}

void savefile_transfer_trap(trap_record* t) {
    savefile_io_u8(&t->kind);
    savefile_io_u8(&t->y);
    savefile_io_u8(&t->x);
    savefile_io_u8(&t->spare);
    savefile_io_s16(&t->held_object);
    savefile_io_u16(&t->flags);
    savefile_io_filler8(4);
}

// ---------------------------------------------------------------------------
// Monster memory

void savefile_transfer_lore(int race) {
    // The race indexes both tables without a check, so the caller must pass one that is within
    // range.
    monster_memory& l = monster_memory_list[race];
    monster_kind& r = monster_kind_list[race];
    savefile_io_s16(&l.sightings);
    savefile_io_s16(&l.deaths);
    savefile_io_s16(&l.kills);
    savefile_io_s16(&l.total_kills);
    savefile_io_u8(&l.wake_seen);
    savefile_io_u8(&l.stir_seen);
    savefile_io_u8(&l.known_bits);
    savefile_io_u8(&l.spare);
    savefile_io_u8(&l.gold_seen);
    savefile_io_u8(&l.items_seen);
    savefile_io_u8(&l.spells_seen);
    // The length of blows_seen is part of the file format, as no count is stored with it.
    for (uint8_t& b : l.blows_seen) savefile_io_u8(&b);
    savefile_io_u32(&l.known_gen_flags);
    savefile_io_u32(&l.known_behaviour_flags);
    savefile_io_u32(&l.known_kind_flags);
    savefile_io_u32(&l.known_innate_spells);
    savefile_io_u32(&l.known_attack_spells);
    savefile_io_u32(&l.known_other_spells);
    savefile_io_u32(&l.known_summon_spells);
    // This belongs to the monster kind and not to the player's memory of it, so loading changes
    // monster_kind_list as well.
    savefile_io_u8(&r.population_limit);
    savefile_io_filler8(6);
    if (reading()) {
        // Keeps just the flags the race really has, so the memory never claims more than the
        // current monster data: known bits 0110 against actual bits 0011 leave 0010.
        l.known_gen_flags &= r.gen_flags;
        l.known_behaviour_flags &= r.behaviour_flags;
        l.known_kind_flags &= r.kind_flags;
        l.known_innate_spells &= r.innate_spells;
        l.known_attack_spells &= r.attack_spells;
        l.known_other_spells &= r.other_spells;
        l.known_summon_spells &= r.summon_spells;
    }
}

// ---------------------------------------------------------------------------
// Artifacts

static void artifact_design_fields(artifact_record* a) {
    // The name is an offset into the name buffer of the game that saved. After loading it has no
    // meaning until rebuild_artifact_names sets it anew.
    savefile_io_u16(&a->name);
    savefile_io_u32(&a->text);
    savefile_io_u8(&a->tval);
    savefile_io_u8(&a->sval);
    savefile_io_s16(&a->to_skill);
    savefile_io_s16(&a->to_deadliness);
    savefile_io_s16(&a->to_armor);
    savefile_io_u8(&a->dice_count);
    savefile_io_u8(&a->dice_sides);
    savefile_io_s16(&a->base_armor);
    savefile_io_s16(&a->weight);
    savefile_io_s32(&a->cost);
    savefile_io_s16(&a->pval1);
    savefile_io_u32(&a->pval1_flags);
    savefile_io_s16(&a->pval2);
    savefile_io_u32(&a->pval2_flags);
    savefile_io_s16(&a->pval3);
    savefile_io_u32(&a->pval3_flags);
    savefile_io_u32(&a->flags1);
    savefile_io_u32(&a->flags2);
    savefile_io_u32(&a->flags3);
    savefile_io_u8(&a->level);
    savefile_io_u8(&a->rarity);
    savefile_io_u16(&a->xtra_flags);
    // The byte after xtra_flags was filler: files without a quantity hold 0,
    // which makes one item.
    savefile_io_u8(&a->quantity);
    savefile_io_u8(&a->created);
    savefile_io_u8(&a->activation);
    savefile_io_filler16(4);
}

// Gives an empty string, never null, when there is no buffer, no name or an offset past its end.
// The pointer leads into the shared name buffer, so copy the text before that buffer is replaced.
static const char* artifact_name_text(int i) {
    const artifact_record& a = artifact_list[i];
    if (!artifact_names || a.name == 0 || a.name >= artifact_name_size()) return "";
    return artifact_names + a.name;
}

// Collects all names, lays them out one after another in a new buffer and points each record at
// its own. Fixed artifacts keep their present names and random ones take theirs from random_names,
// or get an empty one when that list is too short. A false return comes before anything is
// allocated or changed, so the old names stay in force.
bool rebuild_artifact_names(const std::vector<std::string>& random_names, bool cut_names_that_do_not_fit) {
    const int count = size_limits.artifacts;
    std::vector<std::string> names(static_cast<size_t>(count));
    // Counts one leading byte and two more than each name's length. The layout uses one terminator
    // per name, so the buffer is always large enough.
    size_t total = 1;
    for (int i = 0; i < count; i++) {
        const size_t r = static_cast<size_t>(i - FIRST_RANDOM_ARTIFACT);
        if (i < FIRST_RANDOM_ARTIFACT) {
            names[i] = artifact_name_text(i);
        } else if (r < random_names.size()) {
            names[i] = random_names[r];
        }
        total += names[i].size() + 2;
    }
    // Offsets are 16-bit: a name is placed only where it starts below 65536.
    // An empty name, and one cut for want of room, points at an empty string:
    // a zero byte of its own while there is room, else the last terminator
    // that lies below 65536.
    std::vector<size_t> offsets(static_cast<size_t>(count), 0);
    // Offset 0 means no name, so placing starts at 1. The names "A", "" and "BC" get offsets 1, 3
    // and 4.
    size_t at = 1;
    size_t last_zero = 0;
    for (int i = 0; i < count; i++) {
        // The first name must also end below 65536, so that an empty string
        // lies there for the names after it.
        const bool fits = at <= UINT16_MAX && (last_zero != 0 || at + names[i].size() <= UINT16_MAX);
        if (!names[i].empty() && !fits) {
            if (!cut_names_that_do_not_fit) return false;
            names[i].clear();
        }
        if (at <= UINT16_MAX) {
            offsets[i] = at;
            // A name may start below 65536 and end above it. A 20-letter name at 65530 is placed,
            // but its terminator at 65550 is out of reach for 16 bits, so last_zero stays at the
            // earlier one.
            if (at + names[i].size() <= UINT16_MAX) last_zero = at + names[i].size();
            at += names[i].size() + 1;
        } else {
            offsets[i] = last_zero;
        }
    }
    char* buffer = static_cast<char*>(memory_alloc(total));
    // The zero fill supplies every terminator, as the copies below bring just the letters.
    std::memset(buffer, 0, total);
    // Names left without a place of their own are empty by now.
    for (int i = 0; i < count; i++) std::memcpy(buffer + offsets[i], names[i].data(), names[i].size());
    for (int i = 0; i < count; i++) {
        artifact_record& a = artifact_list[i];
        // A fixed artifact keeps being one when it had a name; a random one is
        // an artifact whenever it has a design, even with an empty name.
        const bool named = i < FIRST_RANDOM_ARTIFACT ? a.name != 0 : true;
        // The old a.name has to be tested before this line overwrites it. An entry with tval 0 has
        // no design and gets 0, which other code here takes as no artifact.
        a.name = (a.tval != 0 && named) ? static_cast<uint16_t>(offsets[i]) : 0;
    }
    replace_artifact_names(buffer, static_cast<uint32_t>(total));
    return true;
}

// The block holds two counts, one entry per artifact, a count of names and then the random names
// as text. Reading stores the designs first, because rebuilding the names looks at their tval.
int savefile_transfer_artifacts() {
    const int limit = size_limits.artifacts;
    uint16_t count = static_cast<uint16_t>(limit);
    uint16_t random_count = static_cast<uint16_t>(limit - FIRST_RANDOM_ARTIFACT);
    savefile_io_u16(&count);
    savefile_io_u16(&random_count);
    // A larger count would run past artifact_list. A smaller one is accepted, and the artifacts
    // beyond it keep the records they have.
    if (reading() && count > limit) {
        note_format("Savefile contains more artifacts (%d) than your copy of the game (%d)", count, limit);
        return 24;
    }
    const uint32_t text_size = artifact_text_size();
    for (int i = 0; i < count; i++) {
        artifact_record& a = artifact_list[i];
        // Fixed artifacts store just whether they have been created, since the rest of their
        // record is not part of the file; random ones store the whole design.
        if (i < FIRST_RANDOM_ARTIFACT) {
            savefile_io_u8(&a.created);
            savefile_io_filler8(3);
            continue;
        }
        if (!reading()) {
            artifact_design_fields(&a);
            continue;
        }
        // Read into a copy, so a file that ends in the middle of a design leaves the table's
        // record whole.
        artifact_record design = a;
        artifact_design_fields(&design);
        if (savefile_stream->truncated) return -1;
        // Unlike the same case for an object, an unknown sval here leaves a note and loading goes
        // on with the type unchanged.
        if (!convert_old_bow(&design.tval, design.sval, savefile_current_version())) {
            note_format("Artifact (#%d) sval (%d) not recognized.", i, design.sval);
        }
        // The stored offset may lie beyond the description text now loaded; 0 keeps it within
        // bounds.
        if (design.text >= text_size) design.text = 0;
        a = design;
    }
    uint16_t name_count = static_cast<uint16_t>(limit - FIRST_RANDOM_ARTIFACT);
    savefile_io_u16(&name_count);
    if (!reading()) {
        for (int i = FIRST_RANDOM_ARTIFACT; i < limit; i++) {
            char name[SAVEFILE_ARTIFACT_NAME_SIZE];
            format_bounded(name, sizeof name, "%s", artifact_name_text(i));
            savefile_io_string(name, sizeof name);
        }
        return 0;
    }
    // Unlike the artifact count above, this one must match exactly, because names are matched to
    // artifacts by position alone.
    if (name_count != limit - FIRST_RANDOM_ARTIFACT) {
        note_format("Number of stored random artifact names (%d) does not match the", name_count);
        char text[SAVEFILE_NOTE_SIZE];
        format_bounded(text, sizeof text, "number of random artifacts in your copy of %s (%d).", "1.0.0",
                       limit - FIRST_RANDOM_ARTIFACT);
        savefile_note(text);
        return 1;
    }
    std::vector<std::string> names;
    for (int i = FIRST_RANDOM_ARTIFACT; i < limit; i++) {
        char name[SAVEFILE_ARTIFACT_NAME_SIZE];
        savefile_io_string(name, sizeof name);
        if (savefile_stream->truncated) return -1;
        names.emplace_back(name);
    }
    // Names that do not fit refuse the file instead of being cut.
    if (!rebuild_artifact_names(names, false)) {
        savefile_note("Artifact names do not fit the name buffer.");
        return -1;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Inventory

int savefile_transfer_inventory() {
    if (!reading()) {
        for (int slot = 0; slot < INVENTORY_SIZE; slot++) {
            if (inventory[slot].k_idx == 0) continue;
            uint16_t n = static_cast<uint16_t>(slot);
            savefile_io_u16(&n);
            savefile_transfer_object(&inventory[slot]);
        }
        uint16_t end = INVENTORY_END;
        savefile_io_u16(&end);
        return 0;
    }
    // Everything is emptied first, since the file lists occupied slots and says nothing about the
    // others.
    for (object_entry& o : inventory) clear_object_entry(&o);
    player->pack_count = 0;
    player->worn_count = 0;
    player->carried_weight = 0;
    while (true) {
        uint16_t slot = 0;
        savefile_io_u16(&slot);
        // Tested before the slot is compared, so a file that stops short is not taken for a
        // finished list.
        if (savefile_stream->truncated) return -1;
        if (slot == INVENTORY_END) break;
        object_entry scratch{};
        bool skipped = false;
        if (savefile_transfer_object(&scratch, &skipped) != 0) {
            note_format("Error reading item (%d)", slot);
            return -1;
        }
        // A skipped object takes no slot and does not count towards the pack limit.
        if (skipped) continue;
        if (scratch.k_idx == 0) {
            savefile_note("k_idx is 0");
            return -1;
        }
        // The slot has to be proven in range before it indexes the inventory below.
        if (slot >= INVENTORY_SIZE) {
            savefile_note("Inventory slot is too high.");
            return -1;
        }
        // Pack and stock objects hang in no pile.
        scratch.holder = 0;
        scratch.next_in_pile = 0;
        if (slot >= PACK_SLOTS) {
            // A slot given twice holds the later object.
            if (inventory[slot].k_idx == 0) player->worn_count++;
            copy_object_entry(&inventory[slot], &scratch);
        } else {
            // Pack objects go to the next free place in file order, whatever slot they were saved
            // in: slots 0, 2 and 5 become 0, 1 and 2. This closes the gaps left by skipped
            // objects. The 24th pack object refuses the file.
            if (player->pack_count >= PACK_LIMIT) {
                savefile_note("Too many items in the inventory!");
                return -1;
            }
            copy_object_entry(&inventory[player->pack_count], &scratch);
            player->pack_count++;
        }
    }
    // The carried weight is worked out afresh from the loaded objects. The sum is kept in 32 bits
    // and clamped at the end, so 40000 becomes 32767 instead of wrapping to a negative weight.
    int32_t weight = 0;
    for (const object_entry& o : inventory) weight += o.quantity * o.weight;
    player->carried_weight = static_cast<int16_t>(std::clamp<int32_t>(weight, INT16_MIN, INT16_MAX));
    return 0;
}

// ---------------------------------------------------------------------------
// Messages

int savefile_transfer_messages() {
    if (!reading()) {
        int count = logged_message_count();
        // Age 0 is the newest message, so lowering the count drops the oldest ones.
        if (option_on(option_id::compress_messages)) count = std::min(count, SAVEFILE_COMPRESSED_MESSAGES);
        uint16_t n = static_cast<uint16_t>(count);
        savefile_io_u16(&n);
        // Written from oldest to newest, so that logging them in file order on loading restores
        // their ages.
        for (int age = count - 1; age >= 0; age--) {
            char text[SAVEFILE_MESSAGE_SIZE];
            format_bounded(text, sizeof text, "%s", logged_message_text(age));
            uint16_t type = static_cast<uint16_t>(message_type_of(age));
            savefile_io_string(text, sizeof text);
            savefile_io_u16(&type);
        }
        return 0;
    }
    uint16_t count = 0;
    savefile_io_u16(&count);
    for (int i = 0; i < count; i++) {
        char text[SAVEFILE_MESSAGE_SIZE];
        uint16_t type = 0;
        savefile_io_string(text, sizeof text);
        savefile_io_u16(&type);
        // Checked before logging, so a message cut off by the end of the file never reaches the
        // log; those read before it stay there.
        if (savefile_stream->truncated) return -1;
        log_message(text, type);
    }
    return 0;
}
