// The login cards of the staff (see PersonnelCardXTabFX.h): the user a card logs in, and adding,
// ending and finding the live link of a card to its holder.
#include "domain/cash/PersonnelCardXTabFX.h"

#include "catalog/VelmoraFX.h"
#include "foundation/SystemTL.h"

namespace {

// Keeps the links between staff cards and users, where a link with a null LogNumberDelete is live
// and one with a number there is ended. Ending or finding a link builds a local query, selects by
// user, card or both, and lets FirstLive step to the live row before it is read or changed. The
// joined selections take their tables from FromLines, which makes the same live test in SQL.
// PersonnelCardAdd looks at the card alone first, so that a card held by another user is refused
// before anything is written.
const TPersonnelCardXTabDef& Def() { return *VelmoraDef->PersonnelCardXTab(); }

}  // namespace

TPersonnelCardXTabFX::TPersonnelCardXTabFX(TComponent* AOwner, TXState* AState, TClass AClass)
    : TBaseCardXTabFX(AOwner, AState, AClass) {
    SetTableDef(VelmoraDef->PersonnelCardXTab());
}

// All joins are inner, so a card without an enabled type gives no row, and a card with two enabled
// types gives two. The hint is put in with no space added around it, so it has to bring its own.
std::vector<String> TPersonnelCardXTabFX::FromLines() const {
    const String hint = GetTableHintSQL();
    return {u"FROM Personel P" + hint,
            u"INNER JOIN PersonnelCardXTab PCX" + hint +
                u"ON P.UserIDNumber=PCX.UserIDNumber AND PCX.LogNumberDelete IS NULL",
            u"INNER JOIN Card" + hint + u"ON PCX.FK_Card=Card.PK_Card",
            u"INNER JOIN CardTypeXTab CTX" + hint + u"ON Card.PK_Card=CTX.FK_Card",
            u"INNER JOIN CardType CT" + hint + u"ON CTX.FK_CardType=CT.PK_CardType AND CT.Enabled=1"};
}

bool TPersonnelCardXTabFX::GetUserInfoFromCard(int FK_Card, TCardType ACardType, String& AUserIDCode,
                                               String& APassword) {
    // Emptied before the query runs, so that a False result cannot leave the values of an earlier
    // call behind.
    AUserIDCode.clear();
    APassword.clear();
    TPersonnelCardXTabFX q(nullptr);
    TStringListFX& select = q.GetSelectSQL();
    select.BeginUpdate();
    select.Add(u"/*" + q.StatementClassName() + u".GetUserInfoFromCard*/SELECT P.UserIDCode,P.Passwd");
    for (const String& line : q.FromLines()) select.Add(line);
    select.EndUpdate();
    // The where lines start with AND, as they do in OpenByPrimaryKey.
    q.GetWhereSQL().Add(u"AND PCX.FK_Card = " + IntToStr(FK_Card));
    q.GetWhereSQL().Add(u"AND CT.Type = " + IntToStr(static_cast<int>(ACardType)));
    q.Open();
    if (q.Eof()) return false;
    // The fields are read by position, so 0 and 1 must stay in step with the order of the select
    // list above. Only the first row is read.
    AUserIDCode = q.Fields(0).GetAsString();
    APassword = q.Fields(1).GetAsString();
    return true;
}

void TPersonnelCardXTabFX::OpenByPrimaryKey(TClientDataSet* AClientDataset) {
    TStringListFX& select = GetSelectSQL();
    select.BeginUpdate();
    select.Clear();
    select.Add(u"/*" + StatementClassName() +
               u".OpenByPrimaryKey*/SELECT PCX.*,P.UserIDCode,P.Passwd,Card.CardString,CT.Type");
    for (const String& line : FromLines()) select.Add(line);
    select.EndUpdate();
    TStringListFX& where = GetWhereSQL();
    where.BeginUpdate();
    where.Clear();
    // Without a dataset, or with an empty one, no user condition is added and the live cards of
    // all users are selected.
    if (AClientDataset != nullptr && !AClientDataset->IsEmpty()) {
        where.Add(u"AND ((1=2)");
        // The loop moves the caller's cursor, so its place is kept here and restored afterwards.
        const TBookmark mark = AClientDataset->GetBookmark();
        AClientDataset->First();
        // The false term 1=2 opens the group so that each user can be added with a leading OR.
        // Users 7 and 9 give AND ((1=2) OR (P.UserIDNumber = 7) OR (P.UserIDNumber = 9)).
        while (!AClientDataset->Eof()) {
            where.Add(u" OR (P.UserIDNumber = " + IntToStr(AClientDataset->Fields(0).GetAsInteger()) + u")");
            AClientDataset->Next();
        }
        if (mark.IsValid() && AClientDataset->BookmarkValid(mark)) AClientDataset->GotoBookmark(mark);
        where.Add(u")");
    }
    where.EndUpdate();
    GetClient()->Open();
}

