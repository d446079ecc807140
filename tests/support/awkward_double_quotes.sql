-- Tables whose names the generated SQL must quote (db_test_awkward_names, on
-- SQLite and PostgreSQL, whose quote is the double quote): keywords as table
-- and column names, mixed case, "-", a blank, the quote character, a Japanese
-- name, and two names that make one parameter name. The date and time columns
-- come last: a sample value they refuse is reported after every name before
-- them was looked up.
CREATE TABLE "user" (
  id integer PRIMARY KEY,
  "Version" integer,
  "select" varchar(20),
  "from" integer,
  "default" varchar(20),
  "rows" integer,
  "table" integer,
  "column" integer,
  "offset" integer,
  "MaxValue" integer,
  "Signal" integer,
  "reply-to" varchar(40),
  reply_to varchar(40),
  "my col" varchar(20),
  "a""quote" integer,
  "顧客名" varchar(40),
  "UpdatedInDB" timestamp
);

CREATE TABLE "order" (
  "order no" integer NOT NULL,
  "Line" integer NOT NULL,
  "key" varchar(20),
  "limit" integer,
  "desc" varchar(20),
  "group" integer,
  amount numeric(10, 2) NOT NULL,
  "注文日" date,
  PRIMARY KEY ("order no", "Line")
);
