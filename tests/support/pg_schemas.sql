-- Tables in several schemas: one name in two schemas, a schema off the
-- search path, a schema and tables whose names need quotes.
CREATE SCHEMA nc;
CREATE TABLE public.customers (id integer PRIMARY KEY, name varchar(20));
CREATE TABLE nc.customers (code char(4) PRIMARY KEY, label text);
CREATE TABLE public.plain (id integer PRIMARY KEY);
CREATE SCHEMA elsewhere;
CREATE TABLE elsewhere.far_away (far_id integer PRIMARY KEY, note text);
CREATE SCHEMA "Sales Dept";
CREATE TABLE "Sales Dept"."Orders" (order_no integer PRIMARY KEY);
CREATE SCHEMA 販売;
CREATE TABLE 販売."注文 一覧" (番号 integer PRIMARY KEY);
