// The settings store: the query over table HotelSetup whose client data set holds every stored setting
// in memory, the hotel's system date (table System) with its cache, the row lock on one setting, the
// editor tabs of the rows and the editor's settings report. The settings master reads and writes
// settings through it; nothing else should.
#pragma once

#include "database/DBProcess.h"
#include "domain/settings/HotelSetupKL.h"
#include "domain/tables/BaseHotelSetupFX.h"

class THotelSetupFX : public TBaseHotelSetupFX {
    VELMORA_CLASS(THotelSetupFX, TBaseHotelSetupFX)
public:
    // The table query on AState (the default session without one); clears the system-date cache,
    // selects with fields made from the attributes and gives its client the page-name column
    // "PageName" (25 characters, kept by the client and writable).
    explicit THotelSetupFX(TComponent* AOwner, TXState* AState = nullptr);

    // Stored only.
    int GetUserGroup() const { return FUserGroup; }
    void SetUserGroup(int Value) { FUserGroup = Value; }

    void LimitedSelect() {}
    // The stored value of ASetting from the open client (the catalogue's default when the row is
    // missing or its value empty).
    String Setting(TSetting ASetting);
    // Writes the row of ASetting in AState (updated, or inserted when it exists nowhere: two programs
    // that both find it missing store it once) and puts the values into the client's row.
    void SetSetting(TSetting ASetting, const String& AKeyValue, const String& LabelName, const String& TextValue,
                    TXState* AState);
    // The old and new KeyValue of every pending change of the client whose SEARCHKEY is a credential
    // setting's.
    std::vector<String> CredentialValues(const TDeltaPacket& ADelta) const override;
    // The settings report: every row with a Boolean column PerHotel; with AOnlyPublic only the rows
    // with a label of user groups 2 to 4.
    void SelectForHotelSetupReport(bool AOnlyPublic);
    void SelectSystemDateTime();

    // The next system-date read goes to table System again.
    static void ReloadSystemDate();
    // Fills "PageName" (the tab's caption) and "PerHotel" of every row of a settings data set and
    // deletes the rows whose tab is in ADeleteTab; the rows are then ordered by page name.
    static void UpdatePageName(TClientDataSet* AHotelSetupDateSet, TTabPageNameSet ADeleteTab);
    // The row lock on ASetting in the transaction of State: True while the lock is held, False when
    // another session held it past the lock time-out. Without Active the lock query is closed and
    // the answer is True.
    static bool Lock(TXState* State, bool Active, TSetting ASetting);
    // The lock query's trace; none before the first lock.
    static TDbProcess* GetSetupLockTrace();
    // The tab and per-hotel flag of the setting named "hs" + ASearchkey (letter case ignored);
    // tpnNotShown and False when no setting bears that name.
    static TTabPageName GetPageName(const String& ASearchkey);
    static bool GetPerHotel(const String& ASearchkey);

    // The hotel's system date, read once and kept (today when the table has no row, and, uncached,
    // when it cannot be read).
    static TDateTime GetSystemDate();
    // The system date plus the server's time of day.
    static TDateTime GetSystemDateTime();

private:
    // Inserts the row of AKey in AState unless a row with that key exists (the key's row lock held
    // from the test to the insert); the new row's number, 0 when another session stored the key.
    int InsertIfMissing(const String& AKey, const String& AKeyValue, const String& LabelName, const String& TextValue,
                        TXState* AState);

    int FUserGroup = 0;
};

namespace HotelSetupFX {
// Clears the system-date cache.
void Initialization();
// Frees the lock query and the name index of the settings.
void Finalization();
}  // namespace HotelSetupFX
