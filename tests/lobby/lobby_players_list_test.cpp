/*
 * Tests LobbyPlayersList, which keeps one LobbyPlayer row per player id inside its
 * "PlayersContainer" child and places each row at a fixed vertical pitch according to its slot.
 * The fixture builds that node pair, adds rows through the list and reads the container's children
 * back in child order, which the tests treat as the on-screen order. The cases cover slot stacking
 * and gap closing on removal, freeing of removed rows after an engine iteration, and sorting owner
 * first then by ascending id. They also cover owner and lock state of the row buttons, readiness,
 * the offline single row, and forwarding of row signals with the row's id.
 */
#include "support/lobby_rows_fixture.hpp"

#include "util/gd_colours.h"

#include <godot_cpp/classes/button.hpp>
#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/slider.hpp>
#include <godot_cpp/classes/texture_rect.hpp>
#include <godot_cpp/core/object.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

using namespace godot;
using lobby_test::row_name;

// Expected row offsets are multiples of this value: the row in slot n sits at y = n * PITCH.
constexpr float PITCH = static_cast<float>(LobbyPlayersList::ROW_HEIGHT);

// The list as the lobby scene holds it: "PlayersContainer" inside, the rows in there.
class LobbyPlayersListTest : public lobby_test::LobbyRowsTest {
protected:
    // The container must be the list's child, carrying the name the list looks up, before the list
    // enters the tree, because every row the list creates goes into it.
    void SetUp() override {
        LobbyRowsTest::SetUp();
        list = memnew(LobbyPlayersList);
        list->set_name(LobbyPlayersList::NODE_NAME);
        container = memnew(Control);
        container->set_name(LobbyPlayersList::PLAYERS_CONTAINER_NAME);
        list->add_child(container);
        engine.add_to_root(list);
    }

    // Rows are made by the list itself, so the list assigns the slot, and the setters chain by
    // returning the row. A missing row records a non-fatal failure and yields nullptr so the test
    // goes on.
    LobbyPlayer *add_row(std::int64_t id, bool owner = false) {
        LobbyPlayer *row = list->add_lobby_player();
        if (row == nullptr) {
            ADD_FAILURE() << "no row for " << id;
            return nullptr;
        }
        return row->set_player_id(id)->set_is_lobby_owner(owner);
    }

    // Adds rows in vector order, so the first id takes slot 0, the second slot 1, and so on.
    void add_rows(const std::vector<std::int64_t> &ids) {
        for (const std::int64_t id : ids) {
            add_row(id);
        }
    }

    // The ids of the container's rows in child order.
    [[nodiscard]] std::vector<std::int64_t> ids_in_order() const {
        // Every child must be a LobbyPlayer here; the test that adds a plain Control to the
        // container never calls this.
        std::vector<std::int64_t> ids;
        for (int32_t i = 0; i < container->get_child_count(); ++i) {
            ids.push_back(Object::cast_to<LobbyPlayer>(container->get_child(i))->get_player_id());
        }
        return ids;
    }

    // Reads each child's position as the list placed it, so after a sort or removal it shows
    // whether slots were reassigned.
    [[nodiscard]] std::vector<float> rows_y() const {
        std::vector<float> ys;
        for (int32_t i = 0; i < container->get_child_count(); ++i) {
            ys.push_back(Object::cast_to<Control>(container->get_child(i))->get_position().y);
        }
        return ys;
    }

    // Only update_players_container_height and the reset paths change this value; adding a row
    // leaves it as it was.
    [[nodiscard]] float list_height() const { return list->get_custom_minimum_size().y; }

    // Turns the list's optional lookup into nullptr for an id without a row, so callers can
    // compare pointers directly.
    LobbyPlayer *row_of(std::int64_t id) const {
        const std::optional<LobbyPlayer *> row = list->get_lobby_player(id);
        return row.value_or(nullptr);
    }

    // Looks the button up by node name under the row, so the name constants must match the row
    // scene.
    static bool is_enabled(const LobbyPlayer *row, const char *button) {
        return !row->get_node<Button>(NodePath(button))->is_disabled();
    }

