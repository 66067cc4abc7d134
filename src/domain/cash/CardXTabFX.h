// The base of the card link tables (PersonnelCardXTab and its kind: a card tied to a holder). A link
// is live while LogNumberDelete is NULL; deleting it writes the log number of the deletion there.
// TCardXTabAccess reads the columns every link table shares and the holder's one or two key columns;
// TBaseCardXTabFX is the query that subclasses bind to their own table.
#pragma once

#include "database/DataComponents.h"
#include "domain/cash/CardTL.h"

#include <memory>

class TCardXTabAccess : public TTableAccess {
    VELMORA_CLASS(TCardXTabAccess, TTableAccess)
public:
    // The holder key names are the first two key columns of the owner's table definition, in
    // definition order (empty when there are fewer).
    explicit TCardXTabAccess(TExtQuery* Owner);

    int GetFK_Card() const;
    void SetFK_Card(int Value);
    int GetLogNumberCreate() const;
    void SetLogNumberCreate(int Value);
    // 0 while the link is live (NULL in the table).
    int GetLogNumberDelete() const;
    void SetLogNumberDelete(int Value);
    bool GetLogNumberDeleteIsNull() const;
    // The card type a joined selection delivers in its column "Type".
    TCardType GetType() const;

    int GetPrimaryKey(TPrimaryKey Ix) const;
    void SetPrimaryKey(TPrimaryKey Ix, int Value);
    String GetPrimaryKeyName(TPrimaryKey Ix) const;
    void ChangePrimaryKeyNames(const String& APrimaryKeyFirst, const String& APrimaryKeySecond);

private:
    String FPrimaryKeyFirst;
    String FPrimaryKeySecond;
};

class TBaseCardXTabFX : public TExtQuery {
    VELMORA_CLASS(TBaseCardXTabFX, TExtQuery)
public:
    explicit TBaseCardXTabFX(TComponent* AOwner, TXState* AState = nullptr, TClass AClass = StaticClass());
    ~TBaseCardXTabFX() override;

    // Made on first read, once the subclass has bound its table.
    TCardXTabAccess* GetProperties();

    // Clears the statement, the sort order kept; the flag is for subclasses.
    virtual void ResetSelect(bool AValue);
    // Whether the holder is known by one key column or by two; EAbstractError here.
    virtual TCardXTabPrimaryKeySet PrimaryKeySet() const;
    // EAbstractError here.
    virtual void OpenByPrimaryKey(TClientDataSet* AClientDataset);
    virtual void OpenByPrimaryKey(const TCardXTabPrimaryKeys& APrimaryKeys);
    // ResetSelect(True), the condition Card.CardString = the card string (a parameter), and the client
    // data set opened. The select text a subclass's ResetSelect builds must join Card (and CardType).
    virtual void OpenByCardString(const String& CardString);

    // On an instance of T (no owner): the holder keys and card type of the first link of the card
    // string. Both keys -1 and ctUnknown first; the second key only for a class of two key columns.
    template <class T>
    static bool FindByCardString(const String& CardString, int& APrimaryKey1, int& APrimaryKey2, TCardType& ACardType) {
        APrimaryKey1 = -1;
        APrimaryKey2 = -1;
        ACardType = ctUnknown;
        T q(nullptr);
        return q.FindFirstOfCardString(CardString, APrimaryKey1, APrimaryKey2, ACardType);
    }

protected:
    bool FindFirstOfCardString(const String& CardString, int& APrimaryKey1, int& APrimaryKey2, TCardType& ACardType);

private:
    std::unique_ptr<TCardXTabAccess> FProperties;
};
