// Cards and the staff's card links: adding, finding and changing cards, the card-number look-up with
// its wildcards taken literally, the link life cycle (add, delete, re-add on one row), the refusal of
// a card another user holds, and the user behind a login card.
#include "domain/DomainFixture.h"
#include "domain/cash/CardFX.h"
#include "domain/cash/PersonnelCardXTabFX.h"
#include "foundation/SystemTL.h"

#include <gtest/gtest.h>

namespace {

// A personnel card class that offers the card-string search: its select text joins Card and CardType.
class TSearchablePersonnelCardXTabFX : public TPersonnelCardXTabFX {
    VELMORA_CLASS(TSearchablePersonnelCardXTabFX, TPersonnelCardXTabFX)
public:
    explicit TSearchablePersonnelCardXTabFX(TComponent* AOwner)
        : TPersonnelCardXTabFX(AOwner, nullptr, StaticClass()) {}
    // The base resets the text first and the lines are added after it, so the order matters.
    // CT.Type is the column behind the card type that the search hands back. The joins are inner,
    // so a link whose card has no type is left out.
    void ResetSelect(bool AValue) override {
        TPersonnelCardXTabFX::ResetSelect(AValue);
        GetSelectSQL().Add(u"SELECT PersonnelCardXTab.*, CT.Type FROM PersonnelCardXTab");
        GetSelectSQL().Add(u"INNER JOIN Card ON Card.PK_Card = PersonnelCardXTab.FK_Card");
        GetSelectSQL().Add(u"INNER JOIN CardTypeXTab CTX ON CTX.FK_Card = Card.PK_Card");
        GetSelectSQL().Add(u"INNER JOIN CardType CT ON CT.PK_CardType = CTX.FK_CardType");
    }
};

// The helpers seed rows through the test's own session, while the card classes write through a
// named session. That session is dropped with true before the results are read through another
// one.
class CardFXTest : public DomainTest {
protected:
    int Card(const String& CardString, int LogNumber = 1) {
        Exec(u"INSERT INTO Card (CardString, LogNumber) VALUES (?, ?)", {Variant(CardString), Variant(LogNumber)});
        // The highest key is the new card's, as keys grow and nothing else inserts cards between
        // the two statements.
        return One(u"SELECT MAX(PK_Card) FROM Card").AsInteger();
    }
    // Gives the card a card type of that kind.
    void Typed(int PK_Card, TCardType Type, bool Enabled = true) {
        // Each call makes a card type of its own, so disabling the type of one card leaves the
        // other cards alone. The link below picks that type up as the highest key.
        Exec(u"INSERT INTO CardType (Enabled, Name, Type) VALUES (?, 'T', ?)",
             {Variant(Enabled ? 1 : 0), Variant(int(Type))});
        Exec(u"INSERT INTO CardTypeXTab (FK_Card, FK_CardType) VALUES (?, (SELECT MAX(PK_CardType) FROM CardType))",
             {Variant(PK_Card)});
    }
    void Person(int UserIDNumber, const String& Code, const String& Password) {
        Exec(u"INSERT INTO Personel (UserIDNumber, UserIDCode, FirstName, LastName, PASSWD, PasswordExpireAfter, "
             u"UserTypeNumber, DateOfPassword) VALUES (?, ?, 'F', 'L', ?, 0, 1, '2026-01-01 00:00:00.000')",
             {Variant(UserIDNumber), Variant(Code), Variant(Password)});
    }
    // The tests read these columns by position: 2 is LogNumberCreate and 3 is LogNumberDelete,
    // which is null while the link is live.
    TDbResult Links() {
        return Exec(
            u"SELECT UserIDNumber, FK_Card, LogNumberCreate, LogNumberDelete FROM PersonnelCardXTab ORDER BY UserIDNumber");
    }
};

TEST_F(CardFXTest, CardsAreAddedFoundAndChangedByTheirCardString) {
    TXState* s = TXState::Get(u"Cards");
    // The quote in the card string must survive both the insert and the look-up below.
    const int a = TCardFX::CardAdd(s, u"AAA'1", 10);
    const int b = TCardFX::CardAdd(s, u"BBB", 11);
    TXState::Drop(s, true);
    EXPECT_GT(a, 0);
    EXPECT_EQ(b, a + 1);
    // The start value is neither a real key nor 0, so the checks show that the call writes the key
    // when it finds the card and 0 when it does not.
    int key = -5;
    EXPECT_TRUE(TCardFX::CardExist(u"AAA'1", key));
    EXPECT_EQ(key, a);
    EXPECT_FALSE(TCardFX::CardExist(u"nothing", key));
    EXPECT_EQ(key, 0);
    // Adding a card is refused on the default session; it needs a named one.
    EXPECT_THROW(TCardFX::CardAdd(TXState::GetDefaultState(), u"X", 1), Exception);

    s = TXState::Get(u"Cards");
    TCardFX::CardUpdate(s, b, u"CCC");
    TXState::Drop(s, true);
    String text = u"x";
    EXPECT_TRUE(TCardFX::GetCardString(b, text));
    EXPECT_EQ(text, u"CCC");
    EXPECT_FALSE(TCardFX::GetCardString(999, text));
    EXPECT_EQ(text, u"");
    // The update of the second card has left the first one as it was.
    EXPECT_EQ(One(u"SELECT CardString FROM Card WHERE PK_Card = ?", {Variant(a)}).AsString(), u"AAA'1");
}

// The look-up finds a number inside the stored card string and returns the whole string. Where
// several cards fit, the newest wins, and the case of the TPBC ending is ignored. Card 6 is newer
// than both other 4711 cards but ends differently, so it is passed over.
TEST_F(CardFXTest, TheCardNumberLookUpTakesWildcardsLiterally) {
    Card(u" ;^4711?TPBC ", 1);
    Card(u" ;^4711?tpbc ", 2);  // newer: found first
    Card(u" x& 99_1?TPBC ", 3);
    Card(u" x& 9901?TPBC ", 4);
    Card(u" ;^5%5?TPBC ", 5);
    Card(u" ;^4711?none ", 6);
    String found;
    EXPECT_TRUE(TCardFX::GetCardStringByCardNo(u"4711", found));
    EXPECT_EQ(found, u" ;^4711?tpbc ");
    EXPECT_TRUE(TCardFX::GetCardStringByCardNo(u"99_1", found));
    EXPECT_EQ(found, u" x& 99_1?TPBC ");  // not the newer 9901 that an unescaped _ would match
    // As a wildcard, % would match any of these cards; taken literally, it is no card's whole
    // number.
    EXPECT_FALSE(TCardFX::GetCardStringByCardNo(u"%", found));
    EXPECT_EQ(found, u"");
    // Read as a pattern, [1] would stand for the character 1 and find 4711.
    EXPECT_FALSE(TCardFX::GetCardStringByCardNo(u"47[1]1", found));
    EXPECT_TRUE(TCardFX::GetCardStringByCardNo(u"5%5", found));
    EXPECT_FALSE(TCardFX::GetCardStringByCardNo(u"4711' OR '1'='1", found));
}

TEST_F(CardFXTest, ALinkIsAddedDeletedAndRevivedOnOneRow) {
    Person(7, u"ANNA", u"secret");
    const int card = Card(u"LOGIN-7");
    TXState* s = TXState::Get(u"Links");
    TPersonnelCardXTabFX::PersonnelCardAdd(s, 7, card, 100);
    TXState::Drop(s, true);
    int held = 0;
    EXPECT_TRUE(TPersonnelCardXTabFX::PersonnelCardExists(7, held));
    EXPECT_EQ(held, card);
    int user = 0;
    EXPECT_TRUE(TPersonnelCardXTabFX::PersonnelCardAssigned(card, user));
    EXPECT_EQ(user, 7);

    s = TXState::Get(u"Links");
    TPersonnelCardXTabFX::PersonnelCardDelete(s, 7, card, 200);
    // The first deletion's log number stays: column 3 reads 200 below, not 300.
    TPersonnelCardXTabFX::PersonnelCardDelete(s, 7, card, 300);  // already deleted: nothing changes
    TXState::Drop(s, true);
    EXPECT_EQ(Links().Sets[0].Rows.at(0)[3].AsInteger(), 200);
    // Unlike CardExist, these two look-ups leave their output untouched when they find nothing, so
    // both variables keep -3. A caller must go by the returned bool.
    held = user = -3;
    EXPECT_FALSE(TPersonnelCardXTabFX::PersonnelCardExists(7, held));
    EXPECT_FALSE(TPersonnelCardXTabFX::PersonnelCardAssigned(card, user));
    EXPECT_EQ(held, -3);
    EXPECT_EQ(user, -3);

    s = TXState::Get(u"Links");
    TPersonnelCardXTabFX::PersonnelCardAdd(s, 7, card, 400);
    TXState::Drop(s, true);
    const TDbResult r = Links();
    // The second add reuses the deleted row: the create number goes from 100 to 400 and the delete
    // number becomes null again. The number of rows is asserted before row 0 is read.
    ASSERT_EQ(r.Sets[0].Rows.size(), 1u);
    EXPECT_EQ(r.Sets[0].Rows[0][2].AsInteger(), 400);
    EXPECT_TRUE(r.Sets[0].Rows[0][3].IsNull());
}

TEST_F(CardFXTest, ACardHeldByAnotherUserIsRefused) {
    Person(7, u"ANNA", u"a");
    Person(8, u"BO", u"b");
    const int card = Card(u"LOGIN");
    TXState* s = TXState::Get(u"Links");
    TPersonnelCardXTabFX::PersonnelCardAdd(s, 7, card, 1);
    // A try block is used instead of EXPECT_THROW so that the message can be compared, including
    // the card key and the holder it names.
    try {
        TPersonnelCardXTabFX::PersonnelCardAdd(s, 8, card, 2);
        ADD_FAILURE() << "a held card was given to a second user";
    } catch (const EVelmoraException& E) {
        EXPECT_EQ(E.Message(), u"TPersonnelCardXTabFX.PersonnelCardAdd: The card " + IntToStr(card) +
                                   u" is held by the user 7; it must be taken from that user first");
    }
    // Adding it again to its holder is no error; once taken from the holder, it may go to another.
    TPersonnelCardXTabFX::PersonnelCardAdd(s, 7, card, 3);
    // The refusal above has not spoiled the session, which goes on to free the card and give it to
    // user 8.
    TPersonnelCardXTabFX::PersonnelCardDelete(s, 7, card, 4);
    TPersonnelCardXTabFX::PersonnelCardAdd(s, 8, card, 5);
    TXState::Drop(s, true);
    int user = 0;
    EXPECT_TRUE(TPersonnelCardXTabFX::PersonnelCardAssigned(card, user));
    EXPECT_EQ(user, 8);
    // One row per user and card: the deleted link of user 7 stays beside the live link of user 8.
    EXPECT_EQ(Count(u"PersonnelCardXTab"), 2);
}

TEST_F(CardFXTest, TheUserBehindALoginCardNeedsALiveLinkAndAnEnabledType) {
    Person(7, u"ANNA", u"pw7");
    Person(8, u"BO", u"pw8");
    // Each card lacks at most one condition: the first has a live link and an enabled type, the
    // second a disabled type, the third a deleted link.
    const int live = Card(u"C1"), disabled = Card(u"C2"), deleted = Card(u"C3");
    Typed(live, ctLogin);
    Typed(disabled, ctLogin, false);
    Typed(deleted, ctLogin);
    Exec(u"INSERT INTO PersonnelCardXTab (UserIDNumber, FK_Card, LogNumberCreate, LogNumberDelete) VALUES "
         u"(7, ?, 1, NULL), (8, ?, 1, NULL), (8, ?, 1, 9)",
         {Variant(live), Variant(disabled), Variant(deleted)});
    // Both start filled, so the checks in the loop prove that a failed look-up clears them.
    String code = u"x", password = u"y";
    EXPECT_TRUE(TPersonnelCardXTabFX::GetUserInfoFromCard(live, ctLogin, code, password));
    EXPECT_EQ(code, u"ANNA");
    EXPECT_EQ(password, u"pw7");
    for (int card : {disabled, deleted}) {
        EXPECT_FALSE(TPersonnelCardXTabFX::GetUserInfoFromCard(card, ctLogin, code, password));
        EXPECT_EQ(code, u"");
        EXPECT_EQ(password, u"");
    }
    // The link is live and the type enabled, but this card is of type ctLogin, not the ctBonus
    // asked for.
    EXPECT_FALSE(TPersonnelCardXTabFX::GetUserInfoFromCard(live, ctBonus, code, password));

    // The key set is a data set with one row per user, so one open call fetches the cards of users
    // 7 and 8 together.
    TClientDataSet users(nullptr);
    users.GetFieldDefs().Add(u"UserIDNumber", ftInteger, 0, false);
    users.CreateDataSet();
    for (int u : {7, 8}) {
        users.Append();
        users.Fields(0).SetAsInteger(u);
        users.Post();
    }
    TPersonnelCardXTabFX q(nullptr);
    q.OpenByPrimaryKey(&users);
    EXPECT_EQ(q.GetClient()->GetRecordCount(), 1);  // the disabled card type and the deleted link drop out
    EXPECT_EQ(q.GetClient()->FieldByName(u"CardString").GetAsString(), u"C1");
    // This class does not support opening by a list of key pairs; that overload throws.
    EXPECT_THROW(q.OpenByPrimaryKey(TCardXTabPrimaryKeys{}), EAbstractError);

    int key1 = 0, key2 = 0;
    // Starts as a type the card does not have, so ctLogin below must come from the search.
    TCardType type = ctBonus;
    EXPECT_TRUE(TBaseCardXTabFX::FindByCardString<TSearchablePersonnelCardXTabFX>(u"C1", key1, key2, type));
    EXPECT_EQ(key1, live);  // the first key column, FK_Card
    EXPECT_EQ(key2, -1);
    EXPECT_EQ(type, ctLogin);
    // A failed search resets the outputs, here the first key to -1 and the type to ctUnknown, so
    // no values of the search before are left over.
    EXPECT_FALSE(TBaseCardXTabFX::FindByCardString<TSearchablePersonnelCardXTabFX>(u"C1' OR '1'='1", key1, key2, type));
    EXPECT_EQ(key1, -1);
    EXPECT_EQ(type, ctUnknown);
}

}  // namespace
