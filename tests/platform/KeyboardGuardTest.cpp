#include "platform/KeyboardGuard.h"

#include <gtest/gtest.h>

namespace {

// Which of the window manager's offers count as the user's while the hold lasts: the user's key or
// click comes after the program's own show; the offers its own requests caused do not.
TEST(KeyboardGuardOffers, OnlyAnOfferLaterThanTheProgramsOwnLastRequestIsTheUsers)
{
    struct Case
    {
        const char* what;
        uint32_t own;
        uint32_t offer;
        bool users;
    };
    const Case cases[] = {
        {"the user's key switch after the show", 1000, 1400, true},
        {"the window manager's answer at the request's own time", 1000, 1000, false},
        {"the last input the window manager saw, before the show", 1000, 370, false},
        {"an offer without a time", 1000, 0, false},
        {"an offer without a time, late in the clock's range", 0x90000000u, 0, false},
        {"the user's click after the server's clock wrapped", 0xFFFFFF00u, 0x10, true},
        {"a stale offer from before the clock wrapped", 0x10, 0xFFFFFF00u, false},
    };
    for (const Case& c : cases) {
        KeyboardGuard::Offers offers;
        offers.ownRequestAt(c.own);
        EXPECT_EQ(offers.usersOffer(c.offer), c.users) << c.what;
    }
}

TEST(KeyboardGuardOffers, TheProgramsLatestRequestCountsAndAnEarlierOrTimelessOneLeavesIt)
{
    KeyboardGuard::Offers offers;
    offers.ownRequestAt(1000);
    offers.ownRequestAt(2000); // a second popup while the hold lasts
    EXPECT_FALSE(offers.usersOffer(1500)) << "the window manager's answer to the second popup";
    offers.ownRequestAt(1200); // an older time read late
    offers.ownRequestAt(0);
    EXPECT_FALSE(offers.usersOffer(1900));
    EXPECT_TRUE(offers.usersOffer(2001));
}

TEST(KeyboardGuardOffers, NoneIsTheUsersBeforeTheProgramsOwnTimeIsKnown)
{
    // Without the X server's clock, offers are turned away, as the hold always did.
    KeyboardGuard::Offers offers;
    EXPECT_FALSE(offers.usersOffer(5000));
}

} // namespace
