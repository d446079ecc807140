-- Test database of the SQLite tests: one column of every type that the SQLite3
-- ODBC driver reports, a view, and tables with names that need quoting.
CREATE TABLE every_type (
  id integer PRIMARY KEY AUTOINCREMENT,
  count_int int,
  tiny tinyint,
  small smallint,
  big bigint,
  flag boolean,
  amount double,
  name varchar(50),
  memo text,
  born date,
  wake time,
  seen timestamp,
  code blob,
  raw varbinary(16),
  picture longvarbinary
);
INSERT INTO every_type (count_int, name, memo) VALUES (1, 'it''s "x"', NULL);
INSERT INTO every_type (count_int, name, memo) VALUES (2, 'plain', 'note');

CREATE VIEW named AS SELECT id, name FROM every_type;

CREATE TABLE "a b""c" (no integer, label varchar(8));

CREATE TABLE keep (x integer);
CREATE TABLE "x""; DROP TABLE keep; --" (y integer);
CREATE INDEX keep_x ON keep (x);
