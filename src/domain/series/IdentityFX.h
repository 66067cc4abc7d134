// The client side of the hotel database's running-number series (table IdentityFields; the bill and
// invoice series of a hotel: IdentityInvoice). The server procedure GetNextNumber advances a series
// and hands out the number. TIdentityFX draws numbers, creates a missing series, lists the series for
// maintenance and prepares the statement form of the call.
#pragma once

#include "domain/tables/BaseIdentityFieldsFX.h"
#include "foundation/SystemTL.h"

class TIdentityFX : public TBaseIdentityFieldsFX {
    VELMORA_CLASS(TIdentityFX, TBaseIdentityFieldsFX)
public:
    // The procedure GetNextNumber, owned by the query, starts on the default session, unprepared.
    explicit TIdentityFX(TComponent* AOwner);
    // As above on AState; the procedure follows.
    TIdentityFX(TComponent* AOwner, TXState* AState);

    // The procedure follows the query's session.
    void SetState(TXState* Value) override;
    TExtStoredProc* GetNextSP() const { return FNextSP; }
    int GetNextParamCount() const { return FNextParamCount; }

    // NightAuditGetNextNumber for the hotel's series without a department, dated today:
    // ALoginPkDepartment and AChangeDate do not reach the server.
    static int GetNext(TIdentityType AIdentityType, int AIncrease, int AHotelCustomerNumber, int ALoginPkDepartment,
                       TDateTime AChangeDate, TXState* AState);
    // The next number of the series through the module's one procedure, which runs on AState, or on
    // the default session when none is given: each call on the session it names, never inside the
    // transaction of an earlier caller's session.
    static int NightAuditGetNextNumber(TXState* AState, TIdentityType TheTable, int Increase, int AHotelCustomerNumber);
    // Whether a series of that name and hotel customer number exists (any department).
    static bool IdentityExists(TIdentityType AIdentityType, int AHotelCustomerNumber);
    // Inserts the series row (department -1, changed now) on AState, or on a session of its own that
    // is handed back without commit.
    static void CreateIdentity(TIdentityType AIdentityType, int AHotelCustomerNumber, int AStartFrom, TXState* AState);
    // Inserts the series row (start value 1) unless one of that name and hotel exists, in one statement,
    // so that processes racing to create it make one row; a row already there is success.
    static void CreateIdentityIfMissing(TIdentityType AIdentityType, int AHotelCustomerNumber, TXState* AState);
    // Creates the series when it is missing (on a session of its own), then draws its next number.
    static int GetNextAutoCreate(TIdentityType AIdentityType, int AHotelCustomerNumber, TXState* AState);
    // The keys of the departments with a bill series of their own, comma-separated, in the order of
    // the shared series list (read once per process); empty unless the economy is separated by staff
    // department and the installation is no MPMS central office. The type argument is not used.
    static String SeriesCSV(TIdentityType AIdentityType);

    // The statement that calls GetNextNumber and answers the number as its one column: 3 parameters,
    // 4 with Varnex (the hotel), 5 with SepEcoDep (hotel and login department).
    void SelectNext(bool SepEcoDep, bool Varnex);
    // The bill, invoice, cancellation, reservation and gift-certificate series of all hotels.
    void SelectIdentity(TIdentityTypeSet AIdentityTypeSet);

private:
    void MakeNextSP();

    TExtStoredProc* FNextSP = nullptr;  // owned as a component of this query
    int FNextParamCount = 0;
};

namespace IdentityFX {
// Clears the shared series list and number procedure; the shut-down frees them.
void Initialization();
void Finalization();
}  // namespace IdentityFX
