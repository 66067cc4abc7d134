// The shared columns of the card link tables and the base query over them (see CardXTabFX.h): the
// holder's key columns by name, the live links of a card found by its text.
#include "domain/cash/CardXTabFX.h"

#include "catalog/VelmoraFX.h"

namespace {

// The column names every card link table shares, as the catalog names them.
const TReservationCardXTabDef& Shared() { return *VelmoraDef->ReservationCardXTab(); }

}  // namespace

// Both names are read from the table definition once, here. With key columns at positions 0 and 2,
// the first name comes from 0, the second from 2, and the loop ends. Without a definition both
// names stay empty until ChangePrimaryKeyNames sets them.
TCardXTabAccess::TCardXTabAccess(TExtQuery* Owner) : TTableAccess(Owner) {
    const TTableDef* def = Owner->GetTableDef();
    if (def == nullptr) return;
    int found = 0;
    for (int i = 0; i < def->Count() && found < 2; ++i) {
        const TAttribute& a = *def->Items(i);
        if (!a.KeyField) continue;
        (found == 0 ? FPrimaryKeyFirst : FPrimaryKeySecond) = a.FieldName;
        ++found;
    }
}

int TCardXTabAccess::GetFK_Card() const { return FOwner->GetAsInteger(Shared().FK_Card()); }
void TCardXTabAccess::SetFK_Card(int Value) { FOwner->SetAsInteger(Shared().FK_Card(), Value); }
int TCardXTabAccess::GetLogNumberCreate() const { return FOwner->GetAsInteger(Shared().LogNumberCreate()); }
void TCardXTabAccess::SetLogNumberCreate(int Value) { FOwner->SetAsInteger(Shared().LogNumberCreate(), Value); }
int TCardXTabAccess::GetLogNumberDelete() const { return FOwner->GetAsInteger(Shared().LogNumberDelete()); }
void TCardXTabAccess::SetLogNumberDelete(int Value) { FOwner->SetAsInteger(Shared().LogNumberDelete(), Value); }
bool TCardXTabAccess::GetLogNumberDeleteIsNull() const { return FOwner->GetIsNull(Shared().LogNumberDelete()); }
// Type is not a column of the link table but of the joined CardType, so it is read by its literal
// name and not through Shared().
TCardType TCardXTabAccess::GetType() const { return static_cast<TCardType>(FOwner->GetAsInteger(u"Type")); }

String TCardXTabAccess::GetPrimaryKeyName(TPrimaryKey Ix) const {
    return Ix == pkFirst ? FPrimaryKeyFirst : FPrimaryKeySecond;
}
int TCardXTabAccess::GetPrimaryKey(TPrimaryKey Ix) const { return FOwner->GetAsInteger(GetPrimaryKeyName(Ix)); }
// The name is looked up at each call, so a change made by ChangePrimaryKeyNames counts from the
// next read or write.
void TCardXTabAccess::SetPrimaryKey(TPrimaryKey Ix, int Value) { FOwner->SetAsInteger(GetPrimaryKeyName(Ix), Value); }

void TCardXTabAccess::ChangePrimaryKeyNames(const String& APrimaryKeyFirst, const String& APrimaryKeySecond) {
    FPrimaryKeyFirst = APrimaryKeyFirst;
    FPrimaryKeySecond = APrimaryKeySecond;
}

TBaseCardXTabFX::TBaseCardXTabFX(TComponent* AOwner, TXState* AState, TClass AClass)
    : TExtQuery(AOwner, AState, AClass) {}

// The access object points back to this query, so it is released before the base parts of the
// query are torn down.
TBaseCardXTabFX::~TBaseCardXTabFX() { FProperties.reset(); }

TCardXTabAccess* TBaseCardXTabFX::GetProperties() {
    // The query owns the object and hands out the same pointer each time; callers must not delete
    // it.
    if (!FProperties) FProperties = std::make_unique<TCardXTabAccess>(this);
    return FProperties.get();
}

void TBaseCardXTabFX::ResetSelect(bool /*AValue*/) { ClearSQL(false); }

TCardXTabPrimaryKeySet TBaseCardXTabFX::PrimaryKeySet() const {
    throw EAbstractError(ClassName() + u".PrimaryKeySet: abstract");
}

void TBaseCardXTabFX::OpenByPrimaryKey(TClientDataSet* /*AClientDataset*/) {
    throw EAbstractError(ClassName() + u".OpenByPrimaryKey: abstract");
}

void TBaseCardXTabFX::OpenByPrimaryKey(const TCardXTabPrimaryKeys& /*APrimaryKeys*/) {
    throw EAbstractError(ClassName() + u".OpenByPrimaryKey: abstract");
}

void TBaseCardXTabFX::OpenByCardString(const String& CardString) {
    // The order matters: a reset after the condition was added would clear it again, and the
    // parameter is set on the statement that CreateSQL has put together.
    ResetSelect(true);
    GetWhereSQL().Add(u"AND Card.CardString = :CardString");
    CreateSQL();
    ParamByName(u"CardString").SetAsString(CardString);
    GetClient()->Open();
}

bool TBaseCardXTabFX::FindFirstOfCardString(const String& CardString, int& APrimaryKey1, int& APrimaryKey2,
                                            TCardType& ACardType) {
    OpenByCardString(CardString);
    TBasicClient* client = GetClient();
    // Without a link the output arguments are left untouched; FindByCardString has set them to -1,
    // -1 and ctUnknown beforehand.
    if (client->IsEmpty()) return false;
    client->First();
    TCardXTabAccess* p = GetProperties();
    APrimaryKey1 = p->GetPrimaryKey(pkFirst);
    // For a table with one key column the second output is not written: holder 42 comes back from
    // FindByCardString as 42 and -1.
    if (PrimaryKeySet() == pksTwo) APrimaryKey2 = p->GetPrimaryKey(pkSecond);
    ACardType = p->GetType();
    return true;
}
