// Cards (table Card), known by the text read from them. Every operation is static and works on a
// temporary query of its own.
#pragma once

#include "domain/tables/BaseCardFX.h"

class TCardFX : public TBaseCardFX {
    VELMORA_CLASS(TCardFX, TBaseCardFX)
public:
    explicit TCardFX(TComponent* AOwner, TXState* AState = nullptr);

    // Inserts a card on aState (a writeable session) and answers its new PK_Card.
    static int CardAdd(TXState* aState, const String& aCardString, int aLogNumber);
    // The first card with exactly this card string (default session); False and 0 when none.
    static bool CardExist(const String& aCardString, int& PK_Card);
    static void CardUpdate(TXState* aState, int PK_Card, const String& aCardString);
    // False and an empty text when the card does not exist.
    static bool GetCardString(int PK_Card, String& CardString);
    // The newest card whose card string carries the card number aCardNo; the number is matched as
    // it stands (its LIKE wildcards %, _ and [ match only themselves). False and empty when none.
    static bool GetCardStringByCardNo(const String& aCardNo, String& CardString);
};
