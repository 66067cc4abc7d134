// The facts of a hotel (name, address, telephone, e-mail, company registration number, journal
// number, country, currency, beds, conference rooms, stars). In multi-property mode every hotel is a
// row of the shared hotels list and its facts come from that row or from the settings kept for its
// customer number; otherwise the installation is one hotel and its facts are the global hotel
// settings, whatever hotel number is asked for. The text facts, the names and the counts move the
// current row of the shared hotels list.
#pragma once

#include "platform/rtl/Component.h"

class THotelSMX : public TComponent {
    VELMORA_CLASS(THotelSMX, TComponent)
public:
    THotelSMX() = delete;

    // With ARelaxed an empty name gives every hotel's name joined by " / ".
    static String HotelName(int AHotelNumber, bool ARelaxed = false);
    // Every hotel's name from the first hotel on, joined by ADelimiter; one hotel: the hotel's name.
    static String HotelNames(const String& ADelimiter);
    static String Address(int AHotelNumber);
    static String ZipCode(int AHotelNumber);
    static String City(int AHotelNumber);
    static String PhoneNumber(int AHotelNumber);
    static String CVRNumber(int AHotelNumber);
    static String JournalNumber(int AHotelNumber);
    // With ARelaxed, in multi-property mode, a hotel without an address gives the global one.
    static String EmailAddress(int AHotelNumber, bool ARelaxed = false);
    // The beds, or 0 when they are not known.
    static int NumberOfBeds(int AHotelNumber);
    // The country number (0 for an unknown hotel) and its code (empty for a country not listed).
    static int CountryNumber(int AHotelNumber);
    static String CountryCode(int AHotelNumber);
    // Whether the count is known (a number); ANumber receives it.
    static bool GetNumberOfBeds(int AHotelNumber, int& ANumber);
    static bool GetNumberOfConferenceRooms(int AHotelNumber, int& ANumber);
    static bool GetNumberOfConferenceSquareMeters(int AHotelNumber, int& ANumber);
    static bool GetNumberOfConferenceParticipants(int AHotelNumber, int& ANumber);
    static bool GetNumberOfStars(int AHotelNumber, int& ANumber);
    // The hotel's currency (a country number): hsHotelCurrency, or the hotel's country when that is -1.
    static int Currency();
};
