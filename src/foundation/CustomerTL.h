// Customer types: kinds of customer, searchable fields, links, mail addresses.
#pragma once

#include "platform/rtl/Set.h"
#include "platform/rtl/String.h"

enum TChosenType {
    ctDummy, ctGuest, ctCompany, ctAgency, ctCompanyCorp, ctAgencyCorp, ctAgent, ctSalesChannel, ctContactPerson,
    ctNotDefined
};
using TChosenTypeSet = TSet<TChosenType, ctNotDefined + 1>;

enum TCustomerFieldType {
    cftAll, cftCustomerNumber, cftFullName, cftPhoneNumber, cftFaxNumber, cftEmail, cftFirstName, cftLastName,
    cftCustomerType, cftTitle, cftCellPhoneNumber
};
using TCustomerFieldTypeSet = TSet<TCustomerFieldType, cftCellPhoneNumber + 1>;

enum TCustomerSelectOption { csoExcludeDeleted };
using TCustomerSelectOptionSet = TSet<TCustomerSelectOption, 1>;

enum TCustomerLinkType { clCustomerLink, clContactPerson };

enum TMailAddressType {
    maDefaultMail, maPrivateMail, maInvoiceMail, maVoucherMail, maDirectMail, maConfirmationMail, maAutoMail1,
    maAutoMail2
};

enum TCustomerColorNumber { ccnHotelNumber, ccnCustomerNumber };

struct TCustomerPhoneNumbers {
    String Phone;
    String Cell;
};

enum TSmokerStatus { ssNotSmoker, ssSmoker, ssUnknown };
