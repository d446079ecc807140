-- Test database of the MariaDB tests (script/services loads it as root).
SET NAMES utf8mb4;
CREATE TABLE measures (
  id int unsigned NOT NULL AUTO_INCREMENT PRIMARY KEY,
  tiny_signed tinyint,
  tiny_unsigned tinyint unsigned,
  small_signed smallint,
  small_unsigned smallint unsigned,
  int_signed int,
  int_unsigned int unsigned,
  big_signed bigint,
  big_unsigned bigint unsigned,
  label varchar(20),
  amount decimal(12, 3)
);

-- Japanese names: a table with a key, and a database of their own that the
-- test user may read, for the name of the current catalog.
CREATE TABLE `日本語 テーブル` (`列 一` int PRIMARY KEY, `名前` varchar(10))
  DEFAULT CHARSET = utf8mb4;
CREATE DATABASE `日本語 データベース` CHARACTER SET utf8mb4;
GRANT SELECT ON `日本語 データベース`.* TO 'sorvane'@'127.0.0.1';
CREATE TABLE `日本語 データベース`.`表 一` (`列` int);
