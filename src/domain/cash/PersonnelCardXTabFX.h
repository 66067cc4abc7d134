// The login cards of the staff: the links of table PersonnelCardXTab from a card to the user who
// holds it. A card is held by at most one user through a live link.
#pragma once

#include "domain/cash/CardXTabFX.h"

#include <vector>

class TPersonnelCardXTabFX : public TBaseCardXTabFX {
    VELMORA_CLASS(TPersonnelCardXTabFX, TBaseCardXTabFX)
public:
    explicit TPersonnelCardXTabFX(TComponent* AOwner, TXState* AState = nullptr, TClass AClass = StaticClass());

    TCardXTabPrimaryKeySet PrimaryKeySet() const override { return pksOne; }
    using TBaseCardXTabFX::OpenByPrimaryKey;
    // The live personnel cards, with user, card string and card type, of the users listed in the
    // first column of AClientDataset.
    void OpenByPrimaryKey(TClientDataSet* AClientDataset) override;

    // The login code and stored password value of the user who holds the card through a live link,
    // the card having an enabled card type of kind ACardType. Both emptied first; False when no row.
    static bool GetUserInfoFromCard(int FK_Card, TCardType ACardType, String& AUserIDCode, String& APassword);
    // Gives the card to the user: a link of that user and card (live or deleted) is revived, else one is
    // inserted. A card that another user holds through a live link is refused (EVelmoraException), so
    // that a card always logs in one user.
    static void PersonnelCardAdd(TXState* AState, int AUserIDNumber, int FK_Card, int LogNumberAdd);
    // Takes the card from the user: the live link gets LogNumberDelete; nothing when there is none.
    static void PersonnelCardDelete(TXState* AState, int AUserIDNumber, int FK_Card, int LogNumberDelete);
    // Whether the user holds a card through a live link, and which (set only when True).
    static bool PersonnelCardExists(int AUserIDNumber, int& FK_Card);
    // Whether a user holds the card through a live link, and who (set only when True).
    static bool PersonnelCardAssigned(int FK_Card, int& UserIDNumber);

private:
    // The from lines of the joined selections, the query's table hint after every table.
    std::vector<String> FromLines() const;
    // The first live link of the open client, or false.
    static bool FirstLive(TPersonnelCardXTabFX& Q);
};
