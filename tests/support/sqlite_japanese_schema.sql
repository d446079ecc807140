-- Test database of the SQLite tests of Japanese names. The SQLite3 driver
-- reports the length of a column name in UTF-8 bytes, and cuts a name that
-- its buffer cannot hold without saying so: the second table's column has a
-- name of 100 characters, 300 bytes.
CREATE TABLE "日本語 テーブル" ("列 一" integer, "名前" varchar(10));
INSERT INTO "日本語 テーブル" VALUES (1, '値 一');

CREATE TABLE "長い名前" ("名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名名" integer);

CREATE VIEW "ビュー" AS SELECT "名前" AS "別名" FROM "日本語 テーブル";
