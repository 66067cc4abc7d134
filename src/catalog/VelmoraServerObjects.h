// The server objects of the hotel database that lie outside the catalog: the stored procedures
// GetNextNumber, DeleteOldCustomers, DeleteInvalidCustomers and CopyAttachments (and the server
// agent's sp_help_job, which the embedded database answers from its own jobs table) and the scalar
// functions CustomerGeographics, IsHotelInHotelList, GetTaxAmount and GetFieldValueByDataType.
// On SQL Server they are the database's own. On the embedded database this unit's start-up
// registers C++ stand-ins for them with the embedded backend (called with or without "dbo."); the
// Windows build has no embedded database, so there the start-up registers nothing.
//
// What callers rely on, and the stand-ins give:
// - GetNextNumber TableName, Increase, Identity OUTPUT, HotelCustomerNumber, LoginPkDepartment,
//   AChangeDate (by position or by name): advances the series of that identity table name and
//   hotel customer number (-1: shared by all hotels) by Increase and returns in Identity the number
//   to use, which is the series' value before the increase (a series made with start value 1 hands
//   out 1 first). The series is the row of IdentityFields (BILLIDENTITY and INVOICEIDENTITY: of
//   IdentityInvoice first) with that name and hotel, of the department LoginPkDepartment when it
//   has one, else the one without a department (-1). ChangeDate becomes AChangeDate ("yyyymmdd").
//   A missing series fails with error 50000 naming it; nothing is advanced.
// - DeleteOldCustomers DeletedFrom / DeleteInvalidCustomers: delete the customers marked as deleted
//   (MARKASDELETED not 0) / without any name (LASTNAME and FIRSTNAME blank), hotels' own rows never,
//   with their geographic-area and attachment links, in one transaction; one row Deleted (the
//   customers), TotalRowsAffected (every row), TimeSpent (the time taken, as a date-time from 0).
// - CopyAttachments OldCustomerNumber, NewCustomerNumber: links the old customer's attachments to
//   the new customer as well (those it has already are skipped); returns nothing.
// - CustomerGeographics(customer): the texts of its geographic areas by sort number, ", " between
//   them; NULL when it has none.
// - IsHotelInHotelList(hotel, 'n1,n2,...'): 1 when the hotel number is one of the list's numbers
//   (blanks around them allowed), else 0; NULL arguments give 0.
// - GetTaxAmount(transaction): the VAT included in the transaction's amount (Pieces x
//   PriceOverwrite x VATValue / (100 + VATValue)), to the cent; NULL for an unknown transaction.
// - sp_help_job [job_id] [, job_name] (the server agent's procedure, which the job checks call): one
//   row per job with job_id (in braces, upper case), name, enabled and current_execution_status (4:
//   idle), from the embedded database's jobs table (SqliteJobsTable); without that table, no rows.
// - GetFieldValueByDataType(object id, column, text): the text converted by the type of that column
//   of the table with that sysobjects id: a number for number columns, else the text; NULL when the
//   text is NULL or does not convert, or the table or column is unknown.
#pragma once

namespace VelmoraServerObjects {

void Initialization();
void Finalization();

}  // namespace VelmoraServerObjects
