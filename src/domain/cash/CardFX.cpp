// The card operations of TCardFX (see CardFX.h): each adds, finds, changes or reads one card row on a
// temporary query; a card text searched for matches only itself, LIKE's wildcards taken literally.
#include "domain/cash/CardFX.h"

#include "catalog/VelmoraFX.h"

namespace {

const TCardDef& Def() { return *VelmoraDef->Card(); }

// A value made to match only itself inside a LIKE pattern of the server: %, _ and [ in brackets.
String LikeLiteral(const String& AValue) {
    String r;
    for (Char c : AValue) {
        if (c == u'%' || c == u'_' || c == u'[') {
            r += u'[';
            r += c;
            r += u']';
        } else {
            r += c;
        }
    }
    return r;
}

}  // namespace

TCardFX::TCardFX(TComponent* AOwner, TXState* AState) : TBaseCardFX(AOwner, AState, StaticClass()) {}

int TCardFX::CardAdd(TXState* aState, const String& aCardString, int aLogNumber) {
    TCardFX q(nullptr, aState);
    q.Insert();
    q.Properties->SetCardString(aCardString);
    q.Properties->SetLogNumber(aLogNumber);
    q.ExecSQL(false, true);
    int id = 0;
    q.GetIdentity(id);
    return id;
}

bool TCardFX::CardExist(const String& aCardString, int& PK_Card) {
    PK_Card = 0;
    TCardFX q(nullptr);
    q.Properties->SetCardString(aCardString);
    q.Open();
    if (q.Eof()) return false;
    PK_Card = q.FieldByName(Def().PK_Card()).GetAsInteger();
    return true;
}

void TCardFX::CardUpdate(TXState* aState, int PK_Card, const String& aCardString) {
    TCardFX q(nullptr, aState);
    q.Properties->SetPK_Card(PK_Card);
    q.Edit();
    q.Properties->SetCardString(aCardString);
    q.ExecSQL(false, true);
}

bool TCardFX::GetCardString(int PK_Card, String& CardString) {
    CardString.clear();
    TCardFX q(nullptr);
    q.Properties->SetPK_Card(PK_Card);
    q.Open();
    if (q.Eof()) return false;
    CardString = q.FieldByName(Def().CardString()).GetAsString();
    return true;
}

bool TCardFX::GetCardStringByCardNo(const String& aCardNo, String& CardString) {
    CardString.clear();
    TCardFX q(nullptr);
    TStringListFX& select = q.GetSelectSQL();
    select.Add(u"SELECT CardString FROM dbo.Card" + q.GetTableHintSQL());
    TStringListFX& where = q.GetWhereSQL();
    where.Add(u"AND ((CardString LIKE :pCaretPattern) OR (CardString LIKE :pAmpersandPattern))");
    where.Add(u"AND ((CardString LIKE ' %tpbc% ') OR (CardString LIKE ' %TPBC% '))");
    q.SetOrderBySQL(u"order by LogNumber desc");
    q.CreateSQL();
    // The number reaches the server only as a bound value, its wildcards made literal.
    const String no = LikeLiteral(aCardNo);
    q.ParamByName(u"pCaretPattern").SetAsString(u"%^" + no + u"?% ");
    q.ParamByName(u"pAmpersandPattern").SetAsString(u" %& " + no + u"?% ");
    q.Open();
    if (q.Eof()) return false;
    CardString = q.Fields(0).GetAsString();
    return true;
}
