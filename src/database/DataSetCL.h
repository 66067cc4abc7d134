// TTDataSet: static helpers on data sets. Whether a data set has a field or a field definition;
// whether a database table has a column (asked of the server's catalogue once per column and table
// for the whole process); whether the database holds an object of a kind; the rows of a data set as
// a string list, one text, CSV lines or the items of an image combo box; a list put in the order of a
// data set's rows; filters; blob fields to and from streams.
#pragma once

#include "database/SQLTL.h"
#include "foundation/BaseCL.h"
#include "platform/rtl/EnumSet.h"
#include "platform/rtl/StringList.h"

#include <array>
#include <memory>

class TDataSet;
class TField;
class TStream;
class TImageComboBoxItems;

// The leading entries a list built from a data set may carry before its rows.
enum TExtQueryAsStringsType { eqastNone, eqastEmpty, eqastDefault, eqastAll };
using TExtQueryAsStringsTypes = TEnumSet<TExtQueryAsStringsType, eqastAll>;

// The value (object slot, item value) of each leading entry.
inline constexpr std::array<int, 4> ExtQueryAsStringsTypeValues{-1, -2, -3, -4};
// The text of each leading entry, a translatable resource text loaded at start-up: "<None>",
// "<None>", "<None>", "<All>".
const std::array<String, 4>& ExtQueryAsStringsTypeDescriptions();

class TTDataSet : public TBaseCL {
    VELMORA_CLASS(TTDataSet, TBaseCL)
public:
    enum TFieldExistsSQLState { fessNotInCache, fessAlive, fessDead };

    // The answers of CheckIfFieldExistsSQL: keys "FIELD;TABLE" in upper case, the object slot
    // non-zero when the column exists. Unsorted, searched from the first entry; never cleared while
    // the library is loaded.
    class TFieldExistsSQLCache : public TObject {
        VELMORA_CLASS(TFieldExistsSQLCache, TObject)
    public:
        TFieldExistsSQLState GetState(const String& AKey) const;
        void Add(const String& AKey, bool AExists);

        TStringList FCache;
    };

    // A field of that full name, letter case aside.
    static bool CheckIfFieldExists(const String& AFieldName, const TDataSet* ADataSet);
    // A field definition of that name, letter case aside.
    static bool CheckIfFieldDefExists(const String& AFieldName, const TDataSet* ADataSet);
    // Whether the database table has the column; one catalogue query per column and table (letter
    // case aside) for the whole process, absent columns remembered as well.
    static bool CheckIfFieldExistsSQL(const String& AFieldName, const String& ATableName);
    // Whether the database holds an object of that name and kind.
    static bool SQLObjectExists(const String& AObjectName, TSQLObjectType AObjectType);

    // Appends one entry per row (from the first or the current row) to AStrings: the leading entries
    // of ATypes, then the result text (with the sort field's text in front and the second result
    // field after it when given) and the key in the object slot: the key field's integer, or with
    // ACharKey the code of its text's first character (a row with an empty key adds nothing).
    // Nothing when the data set is closed.
    static void ToStrings(TDataSet* ADataSet, const String& AKeyField, const String& AResultField, TStrings* AStrings,
                          bool FromFirst, bool ClearStrings, bool ACharKey = false,
                          const String& ASortFieldName = String(), const String& AResultField2 = String(),
                          TExtQueryAsStringsTypes ATypes = {});
    // A new list (the caller's) with the rows' result texts and integer keys.
    static std::unique_ptr<TStringList> ToStringList(TDataSet* ADataSet, const String& AKeyField,
                                                     const String& AResultField, bool FromFirst);
    // A header of the names of the plain-valued field definitions and one line per row from the
    // current one, values joined by ASeparator. Nothing when closed or past the last row.
    static void ToCSVFieldStrings(TDataSet* ADataSet, TStrings* AStrings, const String& ASeparator);
    // The item list from the leading entries and the rows: the texts of AResultFieldNames (";"
    // between names) joined with blanks, the key's value, the tag field's integer (0 without one).
    static void TocxImageComboItems(TDataSet* ADataSet, const String& AKeyFieldName, const String& AResultFieldNames,
                                    TImageComboBoxItems* AItems, const String& ATagName = String(),
                                    TExtQueryAsStringsTypes ATypes = {});
    // Moves the entries of AStrings whose object slot holds a row's APointerFieldName to the front,
    // in the order of the rows; opens the data set when it is closed.
    static void SortByDataset(TDataSet* ADataSet, TStrings* AStrings, const String& APointerFieldName);
    // The filter switched off, set to AFilter and switched on; then to the first row when asked.
    static void FilterSetAndEnable(TDataSet* ADataSet, const String& AFilter, bool ALocateFirstRow);
    // The texts of the field in all rows, joined with no separator; the data set is left after its
    // last row. Empty when closed.
    static String ToString(TDataSet* ADataset, const String& AFieldName);
    // Per row, the helper's result text of the row whose key equals the row's foreign key; joined
    // with no separator. Empty when closed.
    static String ToStringByHelper(TDataSet* ADataset, TDataSet* AHelper, const String& FKFieldName,
                                   const String& HelperPKFieldName, const String& HelperResultFieldName);
    // The field's text into the stream in the ANSI code page, one byte per character; the stream's
    // position is then 0. False when either is missing.
    static bool LoadFromBlob(TField* AField, TStream* Stream);
    // The whole stream, read as ANSI text, into the field. False when either is missing.
    static bool SaveToBlob(TStream* Stream, TField* AField);
    // Raises EInvalidCast unless both are blob fields.
    static bool CopyBlob(TField* AFromField, TField* AToField);
};

namespace DataSetCL {
struct TUnitController {
    // Loads the descriptions and makes the cache.
    static void Initialization();
    // Frees the cache (none until the next question) and releases the descriptions.
    static void Finalization();
};
// The process's cache: none before start-up and after shut-down until CheckIfFieldExistsSQL makes
// one.
TTDataSet::TFieldExistsSQLCache* FieldExistsSQLCache();
}  // namespace DataSetCL
