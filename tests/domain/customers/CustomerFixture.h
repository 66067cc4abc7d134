// The embedded hotel database with a few customers and hotels for the customer domain's tests, and
// the statements the domain sent. The shared hotels list is dropped around each test, since every test
// has a database of its own.
#pragma once

#include "domain/DomainFixture.h"
#include "domain/customers/CustomerFX.h"

#include <gtest/gtest.h>

class CustomerTest : public DomainTest {
protected:
    void SetUp() override {
        DomainTest::SetUp();
        if (IsSkipped()) return;
        TCustomerFX::ResetSharedHotels();
    }
    void TearDown() override {
        if (IsSkipped()) return DomainTest::TearDown();
        TCustomerFX::ResetSharedHotels();
        DomainTest::TearDown();
    }

    struct TCustomerRow {
        int Number;
        int Type = ctGuest;
        String First;
        String Last;
        int Hotel = 0;       // HotelNumber, 0 for none (NULL)
        bool Local = false;  // LocalHotel
        int Deleted = 0;     // MARKASDELETED
    };
    void AddCustomer(const TCustomerRow& C) {
        Exec(u"INSERT INTO Customer (CustomerNumber, CustomerTypeNumber, FIRSTNAME, LASTNAME, HotelNumber, LocalHotel, "
             u"MARKASDELETED, OnlineBookingAllowed, PaymentAtCheckin, PDFConversion, ProvisionPostOnGuest) "
             u"VALUES (?, ?, ?, ?, ?, ?, ?, 0, 0, 0, 0)",
             {Variant(C.Number), Variant(C.Type), Variant(C.First), Variant(C.Last),
              C.Hotel ? Variant(C.Hotel) : Null(), Variant(C.Local ? 1 : 0), Variant(C.Deleted)});
    }
    // Hotels 3, 5, 35 and 53 (customers 103, 105, 135, 153), the local hotel (customer 100, no
    // number), a deleted hotel 7 and two guests.
    void AddHotels() {
        AddCustomer({100, ctCompany, u"", u"Local Hotel", 0, true});
        AddCustomer({103, ctCompany, u"", u"Hotel Three", 3});
        AddCustomer({105, ctCompany, u"", u"Hotel Five", 5});
        AddCustomer({135, ctCompany, u"", u"Hotel ThirtyFive", 35});
        AddCustomer({153, ctCompany, u"", u"Hotel FiftyThree", 53});
        AddCustomer({107, ctCompany, u"", u"Hotel Seven", 7, false, 1});
        AddCustomer({1, ctGuest, u"Ann", u"Lee"});
        AddCustomer({2, ctGuest, u"Bo", u"Berg"});
    }
    // The statements sent since the last call.
    std::vector<String> Sent() {
        std::vector<String> out = std::move(sessions::Probe().Statements);
        sessions::Probe().Statements.clear();
        return out;
    }
    // The statement the query would send now.
    static String Built(TExtQuery& Q) {
        Q.SQLChanged();
        Q.CreateSQL();
        return Q.GetSQL().GetText();
    }
};

// Lines as a statement text: CR LF after each.
inline String Lines(std::initializer_list<String> L) {
    String text;
    for (const String& line : L) text += line + u"\r\n";
    return text;
}
