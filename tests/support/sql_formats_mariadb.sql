-- Tables for the shipped CREATE TABLE copies and UPSERTs on MariaDB
-- (db_test_copy_and_upsert): a keyword as table name with a composite key and
-- awkward column names, names with a blank, Japanese, a leading digit, "-",
-- upper case and a single quote, an AUTO_INCREMENT key, no key, every column
-- in the key, and the key as the last column.
CREATE TABLE `order` (
  `order no` integer NOT NULL,
  `Line` integer NOT NULL,
  `select` varchar(20),
  `reply-to` char(8) NOT NULL,
  `a``quote` numeric(10, 2),
  `顧客名` varchar(40),
  `1st` integer,
  `MaxValue` integer,
  amount numeric(10, 2) NOT NULL,
  PRIMARY KEY (`order no`, `Line`)
) DEFAULT CHARSET = utf8mb4;
CREATE TABLE `注文 明細` (id int AUTO_INCREMENT PRIMARY KEY, `名前` text NOT NULL, `my col` double)
  DEFAULT CHARSET = utf8mb4;
CREATE TABLE `1st-Table` (note varchar(10), `Count` integer NOT NULL) DEFAULT CHARSET = utf8mb4;
CREATE TABLE `User Roles` (user_id integer NOT NULL, `Role` varchar(10) NOT NULL,
  PRIMARY KEY (user_id, `Role`)) DEFAULT CHARSET = utf8mb4;
CREATE TABLE `Parts` (`Label` varchar(20), `PartCode` char(6) NOT NULL PRIMARY KEY)
  DEFAULT CHARSET = utf8mb4;
CREATE TABLE `it's` (id bigint unsigned AUTO_INCREMENT PRIMARY KEY, v text) DEFAULT CHARSET = utf8mb4;