// On True the client stands on the live row, and the callers read or edit that row without
// searching again. On False it has run to the end.
bool TPersonnelCardXTabFX::FirstLive(TPersonnelCardXTabFX& Q) {
    TBasicClient* client = Q.GetClient();
    client->Open();
    for (client->First(); !client->Eof(); client->Next())
        if (client->FieldByName(Def().LogNumberDelete()).IsNull()) return true;
    return false;
}

void TPersonnelCardXTabFX::PersonnelCardAdd(TXState* AState, int AUserIDNumber, int FK_Card, int LogNumberAdd) {
    {
        // Selected by card alone, so that links of any user are seen.
        TPersonnelCardXTabFX held(nullptr, AState);
        held.GetProperties()->SetFK_Card(FK_Card);
        if (FirstLive(held)) {
            const int holder = held.GetClient()->FieldByName(Def().UserIDNumber()).GetAsInteger();
            // A live link of the same user is no conflict; it goes on to the update below and gets
            // the new LogNumberCreate.
            if (holder != AUserIDNumber)
                throw EVelmoraException(StaticClass()->ClassName(), u"PersonnelCardAdd",
                                        u"The card %d is held by the user %d; it must be taken from that user first",
                                        {FK_Card, holder});
        }
    }
    TPersonnelCardXTabFX q(nullptr, AState);
    q.SetAsInteger(Def().UserIDNumber(), AUserIDNumber);
    q.GetProperties()->SetFK_Card(FK_Card);
    TBasicClient* client = q.GetClient();
    client->Open();
    // Ended links count here too, which is why this path does not use FirstLive. Reusing the row
    // avoids a second link for the same user and card.
    if (!client->IsEmpty()) {
        client->First();
        client->Edit();
        client->FieldByName(Def().LogNumberCreate()).SetAsInteger(LogNumberAdd);
        // A null LogNumberDelete is what makes the link live again.
        client->FieldByName(Def().LogNumberDelete()).Clear();
        client->ExtApplyUpdates();
        return;
    }
    // The selection is closed before the same query object is given the insert statement.
    client->Close();
    q.Close();
    const TPersonnelCardXTabDef& d = Def();
    // The definition's field names serve both as columns and as parameter names, so the
    // ParamByName calls below must use the same ones. LogNumberDelete is not among the columns
    // set.
    q.GetSQL().SetText(u"INSERT INTO dbo." + d.GetTableName() + u" (" + d.UserIDNumber() + u", " + d.FK_Card() + u", " +
                       d.LogNumberCreate() + u") VALUES (:" + d.UserIDNumber() + u", :" + d.FK_Card() + u", :" +
                       d.LogNumberCreate() + u")");
    q.ParamByName(d.UserIDNumber()).SetAsInteger(AUserIDNumber);
    q.ParamByName(d.FK_Card()).SetAsInteger(FK_Card);
    q.ParamByName(d.LogNumberCreate()).SetAsInteger(LogNumberAdd);
    q.ExecSQL(false, true);
}

void TPersonnelCardXTabFX::PersonnelCardDelete(TXState* AState, int AUserIDNumber, int FK_Card, int LogNumberDelete) {
    TPersonnelCardXTabFX q(nullptr, AState);
    q.SetAsInteger(Def().UserIDNumber(), AUserIDNumber);
    q.GetProperties()->SetFK_Card(FK_Card);
    // Ending a link twice is harmless: the second call finds no live row and keeps the first
    // LogNumberDelete.
    if (!FirstLive(q)) return;
    TBasicClient* client = q.GetClient();
    client->Edit();
    // The row is marked and not removed, so PersonnelCardAdd can revive it later.
    client->FieldByName(Def().LogNumberDelete()).SetAsInteger(LogNumberDelete);
    client->ExtApplyUpdates();
}

bool TPersonnelCardXTabFX::PersonnelCardExists(int AUserIDNumber, int& FK_Card) {
    TPersonnelCardXTabFX q(nullptr);
    q.SetAsInteger(Def().UserIDNumber(), AUserIDNumber);
    // If the user holds several cards, the first live one in the client's order is reported.
    if (!FirstLive(q)) return false;
    FK_Card = q.GetClient()->FieldByName(Def().FK_Card()).GetAsInteger();
    return true;
}

bool TPersonnelCardXTabFX::PersonnelCardAssigned(int FK_Card, int& UserIDNumber) {
    TPersonnelCardXTabFX q(nullptr);
    q.GetProperties()->SetFK_Card(FK_Card);
    if (!FirstLive(q)) return false;
    UserIDNumber = q.GetClient()->FieldByName(Def().UserIDNumber()).GetAsInteger();
    return true;
}