    // Whether the kick and make-owner buttons are enabled on each row, in child order.
    [[nodiscard]] std::vector<bool> ownership_buttons() const {
        // The kick and make-owner buttons must agree on each row; a mismatch fails the test for
        // that row, while only the kick state is collected.
        std::vector<bool> enabled;
        list->for_each_player([&enabled](LobbyPlayer *row) {
            const bool kick = is_enabled(row, LobbyPlayer::KICK_BUTTON_NAME);
            EXPECT_EQ(kick, is_enabled(row, LobbyPlayer::OWNER_BUTTON_NAME)) << "row " << row->get_player_id();
            enabled.push_back(kick);
        });
        return enabled;
    }

    LobbyPlayersList *list = nullptr;
    Control *container = nullptr;
};

// --- Rows, slots and height ---------------------------------------------------------------------

TEST_F(LobbyPlayersListTest, EmptyListHasNoHeightNoFirstRowAndIsNotReady) {
    // With no rows the list reports not ready, so an empty room never counts as everyone ready,
    // and updating the height gives exactly zero.
    list->update_players_container_height();
    EXPECT_EQ(list_height(), 0.0f);
    EXPECT_FALSE(list->is_everyone_ready());
    EXPECT_EQ(list->get_first_lobby_player(), nullptr);
    EXPECT_EQ(list->get_player_count(), 0);
    EXPECT_FALSE(list->get_lobby_player(0).has_value());
    EXPECT_TRUE(list->get_current_players().empty());
}

TEST_F(LobbyPlayersListTest, RowsStackAtTheFixedPitchAndRemovalClosesTheGap) {
    add_rows({1, 2, 3});
    EXPECT_EQ(rows_y(), (std::vector<float>{0.0f, PITCH, 2 * PITCH}));
    EXPECT_EQ(list_height(), 0.0f) << "adding leaves the height to the lobby";
    // The expected heights are 496 for three rows, 329 for two and 162 for the offline single row:
    // each row adds 167.
    list->update_players_container_height();
    EXPECT_FLOAT_EQ(list_height(), 496.0f);
    EXPECT_EQ(list->get_player_count(), 3);
    EXPECT_EQ(list->get_current_players(), (std::unordered_set<std::int64_t>{1, 2, 3}));

    // Row 3 moves from 2 * PITCH up to PITCH, and the child order keeps 1 before 3.
    list->remove_lobby_player(2);
    EXPECT_EQ(ids_in_order(), (std::vector<std::int64_t>{1, 3}));
    EXPECT_EQ(rows_y(), (std::vector<float>{0.0f, PITCH}));
    EXPECT_EQ(list->get_player_count(), 2);
    EXPECT_FALSE(list->has_lobby_player(2));
    list->update_players_container_height();
    EXPECT_FLOAT_EQ(list_height(), 329.0f);

    // A new row takes the next free slot.
    add_row(4);
    EXPECT_EQ(rows_y(), (std::vector<float>{0.0f, PITCH, 2 * PITCH}));

    // Removing id 42, which has no row, must neither change the rows nor log anything.
    list->remove_lobby_player(42);
    EXPECT_EQ(ids_in_order(), (std::vector<std::int64_t>{1, 3, 4}));
    EXPECT_EQ(list->get_player_count(), 3);
    EXPECT_TRUE(engine.log_messages().empty()) << "an unknown id changes nothing, silently";
}

TEST_F(LobbyPlayersListTest, RemovedAndClearedRowsAreFreedAndTheCountRestarts) {
    add_rows({1, 2, 3});
    // The instance id is taken before removal because the pointer can dangle afterwards; an
    // ObjectDB lookup by id returns null once the object is freed.
    const ObjectID removed_id(row_of(2)->get_instance_id());
    list->remove_lobby_players({2, 3});
    // Rows are freed only after an engine iteration, so the instance check comes after one.
    engine.iterations(1);
    EXPECT_EQ(ObjectDB::get_instance(removed_id), nullptr);
    EXPECT_EQ(ids_in_order(), std::vector<std::int64_t>{1});

    list->update_players_container_height();
    const ObjectID last_id(row_of(1)->get_instance_id());
    // set_loading empties the container at once and resets the count and height, while the row
    // objects themselves are gone only after the next iteration.
    list->set_loading();
    EXPECT_EQ(container->get_child_count(), 0);
    EXPECT_EQ(list->get_player_count(), 0);
    EXPECT_EQ(list_height(), 0.0f);
    engine.iterations(1);
    EXPECT_EQ(ObjectDB::get_instance(last_id), nullptr);

    // After the reset the next row starts again at slot 0, so no slot count survives the clear.
    add_row(9);
    EXPECT_EQ(rows_y(), std::vector<float>{0.0f});
}

