#!/usr/bin/env python3
"""Runs the benchmarks behind the player-facing budgets and prints one table.

Each benchmark runs in a process of its own, pinned to one core, so that a
figure never depends on what ran before it. Exit status 1 when a budget is
missed, 2 when a benchmark could not run."""

import datetime
import json
import os
import platform
import subprocess
import sys

MIN_TIME = "0.5"


def processor_model():
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.processor() or "unknown processor"


def pin_to_one_core():
    cores = sorted(os.sched_getaffinity(0))
    os.sched_setaffinity(0, {cores[-1]})


def run(binary, name):
    """The benchmark's JSON record, or None with the reason printed."""
    out = subprocess.run(
        [binary, f"--benchmark_filter=^{name}(/|$)", "--benchmark_format=json", f"--benchmark_min_time={MIN_TIME}"],
        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, preexec_fn=pin_to_one_core, text=True)
    try:
        records = [b for b in json.loads(out.stdout)["benchmarks"] if b.get("run_type", "iteration") == "iteration"]
    except (ValueError, KeyError):
        records = []
    if not records:
        print(f"  {name}: did not run (status {out.returncode})", file=sys.stderr)
        return None
    record = records[0]
    if record.get("error_occurred"):
        print(f"  {name}: {record.get('error_message', 'skipped')}", file=sys.stderr)
        return None
    return record


