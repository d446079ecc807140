-- Relations of every kind, and names that the PostgreSQL driver's table list
-- takes for the system's (db_test_pg_table_list, beside pg_schemas.sql and
-- awkward_double_quotes.sql): views, a partitioned table and its part, a
-- materialized view, a foreign table, a sequence, an index and a composite
-- type; tables beginning with "dd_" (a prefix of system tables that the
-- driver may be told) in several cases; schemas named as the system's in
-- upper case, and one that is not.
CREATE VIEW public.customer_view AS SELECT id FROM public.customers;
CREATE VIEW nc."Odd View" AS SELECT code FROM nc.customers;
CREATE TABLE public.measures (at date NOT NULL, v integer) PARTITION BY RANGE (at);
CREATE TABLE public.measures_2024 PARTITION OF public.measures
  FOR VALUES FROM ('2024-01-01') TO ('2025-01-01');
CREATE MATERIALIZED VIEW public.customer_count AS SELECT count(*) AS n FROM public.customers;
CREATE FOREIGN DATA WRAPPER list_wrapper;
CREATE SERVER list_server FOREIGN DATA WRAPPER list_wrapper;
CREATE FOREIGN TABLE public.far_table (id integer) SERVER list_server;
CREATE SEQUENCE public.a_sequence;
CREATE INDEX plain_index ON public.plain (id);
CREATE TYPE public.a_pair AS (a integer, b integer);
CREATE TABLE public.dd_dictionary (id integer);
CREATE VIEW public.dd_view AS SELECT 1 AS one;
CREATE TABLE public."DD_upper" (id integer);
CREATE TABLE public."Dd_mixed" (id integer);
CREATE SCHEMA "PG_Temp_9";
CREATE TABLE "PG_Temp_9".hidden (id integer);
CREATE SCHEMA "Information_Schema";
CREATE TABLE "Information_Schema".hidden_too (id integer);
CREATE SCHEMA "PG_TOASTED";
CREATE TABLE "PG_TOASTED".kept (id integer);
