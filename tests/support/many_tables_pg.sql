-- Tables of cli_test_table_read_ahead on PostgreSQL: enough that a run reads
-- them ahead on more connections, with awkward names (reserved words, upper
-- case, spaces, quotes, Japanese) and columns of the kinds whose facts come
-- from different sources.
CREATE TYPE mood AS ENUM ('sad', 'ok', 'happy');
DO $$ DECLARE names text[] := ARRAY['select %s', 'Upper%s', 'quote"%s', '日本語 テーブル%s', 'plain_%s', 'order%s']; BEGIN
FOR i IN 1..140 LOOP EXECUTE format('CREATE TABLE %I (id serial PRIMARY KEY, "select" integer, "Mixed Col" varchar(20) NOT NULL, "列 一" text, feeling mood, flag boolean, amount numeric(10,2), made timestamp(3), ref uuid, doc json)', format(names[1 + i % 6], i)); END LOOP; END $$;
-- Keys of more than one column, out of column order; no key; a name in two
-- schemas (listed with its schema), and a schema off the search path.
CREATE TABLE "Two Keys" (a integer, "B" text, c text, PRIMARY KEY ("B", a));
CREATE TABLE no_key (a integer, b text);
CREATE SCHEMA "Other Side";
CREATE TABLE "Other Side"."Two Keys" (x integer PRIMARY KEY, y text);
CREATE TABLE "Other Side".only_there (p integer, q integer, PRIMARY KEY (q, p));
