// The change log of the hotel settings.
#include "domain/settings/HotelSetupLogFX.h"

// Keeps the settings' change log as a pair of linked rows. TLogVelmoraFX::Log inserts the general
// row and returns its number, which the caller hands to THotelSetupLogFX::Log as ALogNumber, so
// the general row has to be written first. SelectForHotelSearchLog joins the pair again on that
// number.
void THotelSetupLogFX::Log(TXState* AState, int AHotelSetupNumber, int ACustomerNumber, int ALogNumber,
                           const String& AKeyValue) {
    if (AHotelSetupNumber < 0) return;
    THotelSetupLogFX Q(nullptr, AState);
    Q.Insert();
    Q.Properties->SetHotelSetupNumber(AHotelSetupNumber);
    Q.Properties->SetCustomerNumber(ACustomerNumber);
    Q.Properties->SetLogNumber(ALogNumber);
    Q.Properties->SetOldKeyValue(AKeyValue);
    Q.ExecSQL(false, true);
}

void THotelSetupLogFX::SelectForHotelSearchLog() {
    TStringList& S = GetSelectSQL();
    S.BeginUpdate();
    S.Clear();
    S.Add(u"/*THotelSetupLogFX.SelectForHotelSearchLog*/SELECT LogVelmora.DateStamp, Personel.UserIdCode, "
          u"LogVelmora.Text, Customer.LastName, HotelSetup.HotelSetupNumber");
    S.Add(u"FROM LogVelmora  WITH (NOLOCK)");
    S.Add(u"INNER JOIN HotelSetupLog  WITH (NOLOCK) ON HotelSetupLog.LogNumber = LogVelmora.LogNumber");
    S.Add(u"INNER JOIN HotelSetup WITH (NOLOCK) ON HotelSetup.HotelSetupNumber = HotelSetupLog.HotelSetupNumber");
    S.Add(u"INNER JOIN Personel WITH (NOLOCK) ON Personel.UserIdNumber = LogVelmora.UserIdNumber");
    // An outer join, because a global change is logged under customer number -1: with no matching
    // customer its row stays in the list with an empty LastName, where an inner join would drop
    // it.
    S.Add(u"LEFT OUTER JOIN Customer WITH (NOLOCK) ON Customer.CustomerNumber = HotelSetupLog.CustomerNumber");
    S.EndUpdate();
    GetWhereSQL().Clear();
}

int TLogVelmoraFX::Log(TXState* AState, TDateTime ADateTime, int AUserIDNumber, const String& AText) {
    TLogVelmoraFX Q(nullptr, AState);
    Q.Insert();
    Q.Properties->SetDateStamp(ADateTime);
    Q.Properties->SetUserIdNumber(AUserIDNumber);
    Q.Properties->SetText(AText);
    Q.ExecSQL(false, true);
    // Read from the same query object that did the insert.
    int Identity = 0;
    Q.GetIdentity(Identity);
    return Identity;
}
