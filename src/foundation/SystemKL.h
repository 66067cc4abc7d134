// The system constants: names of program parts, identity tables, search and reference kinds,
// selector actions and the like, and the light background colour. Literal tables are constants;
// resource tables and the colour are built at start-up and read through their accessors.
#pragma once

#include "foundation/SystemTL.h"
#include "platform/rtl/String.h"
#include "platform/ui/Graphics.h"

#include <array>

// Indexed by TProgramPart, so the order must follow that enumeration: ppHotelSetup is 4 and gives
// "Hotel Setup", ppNightAuditStub is 16 and gives "VelmoraNALoader". The size comes from
// ProgramPartCount. Too many names do not compile, but too few do, and leave null pointers at the
// end. A part inserted in the middle of the enumeration needs its name at the same place here, or
// every later part takes its neighbour's name.
inline constexpr std::array<const char16_t*, ProgramPartCount> ProgramPartNames{
    u"Marketing",  u"Reception",  u"Cashier", u"Import",    u"Hotel Setup",    u"Management",
    u"All",        u"Component",  u"Reports", u"Interface", u"Selector",       u"WebUpdate",
    u"NightAudit", u"SQLMonitor", u"Unknown", u"PDA",       u"VelmoraNALoader"};

// The identity-series table name of each identity type.
inline constexpr std::array<const char16_t*, IdentityTypeCount> IdentityTableNames{u"ALLOTMENTIDENTITY",
                                                                                   u"BILLIDENTITY",
                                                                                   u"CANCELLATIONIDENTITY",
                                                                                   u"CONFERENCEROOMSIDENTITY",
                                                                                   u"CONFERENCEROOMTABLESIDENTITY",
                                                                                   u"CONFERENCEROOMTYPESIDENTITY",
                                                                                   u"CUSTOMERIDENTITY",
                                                                                   u"FOLIOIDENTITY",
                                                                                   u"GLOBALTRANSACTIONIDENTITY",
                                                                                   u"INVOICEIDENTITY",
                                                                                   u"PACKETIDENTITY",
                                                                                   u"PACKETITEMIDENTITY",
                                                                                   u"PERSONELIDENTITY",
                                                                                   u"PRODUCTSIDENTITY",
                                                                                   u"PRODUCTWARELINKIDENTITY",
                                                                                   u"RESERVATIONADDRESSIDENTITY",
                                                                                   u"RESERVATIONIDENTITY",
                                                                                   u"RESERVATIONROOMLINEIDENTITY",
                                                                                   u"ROOMSIDENTITY",
                                                                                   u"SMSIMPORTIDENTITY",
                                                                                   u"YIELDIDENTITY",
                                                                                   u"SIDEHOUSEIDENTITY",
                                                                                   u"GIFTCERTIFICATEIDENTITY",
                                                                                   u"CASHBOXREPORTPRINTIDENTITY",
                                                                                   u"Interface.CreditCard.SeqNo",
                                                                                   u"COURSECERTIFICATEIDENTITY",
                                                                                   u"CAMPAIGNCODEIDENTITY",
                                                                                   u"PROJECTCODEIDENTITY",
                                                                                   u"TEXTMESSAGEIDENTITY",
                                                                                   u"OTAREQUESTORIDENTITY",
                                                                                   u"NOTESIDENTITY",
                                                                                   u"OTALOGIDENTITY",
                                                                                   u"OTAALIASIDENTITY",
                                                                                   u"HALLSTATUSTYPEIDENTITY",
                                                                                   u"WAREGROUPIDENTITY",
                                                                                   u"CASHBOXREPORTPRINTCOPYIDENTITY",
                                                                                   u"CASHBOXXREPORTPRINTIDENTITY"};

// The position identifies an action, not its text: "Open Folio" stands at both 5 and 12, so a
// search by name would stop at 5 and never reach the second one. The size is a plain number and is
// not derived from an enumeration, so a new entry needs the 24 raised as well. Adding at the end
// keeps the existing positions; inserting earlier shifts all that follow.
inline constexpr std::array<const char16_t*, 24> SelectorActionNames{u"Post Stay",
                                                                     u"Post Provision",
                                                                     u"Open Reservation",
                                                                     u"New Reservation",
                                                                     u"Refresh Tableplan",
                                                                     u"Open Folio",
                                                                     u"Open Rooms/Price report",
                                                                     u"Open Rooms report",
                                                                     u"Open Labels report",
                                                                     u"Open NameTags report",
                                                                     u"Open registration card report",
                                                                     u"Open Firm/day report",
                                                                     u"Open Folio",
                                                                     u"Open Arrival report",
                                                                     u"Open Inhouse report",
                                                                     u"Open Departure report",
                                                                     u"Open Group report",
                                                                     u"Open Booking status report",
                                                                     u"Open Occupancy report",
                                                                     u"Open Wareplan report",
                                                                     u"Open Hall report",
                                                                     u"Open Cleaning room report",
                                                                     u"Open Products report",
                                                                     u"Open Course report"};

