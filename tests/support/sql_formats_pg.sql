-- Tables for the shipped CREATE TABLE copies and UPSERTs on PostgreSQL
-- (db_test_copy_and_upsert): a keyword as table name with a composite key and
-- awkward column names, names with a blank, Japanese, a leading digit, "-",
-- upper case and a single quote, serial and identity keys, no key, every
-- column in the key, and the key as the last column.
CREATE TABLE "order" (
  "order no" integer NOT NULL,
  "Line" integer NOT NULL,
  "select" varchar(20),
  "reply-to" char(8) NOT NULL,
  "a""quote" numeric(10, 2),
  "顧客名" varchar(40),
  "1st" integer,
  "MaxValue" integer,
  amount numeric(10, 2) NOT NULL,
  PRIMARY KEY ("order no", "Line")
);
CREATE TABLE "注文 明細" (id serial PRIMARY KEY, "名前" text NOT NULL, "my col" real);
CREATE TABLE "1st-Table" (note varchar(10), "Count" integer NOT NULL);
CREATE TABLE "User Roles" (user_id integer NOT NULL, "Role" varchar(10) NOT NULL,
  PRIMARY KEY (user_id, "Role"));
CREATE TABLE "Parts" ("Label" varchar(20), "PartCode" char(6) NOT NULL PRIMARY KEY);
CREATE TABLE "it's" (id integer GENERATED ALWAYS AS IDENTITY PRIMARY KEY, v text);
