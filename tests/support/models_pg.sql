-- Tables of the model-type formats' test on PostgreSQL: names that are
-- reserved words of Java, Kotlin, TypeScript, Go, Rust, Python or C#, upper
-- case, a blank, a "-", quotes, a Japanese name and a leading digit, each on
-- a type of its own (an enum, uuid, inet, json, arrays among them); a table
-- of a composite key without dates or decimals; and one whose names differ
-- in letter case or in a "-" only.
CREATE TYPE mood AS ENUM ('sad', 'ok', 'happy');

CREATE TABLE "order" (
  id serial PRIMARY KEY,
  class varchar(40) NOT NULL,
  type char(3),
  func smallint,
  fun bigint NOT NULL,
  let numeric(12, 3),
  match real,
  interface double precision NOT NULL,
  package boolean NOT NULL,
  "Version" date,
  "UPPER_NAME" time NOT NULL,
  "my col" timestamp,
  "reply-to" timestamptz,
  顧客名 bytea,
  "1st" json,
  "a""quote" text,
  "back\slash" numeric NOT NULL,
  feeling mood NOT NULL,
  ref uuid NOT NULL,
  addr inet,
  tags text[],
  numbers integer[] NOT NULL,
  doc jsonb,
  span interval,
  flags bit(3)
);

CREATE TABLE "line items" (
  order_no integer NOT NULL,
  line_no integer GENERATED ALWAYS AS IDENTITY,
  note text,
  qty int NOT NULL,
  PRIMARY KEY (order_no, line_no)
);

CREATE TABLE pairs ("Code" text, code integer NOT NULL, "Reply-To" text, reply_to text);
