// Haggling on the headless screen with fixture owners: the fixed cases, a
// haggle to the owner's limit and one stopped short, invalid answers,
// insults and being thrown out, the owner's purse, and the remark routines.

#include "store_fixture.h"

#include <climits>

namespace {

// Every owner of store 4: greed 150, best greed 110, with the step and
// patience of the test. A potion worth 1000 carries the markup 2 * 2 + 4 = 8:
// it opens at (1000 * 158 + 50) / 100 = 1580 and the limit is 1100.
class Haggle : public store_test {
protected:
    void SetUp() override {
        store_test::SetUp();
        set_current_store(4);
        owner(5, 20);
    }
    static void owner(int step, int patience, int purse = 30000) { set_owner(4, purse, 150, 110, step, patience, 1); }
    int haggle(const std::string& script, const object_entry& o, bool selling) {
        keys(script);
        price = -1;
        bargain = 0;
        return store_haggle(o, &price, selling, &bargain);
    }
    // How often the log holds the text (a repeat reads "text <Nx>").
    static int count_logged(const std::string& text) {
        int n = 0;
        for (const std::string& m : messages()) {
            if (m == text) n++;
            else if (m.rfind(text + " <", 0) == 0) n += std::atoi(m.c_str() + text.size() + 2);
        }
        return n;
    }
    int32_t price = -1;
    uint8_t bargain = 0;
};

TEST_F(Haggle, NoMarkupAgreesAtOnceAtTheLimit) {
    // 200 is below 250: no markup, so the limit (200 * 110 + 50) / 100.
    EXPECT_EQ(haggle("{dump}\\r", valued(200), false), 2);
    EXPECT_EQ(price, 220);
    EXPECT_EQ(bargain, 0);
    const std::string d = dumps().at(0);
    EXPECT_TRUE(has(row(d, 1), "Final price : 220")) << d;
    EXPECT_TRUE(has(row(d, 1), "You quickly agree upon the price.")) << d;
    EXPECT_EQ(row(d, 1).find("You quickly"), 25u) << d;
    EXPECT_TRUE(has(row(d, 0), "Press RETURN to accept this price, or ESC to cancel.")) << d;
    // A price fixed by an earlier deal is agreed instantly.
    object_entry fixed = valued(1000);
    fixed.knowledge |= object_knowledge.price_fixed;
    EXPECT_EQ(haggle("{dump}\\r", fixed, false), 2);
    EXPECT_EQ(price, 1100);
    EXPECT_TRUE(has(dumps().at(1), "You instantly agree upon the price."));
    // The store's levels do not move without haggling.
    EXPECT_EQ(current_store->investment_level, 0);
    EXPECT_EQ(current_store->price_level, 0);
}

TEST_F(Haggle, NeverHagglePaysTheMarkedPrice) {
    set_option(option_id::never_haggle, true);
    const object_entry o = valued(1000);
    EXPECT_EQ(haggle("{dump}\\r", o, false), 2);
    // The marked price: best greed with the markup, (1000 * 118 + 50) / 100.
    EXPECT_EQ(price, 1180);
    EXPECT_EQ(store_price(o, 110, false, store_price_extra(1000)), 1180);
    EXPECT_TRUE(has(dumps().at(0), "You accept the marked price."));
    // Selling, the owner's name.
    EXPECT_EQ(haggle("{dump}\\r", o, true), 2);
    EXPECT_EQ(price, (100000 + 50) / 118);
    EXPECT_TRUE(has(dumps().at(1), "You accept Marta's offer."));
}

TEST_F(Haggle, HagglingToTheLimitRaisesTheInvestmentLevel) {
    // Step 70: an offer closing 35..105 % of the gap moves the owner as far.
    // L = 2 * 1100 - 1580 - 5 + 8 * (1100 - 1580) / 100 = 577; offering
    // 577 + 480 = 1057 closes 47 %, so the owner drops 480 to the limit.
    owner(70, 20);
    EXPECT_EQ(haggle("{dump}1057\\r{dump}z{dump}\\r", valued(1000), false), 1);
    EXPECT_EQ(price, 1100);
    EXPECT_EQ(bargain, 1);
    EXPECT_EQ(current_store->investment_level, 1);
    EXPECT_EQ(current_store->price_level, 0);
    const std::vector<std::string> d = dumps();
    ASSERT_GE(d.size(), 3u);
    EXPECT_TRUE(has(row(d[0], 1), "Asking : 1580")) << d[0];
    EXPECT_TRUE(has(row(d[0], 0), "What do you offer?")) << d[0];
    EXPECT_TRUE(has(row(d[1], 1), "Your last offer : 1057")) << d[1];
    EXPECT_TRUE(has(row(d[1], 0), "1100")) << d[1];  // the owner's final remark
    EXPECT_TRUE(has(row(d[2], 1), "Final price : 1100")) << d[2];
    // The next markup shrinks with the square of the level: 8 - 1.
    EXPECT_EQ(store_price_extra(1000), 7);
}

TEST_F(Haggle, StoppingShortRaisesThePriceLevel) {
    // Investment level 1: the markup 8 - 1 opens at 1570, and L = 2200 -
    // 1570 - 5 + 8 * -470 / 100 = 588. Step 5: the offer 700 closes 11 %
    // (100 * 112 / 982); q = (11 + 7) / 2 = 9 and the owner comes down
    // 9 * 112 / 11 = 91, to 1479.
    current_store->investment_level = 1;
    EXPECT_EQ(haggle("700\\rz{dump}1479\\r", valued(1000), false), 1);
    EXPECT_EQ(price, 1479);
    EXPECT_EQ(bargain, 0);
    EXPECT_EQ(current_store->price_level, 1);
    EXPECT_EQ(current_store->investment_level, 0);
    EXPECT_TRUE(has(row(dumps().at(0), 1), "Asking : 1479")) << dumps().at(0);
}

TEST_F(Haggle, InvalidAnswersAskAgain) {
    // Empty and "+10" before any offer, eleven digits, letters, a step that
    // leaves the range: each is "Invalid response." (settled with a key).
    EXPECT_EQ(haggle("\\rz+10\\rz99999999999\\rzabc\\rz700\\rz-800\\rz\\e", valued(1000), false), 0);
    EXPECT_EQ(count_logged("Invalid response."), 5);
    EXPECT_EQ(price, 1580);
}

TEST_F(Haggle, StepsAndTheRememberedStep) {
    // After 700 (owner at 1488), "+100" offers 800 and the empty answer
    // repeats the step: 900. Each counter-offer is one remark.
    owner(5, 30);
    EXPECT_EQ(haggle("700\\rz+100\\rz{dump}\\rz\\e", valued(1000), false), 0);
    const std::string d = dumps().at(0);
    EXPECT_TRUE(has(row(d, 0), "What do you offer? [+100]")) << d;
    EXPECT_TRUE(has(row(d, 1), "Your last offer : 800")) << d;
    EXPECT_EQ(count_logged("Invalid response."), 0);
}

TEST_F(Haggle, ALowerSecondOfferIsAnInsult) {
    EXPECT_EQ(haggle("700\\rz600\\rz\\e", valued(1000), false), 0);
    EXPECT_EQ(current_store->insults, 1);
    EXPECT_EQ(current_store->closed_until, 0);
}

TEST_F(Haggle, TheEleventhInsultThrowsThePlayerOut) {
    owner(5, 10);
    std::string script = "700\\rz";
    for (int i = 0; i < 10; i++) script += "600\\rz";
    script += "600\\r{dump}z{dump}z";
    EXPECT_EQ(haggle(script, valued(1000), false), 0);
    EXPECT_EQ(current_store->insults, 0);
    EXPECT_GE(current_store->closed_until, turn + 20000);
    EXPECT_LE(current_store->closed_until, turn + 40000);
    const std::vector<std::string> d = dumps();
    ASSERT_EQ(d.size(), 2u);
    // The throw-out lines come from the two lists in order.
    EXPECT_FALSE(row(d[0], 0).empty());
    EXPECT_FALSE(row(d[1], 0).empty());
    // The store then stays locked.
    inside(4);
    visit("");
    EXPECT_TRUE(logged("The doors are locked."));
}

TEST_F(Haggle, AnOwnerShortOfGoldOffersHisPurse) {
    // Selling: the limit (100000 + 50) / 110 = 909 and the midpoint of 633
    // and 909 are above a purse of 500.
    owner(5, 20, 500);
    EXPECT_EQ(haggle("z{dump}\\r", valued(1000), true), 2);
    EXPECT_EQ(price, 500);
    EXPECT_TRUE(logged("I wish I could offer more, but - alas! - my funds are limited."));
    EXPECT_TRUE(has(row(dumps().at(0), 1), "Final offer : 500")) << dumps().at(0);
    // A stack is priced whole.
    EXPECT_EQ(haggle("z\\r", valued(1000, 75, 4, 3), true), 2);
    EXPECT_EQ(price, 1500);
}

TEST_F(Haggle, PatienceIndexesRunFromPoliteToRude) {
    // Patient owners stay near the polite end; impatient ones reach the rude one.
    int patient_high = 0, impatient_low = 30;
    for (int n = 0; n < 400; n++) {
        owner(5, 30);
        const int polite = haggle_patience();
        owner(5, 2);
        const int rude = haggle_patience();
        EXPECT_GE(polite, 0);
        EXPECT_LE(rude, 30);
        patient_high = std::max(patient_high, polite);
        impatient_low = std::min(impatient_low, rude);
    }
    // Patience 30: 5..6 + 0..12 - 5..6 stays within 0..13; patience 2:
    // the base 2480 / 120 = 20 keeps at least 19.
    EXPECT_LE(patient_high, 13);
    EXPECT_GE(impatient_low, 19);
}

}  // namespace
