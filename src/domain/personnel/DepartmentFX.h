// The hotel's departments. Each has a key (PK_Department) and a department number of one character
// from the alphabet "1".."9", "A".."Z", unique within its hotel, that users type and see.
// TDepartmentFX keeps the shared list of active departments (through the component pool) and the
// shared full list, translates between keys, numbers and hotels, checks typed department numbers,
// proposes the next free number of a hotel and offers the selections of the suite's screens.
#pragma once

#include "domain/tables/BaseDepartmentsFX.h"
#include "foundation/FolioTL.h"

class TSQLConnection;

class TDepartmentFX : public TBaseDepartmentsFX {
    VELMORA_CLASS(TDepartmentFX, TBaseDepartmentsFX)
public:
    explicit TDepartmentFX(TComponent* AOwner, TXState* AState = nullptr);
    ~TDepartmentFX() override;

    // ---- selections: they change the select, condition or order text; the caller opens ----
    void SelectOnlyActive();
    void SelectWithHotels(const String& AhotelNumberList, bool AOnlyActive);
    void SelectLast();
    void SelectLoginDepartments();
    void SelectUserRelated(int AUserNumber);
    void SelectWithUserIdNumber(int APK_UserIdNumber);
    void SelectWithWareDepartments(int AWareNumber);
    // The hotel list must hold whole numbers only (EVelmoraException otherwise, nothing changed).
    void SelectWithChecked(const String& AHotelCSV);
    void OrderByDepartmentNumber(bool Value);
    void ClearWhereSQL();

    // Numbers SortNumber 1, 2, ... per hotel of SharedHotelsDataset (its column "HotelNumber"), in the
    // clone's order; the changes stay in the client data set until the caller applies them.
    void RefreshOrder(TDataSet* SharedHotelsDataset);
    // The department numbers of all rows, in row order (the client's position kept).
    String GetDepartmentList();

    // Move to a matching row of the client data set (False while it is closed); FindName and
    // FindDepartmentNumber ignore letter case.
    bool FindName(const String& Value);
    bool FindDepartmentNumber(Char Value);
    bool FindPKDepartmentNumber(int Value);
    bool FindByHotel(int AHotelNumber, int APkDepartment);

    // Filters the clone to FieldName = KeyValue (the filter stays set) and answers its row count.
    int MatchCount(const String& FieldName, int KeyValue);
    // The character after the hotel's last department number; '0' when that number is not of the
    // alphabet, '1' for a hotel without departments. Past 'Z' it fails with
    // "TDepartmentFX.GetNextValid (Current department = Z)" CR and the range error's message.
    Char GetNextValid(int LastHotelNumber);
    Variant GetFieldValue(int ADepartmentId, const String& AFieldName);
    // The number of the department of that key in the shared active list; the null character when
    // there is none or its number is empty.
    Char DepartmentNumberById(int ADepartmentId);
    bool GetPK_Department(Char ADepartmentNumber, int& APK_Department);

    // The current row's department number (one character, the null character when empty).
    Char GetDepartmentNumber();
    void SetDepartmentNumber(Char Value);
    TFolioTypeSet GetBillPrintCorrOnlyTypeSet();
    // The department numbers of all rows, upper-cased, worked out once per instance.
    const String& GetAll();
    const String& GetHotelNumbers() const { return FHotelNumbers; }
    // A comma-separated list of hotel numbers that restricts every opening; whole numbers only
    // (EVelmoraException otherwise, the list unchanged).
    void SetHotelNumbers(const String& Value);
    // The second cursor on the client data set's rows, made on first use.
    TClientDataSet* GetClone();

    // Opening adds the hotel condition line once, however often the query is opened.
    void SetActive(bool Value) override;

    // ---- the shared lists ----
    // The active departments on the default session, kept in the component pool as "TDepartmentFX.Shared".
    static TDepartmentFX* Shared();
    // Every department, deleted ones too; owned by this module.
    static TDepartmentFX* SharedInclDisabled();

    static bool GetDefaultPayment(TSQLConnection* ASQLConnection, int APK_Department, int& ADefaultPayment);
    static int GetDefaultAutoChargeDepartment(int AHotelNumber, bool AWorkAsUsual);
    static String PK_DepartmentToDepartmentNumber(int APK_Department, int AHotelNumber);
    static int DepartmentNumberToPK_Department(const String& ADepartmentNumber, int AHotelNumber);

    static String DepartmentStr();
    // The alphabet characters at the positions the comma text lists; EConvertError for an element
    // that is no integer, ERangeError outside 1..35.
    static String DepartmentStrList(const String& APK_Departments);
    static bool Validate(const String& AValue, const String& AValidDepartments);
    static int ValidateStr(String& Departments, String AValidDepartments);
    static bool IsDepartmentInHotel(const String& ADepartmentNumber, int AHotelNumber);
    static String PKDepartmentStrList(const String& ADepartments, const String& AHotelCSV);
    static String PKDepartmentStrList(const String& ADepartments);

    static bool ForceUponOperator(int aDepartmentNumber);
    static bool UseQuickLogin(int aDepartmentNumber);
    static bool QuickUserChange(int aDepartmentNumber);
    static bool UseOneClickPosting(int aDepartmentID);
    static int TransferWareID(int aDepartmentNumber);

private:
    // Sets a condition on the query's attributes, also while the client data set is open.
    void SetCondition(const String& AFieldName, const Variant& Value);
    String HotelLine() const;

    std::unique_ptr<TClientDataSet> FClone;
    String FAll;
    String FHotelNumbers;
    String FHotelLineAdded;  // the hotel condition line this instance put into the condition lines
};

namespace DepartmentFX {
// Clears the module's shared-list variables; the shut-down frees the shared full list.
void Initialization();
void Finalization();
}  // namespace DepartmentFX
