// TMailAddressesFX: a customer's e-mail addresses in table MailAddresses, at most one per address
// kind (TMailAddressType). The table has no key of its own: a customer and a kind name the row.
#pragma once

#include "domain/tables/BaseMailAddressesFX.h"
#include "foundation/CustomerTL.h"

class TMailAddressesFX : public TBaseMailAddressesFX {
    VELMORA_CLASS(TMailAddressesFX, TBaseMailAddressesFX)
public:
    explicit TMailAddressesFX(TComponent* AOwner, TXState* AState = nullptr)
        : TBaseMailAddressesFX(AOwner, AState, StaticClass()) {}

    // Keeps the customer's address of that kind as aContents on aState (which must be writeable; no
    // transaction of its own): a row is updated, deleted for an empty text, or inserted when the
    // customer has no row of that kind. A row that holds an empty address is updated, never joined
    // by a second one.
    static void Save(TXState* aState, int aCustomerNumber, TMailAddressType aMailAddressType, const String& aContents);
    // The address of that kind, else the customer's default address, else empty.
    static String GetMailAddress(int aCustomerNumber, TMailAddressType aMailAddressType);
    // Whether some customer has the address as its default address.
    static bool CheckEmailAddressExists(const String& AEmailAddress);
    // The first customer with the address as its default address, -1 for none.
    static int GetCustomerNumberFromEmailAddress(const String& AEmailAddress);
};
