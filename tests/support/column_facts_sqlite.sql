-- Tables of db_test_column_facts on SQLite: one column of each type name the
-- SQLite3 ODBC driver knows, some NOT NULL, one without a type, and a table
-- that "_" matches as a pattern.
CREATE TABLE every_type (
  id integer PRIMARY KEY,
  count_int int NOT NULL,
  ratio real,
  amount numeric,
  price numeric(12, 3) NOT NULL,
  money_col decimal(10, 2),
  body text,
  photo blob,
  label varchar(40) NOT NULL,
  code char(5),
  wide nvarchar(20),
  born date,
  seen datetime NOT NULL,
  stamp timestamp,
  wake time,
  flag boolean,
  big bigint,
  small smallint,
  tiny tinyint,
  score double,
  bytes varbinary(16),
  untyped
);

-- AUTOINCREMENT: the driver's auto-increment column.
CREATE TABLE counted (no integer PRIMARY KEY AUTOINCREMENT, label text NOT NULL);

CREATE TABLE everyXtype (id text, label int NOT NULL, amount real);

CREATE TABLE "Mixed Case_1" ("Key" integer NOT NULL, "Note" varchar(12));

CREATE VIEW every_view AS SELECT id, label, price, seen FROM every_type;

-- The declared facts: a column of every common type, a composite key, and a
-- table whose INTEGER PRIMARY KEY is the rowid.
CREATE TABLE declared_facts (
  label varchar(40) NOT NULL,
  code char(5) NOT NULL,
  body text,
  amount numeric(12,3),
  plain_number numeric,
  price decimal(9, 2) NOT NULL,
  count_int int,
  big bigint,
  small smallint,
  flag boolean,
  born date,
  seen timestamp,
  photo blob,
  bytes varbinary(16),
  PRIMARY KEY (label, code)
);
CREATE TABLE declared_rowid (id INTEGER PRIMARY KEY, note text NOT NULL);
