// Customer types: kinds of customer, searchable fields, links, mail addresses.
#pragma once

#include "platform/rtl/EnumSet.h"
#include "platform/rtl/String.h"

// ctNotDefined is also the upper bound of TChosenTypeSet, so a new kind belongs before it.
enum TChosenType {
    ctDummy,
    ctGuest,
    ctCompany,
    ctAgency,
    ctCompanyCorp,
    ctAgencyCorp,
    ctAgent,
    ctSalesChannel,
    ctContactPerson,
    ctNotDefined
};
using TChosenTypeSet = TEnumSet<TChosenType, ctNotDefined>;

// The last value bounds TCustomerFieldTypeSet; a field added after it needs that bound moved too.
enum TCustomerFieldType {
    cftAll,
    cftCustomerNumber,
    cftFullName,
    cftPhoneNumber,
    cftFaxNumber,
    cftEmail,
    cftFirstName,
    cftLastName,
    cftCustomerType,
    cftTitle,
    cftCellPhoneNumber
};
using TCustomerFieldTypeSet = TEnumSet<TCustomerFieldType, cftCellPhoneNumber>;

enum TCustomerSelectOption { csoExcludeDeleted };
using TCustomerSelectOptionSet = TEnumSet<TCustomerSelectOption, csoExcludeDeleted>;

// These names are unscoped and share the cl prefix with colours such as clBlack, so a new one must
// not repeat a colour's name.
enum TCustomerLinkType { clCustomerLink, clContactPerson };

enum TMailAddressType {
    maDefaultMail,
    maPrivateMail,
    maInvoiceMail,
    maVoucherMail,
    maDirectMail,
    maConfirmationMail,
    maAutoMail1,
    maAutoMail2
};

enum TCustomerColorNumber { ccnHotelNumber, ccnCustomerNumber };

struct TCustomerPhoneNumbers {
    String Phone;
    String Cell;
};

// The zero value is ssNotSmoker, so a zero-initialised status does not read as ssUnknown.
enum TSmokerStatus { ssNotSmoker, ssSmoker, ssUnknown };
