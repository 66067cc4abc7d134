// The access rights of table PersonelAccess: per user, program part and function number the access
// level. The suite stores restrictions, not grants: a function without a row is read-write.
#pragma once

#include "domain/personnel/PersonelAccessTL.h"
#include "domain/tables/BasePersonelAccessFX.h"
#include "foundation/CustomerTL.h"
#include "foundation/SystemTL.h"

class TPersonelAccessFX : public TBasePersonelAccessFX {
    VELMORA_CLASS(TPersonelAccessFX, TBasePersonelAccessFX)
public:
    explicit TPersonelAccessFX(TComponent* AOwner, TXState* AState = nullptr)
        : TBasePersonelAccessFX(AOwner, AState, StaticClass()) {}

    // Loads the user's access rows into the client data set; for the user loaded last only moves to
    // the first row.
    void LoadAccessForUser(int AUserIDNumber);
    // The loaded user's level for the function of the program part: read-write without a row, no
    // access for a stored level that is none of the three. Raises when nothing is loaded.
    TAccessLevel HasAccess(int AAreaFunctionNumber, TProgramPart AAreaNumber);
    TAccessLevel HasAccess(int AAreaFunctionNumber, TSelectorAreaFunctions AAreaNumber);
    // Shapes the query to the highest function number of the user's rows of that part (MaxAreaNumber).
    void SelectMaxAreaFunctionNumber(int AAreaNumber, int AUserID);
    int GetUserIDNumber() const { return FUserIDNumber; }

    // The display name of the function of the program part; empty for a part without a name table and
    // for a number past its table.
    static String GetAreaFunctionName(int AAreaFunctionNumber, TProgramPart AAreaNumber);
    // The module's instance on the default session, made on first use (not opened).
    static TPersonelAccessFX* Shared();
    static TProgramPart SelectorAreaToProgramPart(TSelectorAreaFunctions AArea);
    static TSelectorAreaFunctions ProgramPartToSelectorArea(TProgramPart AArea);
    // The shared instance's level, for the user loaded last, of the marketing function of the
    // customer kind.
    static TAccessLevel CheckAccessCustomerForm(TChosenType aGuestType);

private:
    int FUserIDNumber = -1;
};

namespace PersonelAccessFX {
void Initialization();
// Frees the shared instance.
void Finalization();
}  // namespace PersonelAccessFX