TEST_F(LobbyPlayersListTest, GetOrCreateMakesOneRowPerId) {
    // Asking twice for id 7 must return the same row, and that row's node name is the id in
    // decimal, "7".
    LobbyPlayer *first = list->get_or_create_lobby_player(7);
    LobbyPlayer *second = list->get_or_create_lobby_player(7);
    EXPECT_EQ(first, second);
    EXPECT_EQ(container->get_child_count(), 1);
    EXPECT_EQ(list->get_player_count(), 1);
    EXPECT_EQ(first->get_name(), StringName("7"));
    EXPECT_EQ(list->get_first_lobby_player(), first);
}

TEST_F(LobbyPlayersListTest, ChildNamedAfterAnIdThatIsNoRowIsLoggedAndNotReturned) {
    add_row(1);
    // This plain Control is named like a row, so has_lobby_player matches it by name.
    // get_lobby_player tries the cast, fails, logs one ERROR and returns nothing, and
    // get_current_players skips the Control too.
    Control *stranger = memnew(Control);
    stranger->set_name("8");
    container->add_child(stranger);

    EXPECT_TRUE(list->has_lobby_player(8));
    EXPECT_FALSE(list->get_lobby_player(8).has_value());
    EXPECT_EQ(engine.count_log_messages("Failed to cast the player id 8 to LobbyPlayer", "ERROR"), 1U);
    EXPECT_EQ(list->get_current_players(), std::unordered_set<std::int64_t>{1});
}

// --- Order ----------------------------------------------------------------------------------------

struct SortCase {
    // One sort scenario: the ids added in this order, the optional owner, and the child order
    // expected after sort().
    const char *name;
    std::vector<std::int64_t> added;
    std::optional<std::int64_t> owner;
    std::vector<std::int64_t> sorted;
};

// Gives gtest the case's name when it prints a parameter.
void PrintTo(const SortCase &row, std::ostream *out) {
    *out << row.name;
}

class LobbyPlayersListSortTest : public LobbyPlayersListTest, public ::testing::WithParamInterface<SortCase> {};

TEST_P(LobbyPlayersListSortTest, OwnerComesFirstThenAscendingIdsInTheSameSlots) {
    const SortCase &param = GetParam();
    add_rows(param.added);
    if (param.owner.has_value()) {
        list->make_lobby_owner(*param.owner);
    }
    // Slots are captured before sorting: sort must reorder the children yet hand back the same y
    // positions in the same order.
    const std::vector<float> slots = rows_y();

    list->sort();

    EXPECT_EQ(ids_in_order(), param.sorted);
    EXPECT_EQ(rows_y(), slots) << "the child order is the order on screen";
    // An iteration between the two sorts lets deferred work run, so the second sort sees the
    // settled tree.
    engine.iterations(1);
    list->sort();
    EXPECT_EQ(ids_in_order(), param.sorted) << "sorting again changes nothing";
}

// For example, "owner_in_the_middle" adds {1, 2, 8, 3, 4} with owner 8 and expects {8, 1, 2, 3,
// 4}: the owner first and the rest ascending. "empty" checks that sort copes with no rows.
INSTANTIATE_TEST_SUITE_P(Rows, LobbyPlayersListSortTest,
                         ::testing::Values(SortCase{"owner_first_then_ids", {2, 9, 5}, 5, {5, 2, 9}},
                                           SortCase{"owner_with_the_largest_id", {2, 9}, 9, {9, 2}},
                                           SortCase{"no_owner", {5, 3, 9}, std::nullopt, {3, 5, 9}},
                                           SortCase{"already_sorted", {1, 4, 6}, 1, {1, 4, 6}},
                                           SortCase{"last_row_to_the_top", {2, 3, 4, 1}, std::nullopt, {1, 2, 3, 4}},
                                           SortCase{"first_row_to_the_bottom", {9, 2, 3, 4}, std::nullopt, {2, 3, 4, 9}},
                                           SortCase{"reversed", {6, 5, 4, 3}, std::nullopt, {3, 4, 5, 6}},
                                           SortCase{"owner_in_the_middle", {1, 2, 8, 3, 4}, 8, {8, 1, 2, 3, 4}},
                                           SortCase{"one_row", {3}, 3, {3}}, SortCase{"empty", {}, std::nullopt, {}}),
                         row_name<SortCase>);

