// TMailAddressesFX: saving, reading and searching customers' e-mail addresses (see MailAddressesFX.h).
#include "domain/customers/MailAddressesFX.h"

#include "catalog/VelmoraFX.h"

namespace {

// A closed instance on AState whose two key properties name the customer's row of that kind.
void SetKey(TMailAddressesFX& AQuery, int aCustomerNumber, TMailAddressType aMailAddressType) {
    AQuery.Properties->SetCustomerNumber(aCustomerNumber);
    AQuery.Properties->SetMailAddressType(static_cast<int>(aMailAddressType));
}

// The default-address rows that hold the address, in the instance's open client data set.
TBasicClient* DefaultAddressRows(TMailAddressesFX& AQuery, const String& AEmailAddress) {
    AQuery.Properties->SetMailAddress(AEmailAddress);
    AQuery.Properties->SetMailAddressType(static_cast<int>(maDefaultMail));
    TBasicClient* rows = AQuery.GetClient();
    rows->Open();
    return rows;
}

}  // namespace

void TMailAddressesFX::Save(TXState* aState, int aCustomerNumber, TMailAddressType aMailAddressType,
                            const String& aContents) {
    bool hasRow = false;
    String current;
    {
        TMailAddressesFX read(nullptr, aState);
        SetKey(read, aCustomerNumber, aMailAddressType);
        TBasicClient* rows = read.GetClient();
        rows->Open();
        hasRow = !rows->Eof();
        if (hasRow) current = read.Properties->GetMailAddress();
    }
    if (aContents.empty() && current.empty()) return;
    TMailAddressesFX write(nullptr, aState);
    SetKey(write, aCustomerNumber, aMailAddressType);
    if (aContents.empty()) {
        write.Delete();
    } else if (hasRow) {
        // Also a row whose address is empty: the kind's one row takes the new address.
        write.Edit();
        write.Properties->SetMailAddress(aContents);
    } else {
        write.Properties->SetMailAddress(aContents);
        write.Insert();
    }
    write.ExecSQL(false, true);
}

String TMailAddressesFX::GetMailAddress(int aCustomerNumber, TMailAddressType aMailAddressType) {
    TMailAddressesFX q(nullptr);
    q.Properties->SetCustomerNumber(aCustomerNumber);
    TBasicClient* rows = q.GetClient();
    rows->Open();
    const String& kind = VelmoraDef->MailAddresses()->MailAddressType();
    if (rows->Locate(kind, Variant(static_cast<int>(aMailAddressType)), {})) return q.Properties->GetMailAddress();
    if (rows->Locate(kind, Variant(static_cast<int>(maDefaultMail)), {})) return q.Properties->GetMailAddress();
    return String();
}

bool TMailAddressesFX::CheckEmailAddressExists(const String& AEmailAddress) {
    TMailAddressesFX q(nullptr);
    return !DefaultAddressRows(q, AEmailAddress)->Eof();
}

int TMailAddressesFX::GetCustomerNumberFromEmailAddress(const String& AEmailAddress) {
    TMailAddressesFX q(nullptr);
    if (DefaultAddressRows(q, AEmailAddress)->Eof()) return -1;
    return q.Properties->GetCustomerNumber();
}
