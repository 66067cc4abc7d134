// The stored copy of the settings catalogue's defaults.
#include "domain/settings/HotelSetup_DefaultValuesFX.h"

#include "catalog/VelmoraFX.h"
#include "domain/settings/HotelSetupKL.h"
#include "domain/settings/HotelSetupRows.h"

#include <tuple>
#include <vector>

namespace {

// One row: number, key, default. Rows are compared column by column, so that no two different rows
// can read alike ("1" + "2X" and "12" + "X" joined would).
using TDefaultRow = std::tuple<int, String, String>;

std::vector<TDefaultRow> CatalogueRows() {
    std::vector<TDefaultRow> Rows;
    const TSettingRecords& Records = SettingRecords();
    // Starts at 1 because ordinal 0 gets no row; the index itself becomes the stored number.
    for (size_t i = 1; i < Records.size(); ++i) {
        const String Name(SettingNames[i]);
        // Copy counts from 1, so this drops the first two characters of the name: "xyAbc" is
        // stored as "Abc".
        Rows.emplace_back(static_cast<int>(i), Copy(Name, 3, Length(Name)), Records[i].Default);
    }
    return Rows;
}

std::vector<TDefaultRow> StoredRows(TXState* AState) {
    std::vector<TDefaultRow> Rows;
    THotelSetup_DefaultValuesFX Q(nullptr, AState);
    Q.Open();
    for (; !Q.Eof(); Q.Next())
        Rows.emplace_back(Q.Properties->GetNumber(), Q.Properties->GetSearchKey(), Q.Properties->GetDefaultValue());
    return Rows;
}

}  // namespace

THotelSetup_DefaultValuesFX::THotelSetup_DefaultValuesFX(TComponent* AOwner, TXState* AState)
    : TBaseHotelSetup_DefaultValuesFX(AOwner, AState, StaticClass()) {
    SetName(u"HotelSetup_DefaultValues");
}

void THotelSetup_DefaultValuesFX::StoreDefaultValues() {
    // The comparison, the delete and the inserts share this one transaction, so the emptied table
    // is not committed without its new rows.
    TStateScope Session(u"StoreHotelSetup_DefaultValues", {ssoStartTransaction});
    TXState* State = Session.State();
    const std::vector<TDefaultRow> Catalogue = CatalogueRows();
    // Vectors compare position by position, so a missing row, an extra row or the same rows in
    // another order also lead to a rewrite.
    if (StoredRows(State) != Catalogue) {
        State->Execute(u"DELETE FROM " + VelmoraDef->HotelSetup_DefaultValues()->GetTableName());
        for (const auto& [Number, SearchKey, DefaultValue] : Catalogue) {
            // Each row gets a fresh query, so no field value carries over from the row before.
            THotelSetup_DefaultValuesFX Q(nullptr, State);
            Q.Insert();
            Q.Properties->SetNumber(Number);
            Q.Properties->SetSearchKey(SearchKey);
            Q.Properties->SetDefaultValue(DefaultValue);
            Q.ExecSQL(false, true);
        }
    }
    // Reached with equal tables too, where it just ends the transaction.
    Session.Commit();
}
