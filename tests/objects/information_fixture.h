#pragma once
// The shipped objects on the headless main window, with the text sink
// recorded, and plain objects whose kind carries nothing of its own.

#include "objects_fixture.h"

#include <string>

#include "core/terminal.h"
#include "ui/text_output.h"
#include "display_support.h"

class information_test : public objects_test {
protected:
    void SetUp() override {
        objects_test::SetUp();
        ASSERT_TRUE(open_headless_display());
        terminal_clear();
        saved_kind_text = object_kind_text;
        saved_ego_text = ego_item_text;
        saved_artifact_text = artifact_text;
        recorded().clear();
        text_output_hook = [](uint8_t, const char* text) { recorded() += text; };
        player->power = 10;
    }
    void TearDown() override {
        text_output_hook = wrap_text_on_screen;
        object_kind_text = saved_kind_text;
        ego_item_text = saved_ego_text;
        artifact_text = saved_artifact_text;
        close_dos_display();
        reset_color_table();
        objects_test::TearDown();
    }

    static std::string& recorded() {
        static std::string s;
        return s;
    }

    // A known and fully known object of the first kind of (type, sub-type),
    // the kind stripped of its flags and pvals.
    static object_entry plain(int type, int sub_type) {
        object_entry o = make(stripped_kind(type, sub_type));
        o.knowledge = static_cast<uint8_t>(object_knowledge.known | object_knowledge.fully_known);
        return o;
    }

    char* saved_kind_text = nullptr;
    char* saved_ego_text = nullptr;
    char* saved_artifact_text = nullptr;
};