// Any order of rows, any owner: one sort gives owner first then ascending ids, in the slots the
// rows had, with the child order matching.
TEST_F(LobbyPlayersListTest, SortOrdersEveryPermutation) {
    std::vector<std::int64_t> ids{3, 7, 11, 12, 20, 31, 44};
    // A fixed seed makes the 40 shuffles the same on every run.
    std::mt19937 shuffle(23);
    for (int round = 0; round < 40; ++round) {
        // clear_players followed by an iteration frees the previous round's rows, so each round
        // starts from slot 0 with seven fresh rows.
        list->clear_players();
        engine.iterations(1);
        std::shuffle(ids.begin(), ids.end(), shuffle);
        add_rows(ids);
        // The owner walks through the shuffled positions: round 0 takes the first id, and round 7
        // takes the first again.
        const std::int64_t owner = ids[static_cast<std::size_t>(round) % ids.size()];
        list->make_lobby_owner(owner);

        list->sort();

        std::vector<std::int64_t> expected = ids;
        std::sort(expected.begin(), expected.end());
        // Rotating the one-element range [owner, owner + 1) to the front moves only the owner.
        // Sorted {3, 7, 11, 12, 20, 31, 44} with owner 12 becomes {12, 3, 7, 11, 20, 31, 44}.
        std::rotate(expected.begin(), std::find(expected.begin(), expected.end(), owner),
                    std::find(expected.begin(), expected.end(), owner) + 1);
        ASSERT_EQ(ids_in_order(), expected) << "round " << round;
        // Seven ids fill seven slots, from 0 through 6 * PITCH.
        ASSERT_EQ(rows_y(), (std::vector<float>{0.0f, PITCH, 2 * PITCH, 3 * PITCH, 4 * PITCH, 5 * PITCH, 6 * PITCH}));
    }
    // An empty filter counts all engine errors, so any error across the 40 rounds fails the test.
    EXPECT_EQ(engine.count_engine_errors(""), 0U);
}

struct RemovalCase {
    const char *name;
    // The ids removed in one call, unknown ones allowed; left is the child order expected
    // afterwards.
    std::unordered_set<std::int64_t> removed;
    std::vector<std::int64_t> left;
};

void PrintTo(const RemovalCase &row, std::ostream *out) {
    *out << row.name;
}

class LobbyPlayersListRemovalTest : public LobbyPlayersListTest, public ::testing::WithParamInterface<RemovalCase> {};

// Removing several rows at once closes every gap: the rows left stack from the top in their order.
TEST_P(LobbyPlayersListRemovalTest, RowsLeftCloseUpInOrder) {
    add_rows({1, 2, 3, 4, 5});

    list->remove_lobby_players(GetParam().removed);

    EXPECT_EQ(ids_in_order(), GetParam().left);
    std::vector<float> stacked;
    // Each remaining row is expected at its index times PITCH, so three rows left give 0, PITCH
    // and 2 * PITCH.
    for (std::size_t slot = 0; slot < GetParam().left.size(); ++slot) {
        stacked.push_back(static_cast<float>(slot) * PITCH);
    }
    EXPECT_EQ(rows_y(), stacked);
    EXPECT_EQ(list->get_player_count(), static_cast<std::int32_t>(GetParam().left.size()));
}

// In "with_unknown_ids", 42 and 77 have no row and are skipped while 3 is removed.
INSTANTIATE_TEST_SUITE_P(Ids, LobbyPlayersListRemovalTest,
                         ::testing::Values(RemovalCase{"none", {}, {1, 2, 3, 4, 5}},
                                           RemovalCase{"first_and_last", {1, 5}, {2, 3, 4}},
                                           RemovalCase{"every_other", {2, 4}, {1, 3, 5}},
                                           RemovalCase{"with_unknown_ids", {3, 42, 77}, {1, 2, 4, 5}},
                                           RemovalCase{"all", {1, 2, 3, 4, 5}, {}}),
                         row_name<RemovalCase>);

