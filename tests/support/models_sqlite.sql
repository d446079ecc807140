-- Tables of the model-type formats' test on SQLite: names that are reserved
-- words of Java, Kotlin, TypeScript, Go, Rust, Python or C#, upper case, a
-- blank, a "-", quotes, a Japanese name and a leading digit, each on a type
-- of its own; and a table of a composite key without dates or decimals.
CREATE TABLE "order" (
  id INTEGER PRIMARY KEY,
  class text NOT NULL,
  type varchar(20),
  func integer,
  fun bigint NOT NULL,
  let smallint,
  match numeric(12, 3),
  interface real,
  package double NOT NULL,
  "Version" boolean,
  "UPPER_NAME" date NOT NULL,
  "my col" time,
  "reply-to" timestamp,
  顧客名 char(5),
  "1st" blob,
  "a""quote" datetime NOT NULL,
  "back\slash" decimal(10, 2) NOT NULL,
  doc json,
  untyped
);

CREATE TABLE "line items" (
  order_no integer NOT NULL,
  line_no integer NOT NULL,
  note text,
  qty int NOT NULL,
  PRIMARY KEY (order_no, line_no)
);