def ms(record):
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[record["time_unit"]]
    return record["real_time"] * scale


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else "build/quelmire_bench"
    names = ["BM_level_generation_catalog", "BM_startup_cold", "BM_startup_warm", "BM_turn_bytes_idle_hold",
             "BM_turn_bytes_step_lit_corridor", "BM_turn_bytes_step_lit_room", "BM_SavefileSaveFullestLevel",
             "BM_SavefileLoadFullestLevel", "BM_monster_game_turns_200", "BM_play_rest_1000_turns",
             "BM_message_recall_full_log", "BM_pref_dump_10000_lines",
             "BM_world_objects_tick", "BM_damage_carried_objects_23_stacks",
             "BM_stores_birth_stocking", "BM_stores_daily_tick", "BM_quest_reward_fails", "BM_screenshot_html_80x50",
             "BM_monster_browser_key", "BM_kill_count_every_race"]
    area_names = ["BM_destroy_area_radius_15", "BM_quake_area_radius_12", "BM_wreck_area_power_200"]
    names += area_names + ["BM_sense_everything_extended", "BM_light_room_2000_grids", "BM_holy_word_100_in_view",
                           "BM_hidden_strikes_100", "BM_describe_every_effect_kind", "BM_staff_of_power_100_in_view"]
    names += ["BM_spell_list_last_wizard_book", "BM_spell_fail_prismatic", "BM_spell_cast_prismatic_100_monsters",
              "BM_spell_wild_magic_v100"]
    names += ["BM_spell_cast_mana_frenzy_100_monsters", "BM_spell_list_concentrate_light_book",
              "BM_spell_list_feed_off_light_book", "BM_spirits_search_300_monsters"]
    activation_names = ["BM_activation_154_chaos_beams", "BM_activation_164_storm_dance", "BM_activation_254_breath"]
    names += activation_names + ["BM_empower_monsters_150", "BM_hounds_of_chaos_level_20",
                                 "BM_describe_all_activations"]
    names += ["BM_monster_recall_every_sentence", "BM_visible_monsters_200_of_50_races", "BM_ghost_fitting_from_file",
              "BM_ghost_lookup_empty_directory", "BM_level_essences_fullest_level"]
    names += ["BM_build_random_artifacts", "BM_invent_artifact_name"]
    names += ["BM_nearby_objects_200", "BM_dump_summaries_59"]
    got = {name: run(binary, name) for name in names}
    if any(r is None for r in got.values()):
        print("some benchmarks did not run", file=sys.stderr)
        return 2

    rows = []  # figure, measured, budget, ratio (measured / budget), ok

    def budget(figure, measured, shown, limit_text, ratio, ok):
        rows.append((figure, shown, limit_text, ratio, ok))

    gen = got["BM_level_generation_catalog"]
    grids = gen["grids_per_s"]
    budget("level generation", grids, f"{grids:,.0f} grids/s ({grids / 50000:.0f} x 50,000)", ">= 2,500,000 grids/s",
           f"{grids / 2.5e6:.2f} of budget", grids >= 2.5e6)
    cold, warm = ms(got["BM_startup_cold"]), ms(got["BM_startup_warm"])
    budget("start-up", warm / cold, f"warm {warm:.3f} ms, cold {cold:.3f} ms", "warm <= cold / 10",
           f"{warm / cold:.3f}", warm <= cold / 10)
    idle = got["BM_turn_bytes_idle_hold"]["bytes_per_turn"]
    budget("idle refresh", idle, f"{idle:.0f} bytes", "0 bytes", f"{idle:.0f}", idle == 0)
    corridor = got["BM_turn_bytes_step_lit_corridor"]["bytes_per_step"]
    room = got["BM_turn_bytes_step_lit_room"]["bytes_per_step"]
    worst_step = max(corridor, room)
    budget("one step", worst_step, f"corridor {corridor:.0f}, room {room:.0f} bytes", "<= 200 bytes each",
           f"{worst_step / 200:.2f}", worst_step <= 200)
    save, load = ms(got["BM_SavefileSaveFullestLevel"]), ms(got["BM_SavefileLoadFullestLevel"])
    budget("save and load", max(save, load), f"save {save:.2f} ms, load {load:.2f} ms", "<= 10 ms each",
           f"{max(save, load) / 10:.2f}", save <= 10 and load <= 10)
    turn200 = ms(got["BM_monster_game_turns_200"])
    budget("a turn with 200 monsters", turn200, f"{turn200:.3f} ms", "<= 1 ms", f"{turn200:.2f}", turn200 <= 1)
    recall = ms(got["BM_message_recall_full_log"])
    budget("message history", recall, f"{recall:.3f} ms (2047 messages: a page and a find)", "<= 5 ms",
           f"{recall / 5:.2f}", recall <= 5)
    dump = ms(got["BM_pref_dump_10000_lines"])
    budget("pref dump", dump, f"{dump:.3f} ms (into 10,000 lines)", "<= 30 ms", f"{dump / 30:.2f}", dump <= 30)
    shot = ms(got["BM_screenshot_html_80x50"])
    budget("screenshot", shot, f"{shot:.3f} ms (80 x 50 HTML, five dumps, every redraw)", "<= 50 ms",
           f"{shot / 50:.2f}", shot <= 50)
    browser = got["BM_monster_browser_key"]
    key = ms(browser) / browser.get("keys", 1)
    budget("monster browser key", key, f"{key:.3f} ms (every race known)", "<= 2 ms", f"{key / 2:.2f}", key <= 2)
    kills = ms(got["BM_kill_count_every_race"])
    budget("kill count", kills, f"{kills:.3f} ms (every race killed)", "<= 20 ms", f"{kills / 20:.2f}", kills <= 20)
    area = [ms(got[n]) for n in area_names]
    budget("destruction, quake, wreck", max(area), "r15 {:.3f}, r12 {:.3f}, p200 {:.3f} ms".format(*area),
           "<= 1 ms each", f"{max(area):.2f}", max(area) <= 1)
    sense = ms(got["BM_sense_everything_extended"])
    budget("detect everything, extended", sense, f"{sense:.3f} ms", "<= 0.3 ms", f"{sense / 0.3:.2f}", sense <= 0.3)
    lit = ms(got["BM_light_room_2000_grids"])
    budget("light a 2000-grid room", lit, f"{lit:.3f} ms", "<= 1 ms", f"{lit:.2f}", lit <= 1)
    holy, strikes = ms(got["BM_holy_word_100_in_view"]), ms(got["BM_hidden_strikes_100"])
    budget("holy word on 100 in view", holy / strikes, f"{holy:.3f} ms, 100 strikes {strikes:.3f} ms",
           "<= 2.2 x 100 strikes", f"{holy / strikes / 2.2:.2f}", holy <= 2.2 * strikes)
    objects_tick = ms(got["BM_world_objects_tick"]) * 1000
    budget("world processing of objects", objects_tick, f"{objects_tick:.1f} us (47 slots, 1024 level objects)",
           "<= 20 us", f"{objects_tick / 20:.2f}", objects_tick <= 20)
    carried = ms(got["BM_damage_carried_objects_23_stacks"]) * 1000
    budget("harm to 23 carried stacks", carried, f"{carried:.1f} us", "<= 50 us", f"{carried / 50:.2f}",
           carried <= 50)
    spell_list = got["BM_spell_list_last_wizard_book"]
    list_ms, list_cells = ms(spell_list), spell_list["cells_sent_unchanged"]
    budget("a book's spell list", list_ms, f"{list_ms:.4f} ms, {list_cells:.0f} cells unchanged",
           "<= 0.2 ms, 0 cells", f"{list_ms / 0.2:.2f}", list_ms <= 0.2 and list_cells == 0)
    fail_us = ms(got["BM_spell_fail_prismatic"]) * 1000
    budget("a spell's failure chance", fail_us, f"{fail_us:.2f} us", "<= 20 us", f"{fail_us / 20:.2f}", fail_us <= 20)
    storm = ms(got["BM_spell_cast_prismatic_100_monsters"])
    budget("Prismatic Armageddon, 100 monsters", storm, f"{storm:.2f} ms", "<= 100 ms", f"{storm / 100:.2f}",
           storm <= 100)
    wild = ms(got["BM_spell_wild_magic_v100"])
    budget("wild magic at severity 100", wild, f"{wild:.2f} ms", "<= 50 ms", f"{wild / 50:.2f}", wild <= 50)
    frenzy = ms(got["BM_spell_cast_mana_frenzy_100_monsters"])
    budget("Mana Frenzy, 100 monsters", frenzy, f"{frenzy:.2f} ms", "<= 150 ms", f"{frenzy / 150:.2f}", frenzy <= 150)
    light_names = ("BM_spell_list_concentrate_light_book", "BM_spell_list_feed_off_light_book")
    light_lists = [ms(got[n]) for n in light_names]
    light_cells = sum(got[n]["cells_sent_unchanged"] for n in light_names)
    budget("a list with a light estimate", max(light_lists),
           "Concentrate Light {:.4f}, Feed off Light {:.4f} ms, {:.0f} cells unchanged".format(*light_lists,
                                                                                            light_cells),
           "<= 0.5 ms each, 0 cells", f"{max(light_lists) / 0.5:.2f}", max(light_lists) <= 0.5 and light_cells == 0)
    spirits = got["BM_spirits_search_300_monsters"]
    spirits_us = ms(spirits) * 1000
    budget("Invoke Spirits' search, full list", spirits_us, f"{spirits_us:.2f} us ({spirits['monsters']:.0f} monsters)",
           "<= 50 us", f"{spirits_us / 50:.2f}", spirits_us <= 50)
    described = ms(got["BM_describe_every_effect_kind"])
    budget("describe every device and one-shot kind", described, f"{described:.3f} ms", "<= 1 ms", f"{described:.2f}",
           described <= 1)
    staff = ms(got["BM_staff_of_power_100_in_view"])
    budget("a staff of power on 100 in view", staff, f"{staff:.3f} ms (one player turn)", "<= 5 ms", f"{staff / 5:.2f}",
           staff <= 5)
    beams, dance, breath = (ms(got[n]) for n in activation_names)
    worst = max(beams / 5, dance / 3, breath / 1)
    budget("activations on 150 in view", worst, f"154 {beams:.3f}, 164 {dance:.3f}, 254 {breath:.3f} ms",
           "<= 5, 3 and 1 ms", f"{worst:.2f}", beams <= 5 and dance <= 3 and breath <= 1)
    empower = ms(got["BM_empower_monsters_150"])
    budget("dark empowerment, 150 in view", empower, f"{empower:.3f} ms", "<= 5 ms", f"{empower / 5:.2f}",
           empower <= 5)
    chaos = ms(got["BM_hounds_of_chaos_level_20"])
    budget("chaos storm at level 20", chaos, f"{chaos:.3f} ms (mean of 64 storms)", "<= 20 ms", f"{chaos / 20:.2f}",
           chaos <= 20)
    activation_texts = ms(got["BM_describe_all_activations"])
    budget("describe all 255 activations", activation_texts, f"{activation_texts:.3f} ms", "<= 0.5 ms",
           f"{activation_texts / 0.5:.2f}", activation_texts <= 0.5)
    recall_us = ms(got["BM_monster_recall_every_sentence"]) * 1000
    budget("monster recall, every sentence", recall_us, f"{recall_us:.1f} us (80 x 50 sub-window)", "<= 200 us",
           f"{recall_us / 200:.2f}", recall_us <= 200)
    seen = got["BM_visible_monsters_200_of_50_races"]
    seen_us, seen_allocations = ms(seen) * 1000, seen["allocations_per_call"]
    budget("visible-monster list, 200 of 50 races", seen_us,
           f"{seen_us:.1f} us, {seen_allocations:.0f} allocations a call", "<= 100 us, 0 allocations",
           f"{seen_us / 100:.2f}", seen_us <= 100 and seen_allocations == 0)
    fit_us = ms(got["BM_ghost_fitting_from_file"]) * 1000
    lookup = ms(got["BM_ghost_lookup_empty_directory"])
    worst_ghost = max(fit_us / 100, lookup / 2)
    budget("a ghost from its bone file", worst_ghost, f"fitting {fit_us:.1f} us, 200 failed opens {lookup:.3f} ms",
           "<= 100 us, <= 2 ms", f"{worst_ghost:.2f}", fit_us <= 100 and lookup <= 2)
    essences = got["BM_level_essences_fullest_level"]
    essences_ms = ms(essences)
    budget("essences of a new level", essences_ms,
           f"{essences_ms:.3f} ms ({essences['monsters']:.0f} monsters, {essences['objects']:.0f} objects)",
           "<= 0.5 ms", f"{essences_ms / 0.5:.2f}", essences_ms <= 0.5)
    build = ms(got["BM_build_random_artifacts"])
    budget("random artifacts", build, f"{build:.3f} ms ({got['BM_build_random_artifacts']['designs']:.0f} designs)",
           "<= 10 ms", f"{build / 10:.2f}", build <= 10)
    invented = got["BM_invent_artifact_name"]["items_per_second"]
    budget("invented names", invented, f"{invented:,.0f} names/s", ">= 100,000 names/s",
           f"{invented / 1e5:.2f} of budget", invented >= 1e5)
    nearby = got["BM_nearby_objects_200"]
    nearby_ms, nearby_cells = ms(nearby), nearby["cells_sent_unchanged"]
    budget("nearby objects, 200 in view", nearby_ms, f"{nearby_ms:.3f} ms, {nearby_cells:.0f} cells unchanged",
           "<= 0.5 ms, 0 cells", f"{nearby_ms / 0.5:.2f}", nearby_ms <= 0.5 and nearby_cells == 0)
    summaries = ms(got["BM_dump_summaries_59"])
    budget("a dump's object summaries", summaries, f"{summaries:.3f} ms (59 objects)", "<= 2 ms",
           f"{summaries / 2:.2f}", summaries <= 2)

    cores = os.cpu_count()
    print(f"Quelmire benchmarks: {cores} cores, {processor_model()}, {datetime.datetime.now():%Y-%m-%d %H:%M}"
          " (each figure on one core)")
    width = max(len(r[0]) for r in rows)
    measured_width = max(len(r[1]) for r in rows)
    limit_width = max(len(r[2]) for r in rows)
    print(f"{'figure':<{width}}  {'measured':<{measured_width}}  {'budget':<{limit_width}}  ratio   result")
    for figure, shown, limit, ratio, ok in rows:
        print(f"{figure:<{width}}  {shown:<{measured_width}}  {limit:<{limit_width}}  {ratio:<6}  "
              f"{'ok' if ok else 'MISSED'}")
    print()
    print(f"levels per second: {gen['levels_per_s']:,.0f}")
    print(f"slowest catalog level: seed {gen['slowest_seed']:.0f}, depth {gen['slowest_depth']:.0f}, "
          f"{gen['slowest_level_ms']:.2f} ms")
    print(f"largest count of a capped generation loop: {gen['largest_capped_loop']:.0f}")
    print(f"bone files that did not open per catalog run: {gen['bone_opens_failed_per_run']:.0f}")
    print(f"fullest save: {got['BM_SavefileSaveFullestLevel']['file_bytes']:,.0f} bytes")
    rest = got["BM_play_rest_1000_turns"]
    print(f"worst player turn of a 1000-turn rest ({rest['monsters']:.0f} monsters): "
          f"{rest['worst_player_turn_us'] / 1000:.3f} ms")
    return 0 if all(r[4] for r in rows) else 1


if __name__ == "__main__":
    sys.exit(main())
