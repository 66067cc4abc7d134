-- The example hotel's accounts: the ones the night audit books to, and the atDiff account (type 7)
-- that takes the rounding difference of the voucher file.
INSERT INTO Accounts (AccountNumber, AccountText, AccountType, Code, ExportAccountNumber, MarkAsDeleted)
VALUES (3010, 'Logi', 1, 'LOGI', '3010', '0')
INSERT INTO Accounts (AccountNumber, AccountText, AccountType, Code, ExportAccountNumber, MarkAsDeleted)
VALUES (3020, 'Restaurang', 1, 'REST', '3020', '0')
INSERT INTO Accounts (AccountNumber, AccountText, AccountType, Code, ExportAccountNumber, MarkAsDeleted)
VALUES (8990, 'Öresavrundning', 7, 'DIFF', '3740', '0')
GO