// These are fragments for use inside a longer sentence, not complete messages. Phrases such as
// "copying it" refer to the reservation only by a pronoun, so the text around them has to name it.
// Positions run from 0, "checking in", to 10, the cancelling phrase, and a reordering would change
// which phrase an index gives.
inline constexpr std::array<const char16_t*, 11> ReservationActionPhrases{u"checking in",
                                                                          u"checking out",
                                                                          u"changing it",
                                                                          u"changing the status",
                                                                          u"undoing check in",
                                                                          u"allocating room to it",
                                                                          u"deallocating room from it",
                                                                          u"creating it",
                                                                          u"changing it's folio",
                                                                          u"copying it",
                                                                          u"Cancelling it"};

// Being constant data, this table and the other literal ones can be read at any time, even before
// Initialization has run. Their texts are fixed in the program and do not come from the string
// resources. Valid positions here are 0 to 6; operator[] does not check the index.
inline constexpr std::array<const char16_t*, 7> AreaNames{u"Reservations", u"Folios",    u"FollowUps",  u"Products",
                                                          u"Allotments",   u"Customers", u"Attachments"};
// Position 0 is "Ask", so an index that was only zero-initialised reads as asking, not as "Always"
// (1) or "Never" (2).
inline constexpr std::array<const char16_t*, 3> AskModeNames{u"Ask", u"Always", u"Never"};
// Position 0 is "None", so a zero index means no link; "Internal" is 1 and "External" is 2.
inline constexpr std::array<const char16_t*, 3> LinkModeNames{u"None", u"Internal", u"External"};
// Position 0 is "None" and the real types run from 1 to 8. "File" (2) and "File-link" (6) are
// separate entries, so a comparison by prefix would confuse them.
inline constexpr std::array<const char16_t*, 9> DocumentTypeNames{
    u"None", u"Confirmation", u"File", u"Fax", u"Email", u"Printed", u"File-link", u"Signature", u"Mail Body"};
// Indexed by TInstallPackageFileAttr, with the size taken from its count. The dot is part of each
// text, so an extension can be appended directly to a bare name. The mapping works one way only:
// ipfaExe (0) and ipfaService (2) both give ".exe", so the attribute cannot be recovered from a
// file's extension.
inline constexpr std::array<const char16_t*, InstallPackageFileAttrCount> InstallFileExtensions{
    u".exe", u".plg", u".exe", u".zip", u".dll", u".config", u".bat"};
// This is a bare pointer, like the entries of the literal tables. Using == between two such
// pointers compares addresses, not characters, so turn one side into a String before comparing
// texts.
inline constexpr const char16_t* CentralOfficeSystemName = u"Varnex";

// The light background before start-up looks at the display: red 189, green 195, blue 247.
inline constexpr TColor DefaultLightBackgroundColor = static_cast<TColor>(0x00F7C3BD);

// Resource tables.
const std::array<String, 5>& SearchKindNames();
// Shares its index with SearchKindNames: position 2 is "Arrival" there and "Arr" here. A kind
// added to one table must be added to the other at the same place.
const std::array<String, 5>& SearchKindShortNames();
// The order differs from that of the search kinds: "Invoice" is 1 here but 0 there, and
// "Reservation" is 2 here but 1 there. An index for one group must therefore never be used on the
// other.
const std::array<String, 4>& ReferenceKindNames();
// Runs parallel to ReferenceKindNames, so position 3 is "Folio" there and "F" here. "Inv" and
// "Res" also occur among the short search kinds, so a short name alone does not tell which group
// it belongs to.
const std::array<String, 4>& ReferenceKindShortNames();
// By Boolean: "No", "Yes".
const std::array<String, 2>& YesNoNames();
// DefaultLightBackgroundColor, or cl3DLight on a display of 8 bits per pixel or fewer.
TColor LightBackgroundColor();

namespace SystemKL {
// Loads the resource texts, then sets the light background by the display's colour depth.
void Initialization();
// Resets the state that holds the resource tables and the colour. The accessors return references
// into those tables, so do not keep one across this call; ask the accessor again instead. The
// literal tables above are not affected.
void Finalization();
}  // namespace SystemKL
