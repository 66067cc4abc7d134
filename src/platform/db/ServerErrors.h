// The error numbers of SQL Server that this library raises or reads (EDbError::NativeCode). The
// backends raise them where they word an error as the server does, and the recovery logic of the
// database layer tells a lock time-out or a deadlock by them; each number is named once, here.
#pragma once

namespace ServerError {

// "Incorrect syntax near ..."
inline constexpr int IncorrectSyntax = 102;
// "Must declare the scalar variable ..."
inline constexpr int UndeclaredVariable = 137;
// "Incorrect syntax near the keyword 'IS'."
inline constexpr int SyntaxNearKeyword = 156;
// "Procedure or function ... expects parameter ..., which was not supplied."
inline constexpr int ParameterNotSupplied = 201;
// "Operand type clash: ... is incompatible with ..."
inline constexpr int OperandTypeClash = 206;
// "Invalid column name ..."
inline constexpr int InvalidColumnName = 207;
// "Arithmetic overflow error for data type tinyint, value = 300." (tinyint and smallint)
inline constexpr int SmallIntegerOverflow = 220;
// "Conversion failed when converting date and/or time from character string."
inline constexpr int DateTimeText = 241;
// "The conversion of a varchar data type to a datetime (smalldatetime) data type resulted in an
// out-of-range value."
inline constexpr int DateTimeOutOfRange = 242;
// "The conversion of the varchar value '300' overflowed an INT1 column. Use a larger integer column."
inline constexpr int TextOverflowedSmallInteger = 244;
// "Conversion failed when converting the varchar value '7.5' to data type int."
inline constexpr int TextConversion = 245;
// "The conversion of the varchar value '3000000000' overflowed an int column."
inline constexpr int TextOverflowedInteger = 248;
// "Recursive common table expression ... does not contain a top-level UNION ALL operator."
inline constexpr int RecursionWithoutUnionAll = 252;
// "... is not a valid style number when converting from datetime to a character string."
inline constexpr int InvalidDateStyle = 281;
// "Conversion failed when converting character string to smalldatetime data type."
inline constexpr int SmallDateTimeText = 295;
// "The conversion of a varchar data type to a smalldatetime data type resulted in an out-of-range value."
inline constexpr int SmallDateTimeOutOfRange = 296;
// "The value 40000 specified for the MAXRECURSION option exceeds the allowed maximum of 32767."
inline constexpr int MaxRecursionOption = 310;
// "Adding a value to a 'datetime' column caused an overflow."
inline constexpr int DateAddOverflow = 517;
// "Subquery returned more than 1 value. ..." (a subquery used as an expression)
inline constexpr int SubqueryRows = 512;
// "The statement terminated. The maximum recursion 100 has been exhausted before statement completion."
inline constexpr int MaxRecursion = 530;
// "Invalid length parameter passed to the left function." (also right)
inline constexpr int InvalidLength = 536;
// "Invalid length parameter passed to the substring function."
inline constexpr int SubstringLength = 537;
// "Explicit conversion from data type date to int is not allowed."
inline constexpr int ConversionNotAllowed = 529;
// A SAVE TRANSACTION without a transaction begun.
inline constexpr int SaveWithoutTransaction = 628;
// "The ORDER BY clause is invalid in views, inline functions, derived tables, subqueries, and common
// table expressions, unless TOP, OFFSET or FOR XML is also specified."
inline constexpr int OrderByInNestedQuery = 1033;
// The session was chosen as a deadlock's victim (the embedded database: a write conflict that
// cannot wait); its transaction is rolled back.
inline constexpr int Deadlock = 1205;
// "Lock request time out period exceeded.": a lock was not granted within the session's LOCK_TIMEOUT.
inline constexpr int LockTimeOut = 1222;
// "Column already has a DEFAULT bound to it."
inline constexpr int DefaultAlreadyBound = 1781;
// "There is already an object named ... in the database."
inline constexpr int ObjectExists = 2714;
// "Could not find stored procedure ..."
inline constexpr int ProcedureNotFound = 2812;
// "An invalid floating point operation occurred." (SQRT, LOG ... outside their domain)
inline constexpr int InvalidFloatingPoint = 3623;
// "... is not a constraint."
inline constexpr int NotAConstraint = 3728;
// A COMMIT TRANSACTION without a transaction begun.
inline constexpr int CommitWithoutTransaction = 3902;
// A ROLLBACK TRANSACTION without a transaction begun.
inline constexpr int RollbackWithoutTransaction = 3903;
// The transaction can no longer be committed (the database rolled it back).
inline constexpr int UncommittableTransaction = 3930;
// "An expression of non-boolean type specified in a context where a condition is expected, near ..."
inline constexpr int NonBooleanCondition = 4145;
// "Cannot find the object ... because it does not exist or you do not have permissions."
inline constexpr int ObjectNotFound = 4902;
// "Cannot roll back ... No transaction or savepoint of that name was found."
inline constexpr int NoSuchSavepoint = 6401;
// "Invalid SPID ... specified."
inline constexpr int InvalidSpid = 7940;
// "Error converting data type varchar to numeric." (also "... to float.")
inline constexpr int ConvertingDataType = 8114;
// "Arithmetic overflow error converting expression to data type int." (numeric, varchar ...)
inline constexpr int ArithmeticOverflow = 8115;
// "Operand data type varchar is invalid for sum operator." (avg, and the other types no number)
inline constexpr int InvalidAggregateOperand = 8117;
// "Column ... is invalid in the select list because it is not contained in either an aggregate
// function or the GROUP BY clause."
inline constexpr int UngroupedColumn = 8120;
// "Divide by zero error encountered."
inline constexpr int DivideByZero = 8134;
// "Procedure or function ... has too many arguments specified."
inline constexpr int TooManyArguments = 8144;
// "String or binary data would be truncated."
inline constexpr int Truncated = 8152;
// "No column name was specified for column 1 of 'C'." (a common table expression, a derived table)
inline constexpr int NoColumnName = 8155;
// "The object ... does not exist in database ... or is invalid for this operation."
inline constexpr int ObjectNotInDatabase = 15009;
// "There is no text for object ..."
inline constexpr int NoObjectText = 15197;
// "Error: The input parameter ... is not allowed to be null."
inline constexpr int NullParameter = 15223;
// "No item by the name of ... could be found in the current database ..." (sp_rename)
inline constexpr int NoSuchItem = 15225;
// "Either the parameter @objname is ambiguous or the claimed @objtype (...) is wrong."
inline constexpr int AmbiguousItem = 15248;
// "Error: Explicit @objtype ... is unrecognized."
inline constexpr int UnknownObjectType = 15249;
// A system procedure called without the values it needs.
inline constexpr int ParameterValueMissing = 15250;
// "Error: The new name ... is already in use as a ... name ..." (sp_rename)
inline constexpr int NewNameInUse = 15335;
// An error a procedure raises with a message of its own (RAISERROR with a text).
inline constexpr int UserRaised = 50000;

}  // namespace ServerError
