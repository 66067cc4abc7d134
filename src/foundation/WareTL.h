// Ware types: kinds of ware group, a ware with its group, and a credit-card number prefix.
#pragma once

#include "platform/rtl/Currency.h"
#include "platform/rtl/String.h"

#include <cstdint>

// Plain data records for wares, with no behaviour of their own. A sub-ware record carries its
// group's number, sort number and kind beside its own values. The kinds count up from 0 in the
// order written, so one inserted in the middle shifts the value of those after it.
enum TWareGroupType {
    wgtware,
    wgtpayment,
    wgtRooms,
    wgtHalls,
    wgtFee,
    wgtProvision,
    wgtSMS,
    wgtManualRooms,
    wgtManualHalls,
    wgtNotDefined
};

struct TCreditCardRecord {
    // The record only points at its texts, so they must outlive it.
    const char16_t* Prefix;
    const char16_t* Name;
};

struct TSubWareGroup {
    int32_t WareNumber = 0;
    int32_t WareGroupNumber = 0;
    int32_t WareGroupSortNumber = 0;
    TWareGroupType WareGroupPayment = wgtware;
    int32_t SortNumber = 0;
    String Text;
    Currency Price;
    bool Arrangement = false;
    double CurrentStock = 0;
    int32_t OrderAgainLevel = 0;
    int32_t NumberToBuy = 0;
    Currency LastBuyPrice;
    double AvanceProcent = 0;
    String Department;
    String DepartmentService;
    int32_t ResultAccountNumber = 0;
    int32_t BalanceAccountNumber = 0;
    int32_t stockAccountNumber = 0;
    int32_t CountryNumber = 0;
    bool AllowZeroPrice = false;
    double DiscountValue = 0;
};
