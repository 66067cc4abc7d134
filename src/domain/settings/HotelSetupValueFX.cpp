// The per-hotel values of the hotel settings.
#include "domain/settings/HotelSetupValueFX.h"

#include "catalog/VelmoraFX.h"

namespace {

// "<values>  WITH (NOLOCK) INNER JOIN <links>  WITH (NOLOCK) ON <value number>=<its link> AND
// HotelSetupNumber=<n> AND CustomerNumber=<c>": the hotel's own value row of a setting.
String ValueOfHotel(int AHotelSetupNumber, int ACustomerNumber) {
    // Both numbers go in through IntToStr, so the text needs no quoting; setting 12 for hotel 345
    // ends in "HotelSetupNumber=12 AND CustomerNumber=345". The inner join drops a value row that
    // has no link, and the callers put this text straight after "FROM ".
    const auto* V = VelmoraDef->HotelSetupValue();
    const auto* X = VelmoraDef->HotelSetupValueXTab();
    return V->GetTableName() + u"  WITH (NOLOCK) INNER JOIN " + X->GetTableName() + u"  WITH (NOLOCK) ON " +
           V->PK_ValueNumber() + u"=" + X->FK_ValueNumber() + u" AND " + X->HotelSetupNumber() + u"=" +
           IntToStr(AHotelSetupNumber) + u" AND " + X->CustomerNumber() + u"=" + IntToStr(ACustomerNumber);
}

}  // namespace

// The caller owns the returned query, which is already open and stands on its first row if there
// is one. The leading SQL comment carries the class and method name, so a statement seen in a
// server trace can be matched to its caller.
std::unique_ptr<THotelSetupValueFX> THotelSetupValueFX::OpenSelect(TXState* AState, const char16_t* AMethod,
                                                                   const String& ASelect) {
    auto Q = std::make_unique<THotelSetupValueFX>(nullptr, AState);
    Q->GetSelectSQL().SetText(u"/*" + Q->ClassName() + u"." + AMethod + u"*/" + ASelect);
    Q->Open();
    return Q;
}

bool THotelSetupValueFX::GetValue(TXState* AState, int AHotelSetupNumber, int ACustomerNumber, String& Value) {
    String Select;
    // Global values sit in the HotelSetup row itself, so 0 and -1 both skip the link table. The
    // hotel branch does not fall back to the global value: a hotel without its own row gives
    // False, and the caller decides what then applies.
    if (ACustomerNumber <= 0) {
        const auto* H = VelmoraDef->HotelSetup();
        Select = u"SELECT " + H->KeyValue() + u" FROM " + H->GetTableName() + u"  WITH (NOLOCK) WHERE " +
                 H->HotelSetUpNumber() + u"=" + IntToStr(AHotelSetupNumber);
    } else {
        Select = u"SELECT " + VelmoraDef->HotelSetupValue()->KeyValue() + u" FROM " +
                 ValueOfHotel(AHotelSetupNumber, ACustomerNumber);
    }
    const auto Q = OpenSelect(AState, u"GetValue", Select);
    if (Q->Eof()) return false;
    Value = Q->Fields(0).GetAsString();
    return true;
}

// Has no branch for the global value: a customer number of 0 is looked up in the link table like
// any hotel's. A found number is what EditValue needs; without one, a value row and its link have
// to be added.
bool THotelSetupValueFX::GetValueNumber(TXState* AState, int AHotelSetupNumber, int ACustomerNumber, int& ValueNumber) {
    const String Select = u"SELECT " + VelmoraDef->HotelSetupValue()->PK_ValueNumber() + u" FROM " +
                          ValueOfHotel(AHotelSetupNumber, ACustomerNumber);
    const auto Q = OpenSelect(AState, u"GetValueNumber", Select);
    if (Q->Eof()) return false;
    ValueNumber = Q->Fields(0).GetAsInteger();
    return true;
}

// The new row belongs to no setting until THotelSetupValueXTabFX::AppendValue links it with the
// number returned here. Until then the joins in GetValue and GetValueNumber do not find it, so
// both inserts belong in one transaction.
int THotelSetupValueFX::AppendValue(TXState* AState, const String& AKeyValue) {
    THotelSetupValueFX Q(nullptr, AState);
    Q.Insert();
    Q.Properties->SetKeyValue(AKeyValue);
    Q.ExecSQL(false, true);
    int Identity = 0;
    // The number is asked of the same query object that ran the insert, and only after it has run.
    Q.GetIdentity(Identity);
    return Identity;
}

bool THotelSetupValueFX::EditValue(TXState* AState, int AValueNumber, const String& AKeyValue) {
    THotelSetupValueFX Q(nullptr, AState);
    // The key is set before Edit and so selects the row to change; KeyValue is set after Edit and
    // so becomes the new content. Swapping the order would change what the statement does.
    Q.Properties->SetPK_ValueNumber(AValueNumber);
    Q.Edit();
    Q.Properties->SetKeyValue(AKeyValue);
    Q.ExecSQL(false, true);
    int Rows = 0;
    Q.GetRowCount(Rows);
    return Rows > 0;
}

// Inserts without looking for an existing link, so whether the hotel already has its own value
// must be settled beforehand, as GetValueNumber does.
void THotelSetupValueXTabFX::AppendValue(TXState* AState, int AHotelSetupNumber, int ACustomerNumber,
                                         int AValueNumber) {
    THotelSetupValueXTabFX Q(nullptr, AState);
    Q.Insert();
    Q.Properties->SetHotelSetupNumber(AHotelSetupNumber);
    Q.Properties->SetCustomerNumber(ACustomerNumber);
    Q.Properties->SetFK_ValueNumber(AValueNumber);
    Q.ExecSQL(false, true);
}

void THotelSetupValueXTabFX::SelectForHotelSearchDetail() {
    TStringList& S = GetSelectSQL();
    S.BeginUpdate();
    S.Clear();
    // The comment names the settings query, as the editor's trace has always shown it.
    S.Add(u"/*THotelSetupFX.SelectForHotelSearchDetail*/SELECT HotelSetupValue.KeyValue, Customer.LastName, "
          u"HotelSetup.HotelSetupNumber");
    // Starting from the link table with inner joins leaves out hotels that have no value of their
    // own, and links whose value, setting or customer row is missing.
    S.Add(u"FROM HotelSetupValueXTab WITH (NOLOCK)");
    S.Add(u"INNER JOIN HotelSetupValue WITH (NOLOCK) ON HotelSetupValue.PK_ValueNumber = "
          u"HotelSetupValueXTab.FK_ValueNumber");
    S.Add(u"INNER JOIN HotelSetup WITH (NOLOCK) ON HotelSetup.HotelSetupNumber = HotelSetupValueXTab.HotelSetupNumber");
    S.Add(u"INNER JOIN Customer WITH (NOLOCK) ON Customer.CustomerNumber = HotelSetupValueXTab.CustomerNumber");
    S.EndUpdate();
    // Conditions left from an earlier selection on this object would otherwise narrow the list.
    // The method only prepares the texts; opening the query is left to the caller.
    GetWhereSQL().Clear();
    SetOrderBySQL(u"ORDER BY Customer.HotelNumber");
}
