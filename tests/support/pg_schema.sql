-- Test database of the PostgreSQL tests (script/services loads it).
SET client_encoding = 'UTF8';

CREATE TABLE customers (
  customer_id serial PRIMARY KEY,
  name varchar(50) NOT NULL,
  code char(8),
  note text,
  active boolean,
  born date,
  last_seen timestamp,
  wake_up time,
  rate numeric(10, 2),
  score double precision,
  ratio real,
  rank smallint,
  visits bigint,
  photo bytea,
  ref uuid,
  plain_number numeric
);

-- A key of two columns.
CREATE TABLE order_lines (
  order_no integer,
  line_no integer,
  item varchar(30),
  PRIMARY KEY (order_no, line_no)
);

-- Mixed-case names; sp_pkeys reports key names in lower case, as a server
-- that ignores letter case may.
CREATE TABLE "Parts" (
  "PartCode" varchar(10) PRIMARY KEY,
  "Label" varchar(40)
);

CREATE TABLE notes (body text);

CREATE TABLE "odd ""name" (id integer);

-- Japanese names, with a key.
CREATE TABLE "日本語 テーブル" ("列 一" integer PRIMARY KEY, "名前" varchar(10));

CREATE VIEW customer_names AS SELECT customer_id, name FROM customers;

-- A table in a schema off the search path: listed with its schema.
CREATE SCHEMA other;
CREATE TABLE other.elsewhere (id integer);

-- The key columns of a table, in the shape of SQL Server's catalog procedure:
-- the column name comes fourth.
CREATE FUNCTION sp_pkeys(p_table_name text)
RETURNS TABLE (table_qualifier text, table_owner text, table_name text, column_name text,
               key_seq integer, pk_name text)
LANGUAGE plpgsql STABLE AS $$
BEGIN
  RETURN QUERY
  SELECT current_database()::text, n.nspname::text, c.relname::text, lower(a.attname::text),
         k.ord::integer, con.conname::text
  FROM pg_constraint con
  JOIN pg_class c ON c.oid = con.conrelid
  JOIN pg_namespace n ON n.oid = c.relnamespace
  CROSS JOIN LATERAL unnest(con.conkey) WITH ORDINALITY AS k(attnum, ord)
  JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum = k.attnum
  WHERE con.contype = 'p' AND c.relname = p_table_name AND n.nspname = 'public'
  ORDER BY k.ord;
END
$$;
