// The product's own exceptions, and the enumerations and records that the whole library shares.
// An exception message begins with the raising class and method: "TA.Run: n=5".
#pragma once

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/EnumSet.h"
#include "platform/rtl/VarRec.h"

#include <cstdint>
#include <initializer_list>

class EVelmoraException : public Exception {
    VELMORA_CLASS(EVelmoraException, Exception)
public:
    // Message: AClassName + "." + ProcName + ": " + Msg.
    EVelmoraException(const String& AClassName, const String& ProcName, const String& Msg);
    // Message: the pattern AClassName + "." + ProcName + ": " + Msg formatted with Args. Without
    // arguments the pattern is the message as it stands, so a "%" in a text is never read as a
    // directive; a pattern that does not fit its arguments raises EConvertError naming it.
    EVelmoraException(const String& AClassName, const String& ProcName, const String& Msg, const TVarRecArray& Args);
    EVelmoraException(const String& AClassName, const String& ProcName, const String& Msg,
                      std::initializer_list<TVarRec> Args)
        : EVelmoraException(AClassName, ProcName, Msg, TVarRecArray(Args)) {}

    static EVelmoraException Create(const String& AClassName, const String& ProcName, const String& Msg) {
        return EVelmoraException(AClassName, ProcName, Msg);
    }
    static EVelmoraException CreateFmt(const String& AClassName, const String& ProcName, const String& Msg,
                                       const TVarRecArray& Args) {
        return EVelmoraException(AClassName, ProcName, Msg, Args);
    }

protected:
    struct RawMessage {};
    EVelmoraException(RawMessage, String Msg) : Exception(std::move(Msg)) {}
};

class EBrokenConnectionException : public EVelmoraException {
    VELMORA_CLASS(EBrokenConnectionException, EVelmoraException)
public:
    using EVelmoraException::EVelmoraException;
};

enum TSortOrder { sortNone, sortAscending, sortDescending };

enum TCentralOfficeType {
    cotNone,
    cotChainQuery,
    cotChainDirect,
    cotCentralNoLink,
    cotCentralDirect,
    cotInternetCentral,
    cotInternetDirect,
    cotMPMS
};

enum TAccessLevel { alReadOnly, alReadWrite, alNoAccess };

enum TProgramPart {
    ppMarketing,
    ppReception,
    ppCashier,
    ppImport,
    ppHotelSetup,
    ppManagement,
    ppAll,
    ppComponent,
    ppReports,
    ppInterface,
    ppSelector,
    ppWebUpdate,
    ppNightAudit,
    ppSQLMonitor,
    ppUnknown,
    ppPDA,
    ppNightAuditStub
};
inline constexpr int ProgramPartCount = ppNightAuditStub + 1;

enum TCompareOption { coCaseInsensitive, coRemoveInvalidChars, coByChar };
using TCompareOptionSet = TEnumSet<TCompareOption, coByChar>;

enum TDot {
    dotFree,
    dotDeparture,
    dotTentative,
    dotWaitinglist,
    dotProvisional,
    dotDayroom,
    dotConfirmed,
    dotGuaranteed,
    dotInhouse,
    dotOutOfOrder,
    dotMarking,
    dotLinkedHall,
    dotOutOfHouse,
    dotMarkingOOO,
    dotOutForService,
    dotNotSalable
};

enum TIdentityType {
    idtAllotment,
    idtBill,
    idtCancellation,
    idtHall,
    idtHallTable,
    idtHallType,
    idtCustomer,
    idtFolio,
    idtGlobalTransaction,
    idtInvoice,
    idtPacket,
    idtPacketItem,
    idtStaff,
    idtProduct,
    idtProductWareLink,
    idtAddress,
    idtReservation,
    idtRoomline,
    idtRoom,
    idtSMSImport,
    idtYield,
    idtSideHouse,
    idtGiftCertificate,
    idtCashBoxReportPrint,
    idtCreditCard,
    idtCourseCertificate,
    idtCampaignCode,
    idtProjectCode,
    idtTextMessage,
    idtOTARequestor,
    idtNotes,
    idtOTALog,
    idtOTAAlias,
    idtHallStatusType,
    idtWareGroup,
    idtCashBoxReportPrintCopy,
    idtCashBoxXReportPrint
};
inline constexpr int IdentityTypeCount = idtCashBoxXReportPrint + 1;
using TIdentityTypeSet = TEnumSet<TIdentityType, idtCashBoxXReportPrint>;

enum TFileUpdateMethod { fumSkip, fumReplace, fumAddReplace };

enum TInstallPackageFileAttr { ipfaExe, ipfaPlg, ipfaService, ipfaZip, ipfaDll, ipfaConfig, ipfaBat };
inline constexpr int InstallPackageFileAttrCount = ipfaBat + 1;

enum TDbObjectType { otFunction, otView, otProcedure, otTrigger };
using TDbObjectTypeSet = TEnumSet<TDbObjectType, otTrigger>;

// One column of a list or search grid.
struct TColumnProperty {
    String Field;       // the column's key: "Velmora.Customer.FirstName", "MemField_Note1"
    String FieldName;   // the database column's name, filled at start-up from the schema catalog
    String Caption;     // the column title, a resource text
    int32_t Width = 0;  // display width in pixels
    TSortOrder SortOrder = sortNone;
    bool LockedWidth = false;
    bool LookUp = false;
    String LookUpForreignKey;
};

// The outcome of a bulk delete.
struct TDeleteInfo {
    int32_t Deleted = 0;
    int32_t TotalRowsAffected = 0;
    TDateTime TimeSpent = 0;
};

// A file version: major, minor, release, build.
struct TVersionNumber {
    uint16_t V1 = 0;
    uint16_t V2 = 0;
    uint16_t V3 = 0;
    uint16_t V4 = 0;
    String Comments;
    String SubVersionRevision;
};

struct TInstallPackageFileRecord {
    String Dir;
    String Name;
    TInstallPackageFileAttr Attr = ipfaExe;
    TFileUpdateMethod Method = fumSkip;
};