TEST_F(LobbyPlayersListTest, SortKeepsTheSlotsLeftByARemoval) {
    // Removing 8 from slot 0 moves 6 and 4 up one slot. Sorting then swaps them within slots 0 and
    // PITCH rather than reusing the slot that 8 left.
    add_rows({8, 6, 4});
    list->remove_lobby_player(8);
    list->sort();
    EXPECT_EQ(ids_in_order(), (std::vector<std::int64_t>{4, 6}));
    EXPECT_EQ(rows_y(), (std::vector<float>{0.0f, PITCH}));
}

// --- Ownership, locking and readiness --------------------------------------------------------------

TEST_F(LobbyPlayersListTest, MakeLobbyOwnerMovesTheIconAndTellsWhetherItMoved) {
    add_rows({1, 2, 3});
    // Collects each row's owner flag in child order.
    const auto owners = [this] {
        std::vector<bool> shown;
        list->for_each_player([&shown](LobbyPlayer *row) { shown.push_back(row->is_lobby_owner()); });
        return shown;
    };

    // The return value says whether ownership moved: true for a new owner, false when the id
    // already owns the lobby.
    EXPECT_TRUE(list->make_lobby_owner(2));
    EXPECT_EQ(owners(), (std::vector<bool>{false, true, false}));
    EXPECT_FALSE(list->make_lobby_owner(2)) << "already the owner";
    EXPECT_EQ(owners(), (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(list->make_lobby_owner(3));
    EXPECT_EQ(owners(), (std::vector<bool>{false, false, true}));
    // An id without a row still returns true and takes the flag from row 3, leaving no row marked.
    EXPECT_TRUE(list->make_lobby_owner(99)) << "nobody had it";
    EXPECT_EQ(owners(), (std::vector<bool>{false, false, false}));
}

TEST_F(LobbyPlayersListTest, OwnershipButtonsSpareTheOwnerUntilUnlocked) {
    add_rows({1, 3, 5});

    // enable_ownership(3) enables kick and make-owner on every row except the row of owner 3.
    list->enable_ownership(3);
    EXPECT_EQ(ownership_buttons(), (std::vector<bool>{true, false, true}));
    list->disable_ownership();
    EXPECT_EQ(ownership_buttons(), (std::vector<bool>{false, false, false}));
    // enable_ownership returns the list, so lock_ui(false) chains onto it; unlocking enables the
    // owner's buttons too.
    list->enable_ownership(3)->lock_ui(false);
    EXPECT_EQ(ownership_buttons(), (std::vector<bool>{true, true, true}));

    // Locking disables the ownership buttons and each row's ready button.
    list->lock_ui(true);
    EXPECT_EQ(ownership_buttons(), (std::vector<bool>{false, false, false}));
    list->for_each_player([](LobbyPlayer *row) {
        EXPECT_FALSE(is_enabled(row, LobbyPlayer::READY_BUTTON_NAME)) << row->get_player_id();
    });
}

TEST_F(LobbyPlayersListTest, EveryoneIsReadyOnlyWhenEveryRowIs) {
    add_rows({1, 2});
    row_of(1)->set_is_ready(true);
    EXPECT_FALSE(list->is_everyone_ready());
    row_of(2)->set_is_ready(true);
    EXPECT_TRUE(list->is_everyone_ready());
    // A new row starts not ready, so one addition turns the answer back to false.
    add_row(3);
    EXPECT_FALSE(list->is_everyone_ready());
}

TEST_F(LobbyPlayersListTest, OfflineListIsTheLocalOwnerAloneAndNotReady) {
    add_rows({4, 5});
    // set_offline replaces rows 4 and 5 with one row of id 0 and sets the list height itself,
    // unlike adding a row.
    list->set_offline(String::utf8("Zoë"), 1);

    ASSERT_EQ(ids_in_order(), std::vector<std::int64_t>{0});
    LobbyPlayer *row = list->get_first_lobby_player();
    EXPECT_TRUE(row->is_local_authority());
    EXPECT_TRUE(row->is_lobby_owner());
    EXPECT_FALSE(row->is_ready());
    EXPECT_EQ(row->get_player_name(), String::utf8("Zoë"));
    EXPECT_EQ(row->get_level(), 1);
    const auto *status = row->get_node<Label>(NodePath(LobbyPlayer::STATUS_LABEL_NAME));
    EXPECT_EQ(status->get_text(), String("Not ready"));
    EXPECT_EQ(status->get_theme_color("font_color"), GDColours::RED);
    EXPECT_TRUE(is_enabled(row, LobbyPlayer::READY_BUTTON_NAME));
    EXPECT_FALSE(is_enabled(row, LobbyPlayer::KICK_BUTTON_NAME));
    EXPECT_FALSE(is_enabled(row, LobbyPlayer::OWNER_BUTTON_NAME));
    EXPECT_EQ(row->get_node<Label>(NodePath(LobbyPlayer::OUTPUT_BOOST_LABEL_PATH))->get_text(), String("Volume"));
    // One row gives 162, following the same per-row step as the three- and two-row heights.
    EXPECT_FLOAT_EQ(list_height(), 162.0f);
    EXPECT_EQ(list->get_player_count(), 1);
}

// --- Signals passed on --------------------------------------------------------------------------

enum class Action { KICK, READY, MAKE_OWNER, TAP_AVATAR, SLIDE_VOLUME };

// One forwarding case: the user action on a row and the single signal line the list must emit for
// it.
struct ForwardCase {
    const char *name;
    Action action;
    std::string emitted;
};

void PrintTo(const ForwardCase &row, std::ostream *out) {
    *out << row.name;
}

class LobbyPlayersListForwardTest : public LobbyPlayersListTest, public ::testing::WithParamInterface<ForwardCase> {
protected:
    // Drives the row's own control through the fixture's user input, then runs one iteration so
    // the signal reaches the list and the listener.
    void act_on(LobbyPlayer *row, Action action) {
        switch (action) {
            case Action::KICK:
                user.click_on(row->get_node<Button>(NodePath(LobbyPlayer::KICK_BUTTON_NAME)));
                break;
            case Action::READY:
                user.click_on(row->get_node<Button>(NodePath(LobbyPlayer::READY_BUTTON_NAME)));
                break;
            case Action::MAKE_OWNER:
                user.click_on(row->get_node<Button>(NodePath(LobbyPlayer::OWNER_BUTTON_NAME)));
                break;
            case Action::TAP_AVATAR:
                user.tap_on(row->get_node<TextureRect>(NodePath(LobbyPlayer::AVATAR_IMAGE_NAME)));
                break;
            case Action::SLIDE_VOLUME:
                // Clicks the slider at 0.6 of its track; the matching case expects the volume
                // signal to carry 1.5.
                user.click_slider(row->get_node<Slider>(NodePath(LobbyPlayer::OUTPUT_BOOST_SLIDER_PATH)), 0.6);
                break;
        }
        engine.iterations(1);
    }
};

// The lobby connects to the list alone: what a user does on any row comes out of the list
// unchanged, carrying that row's id.
TEST_P(LobbyPlayersListForwardTest, RowSignalsComeOutOfTheListWithTheRowId) {
    const ForwardCase &param = GetParam();
    add_rows({2, 6, 4});
    // Row 4 starts at character 3, and the avatar case expects character_changed to carry 4 after
    // one tap.
    row_of(4)->set_character_id(3);
    // Sorting first puts row 4 in the middle slot, between 2 and 6, so the action lands on a row
    // that is neither first nor last.
    list->sort();
    // Listening starts after setup, so only the acted-on signal is recorded, and exactly one line
    // is expected.
    signals.listen_to_row_signals(list);

    act_on(row_of(4), param.action);

    EXPECT_EQ(signals.lines, std::vector<std::string>{param.emitted});
}

INSTANTIATE_TEST_SUITE_P(Actions, LobbyPlayersListForwardTest,
                         ::testing::Values(ForwardCase{"kick", Action::KICK, "kick_button_pressed(4)"},
                                           ForwardCase{"ready", Action::READY, "ready_button_pressed(4)"},
                                           ForwardCase{"make_owner", Action::MAKE_OWNER, "owner_button_pressed(4)"},
                                           ForwardCase{"avatar", Action::TAP_AVATAR, "character_changed(4, 4)"},
                                           ForwardCase{"volume", Action::SLIDE_VOLUME, "mic_volume_changed(4, 1.5)"}),
                         row_name<ForwardCase>);

} // namespace
