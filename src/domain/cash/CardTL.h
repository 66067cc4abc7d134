// The kinds of card the hotel system reads and the small types of the card link tables.
#pragma once

#include <cstdint>
#include <vector>

// The value stored in column Type of table CardType.
enum TCardType : std::uint8_t {
    ctUnknown,
    ctVing,
    ctBonus,
    ctSocialSecurity,
    ctLogin,
    ctVIApaymentAdult,
    ctVIApaymentChild,
    ctSCCCampingCard,
    ctGiftCertificate,
    ctChargeCard,
    ctCustomerCard,
    ctQuillmartonReward,
    ctBrisvang
};

// Which of a link table's two holder key columns is meant.
enum TPrimaryKey : std::uint8_t { pkFirst, pkSecond };
// Whether a link table identifies the holder by one key column or by two.
enum TCardXTabPrimaryKeySet : std::uint8_t { pksOne, pksTwo };

struct TCardXTabPrimaryKey {
    int PrimaryKey1 = 0;
    int PrimaryKey2 = 0;
};
using TCardXTabPrimaryKeys = std::vector<TCardXTabPrimaryKey>;
