-- Tables of db_test_column_facts on MariaDB: one column of every type, some
-- NOT NULL, a table that "_" matches as a pattern, and one whose name differs
-- in letter case only.
CREATE TABLE every_type (
  id int NOT NULL AUTO_INCREMENT PRIMARY KEY,
  tiny_col tinyint NOT NULL,
  tiny_u tinyint unsigned,
  small_col smallint,
  small_u smallint unsigned NOT NULL,
  medium_col mediumint,
  medium_u mediumint unsigned,
  int_col int,
  int_u int unsigned NOT NULL,
  big_col bigint,
  big_u bigint unsigned,
  amount decimal(12, 3) NOT NULL,
  amount_u decimal(5, 0) unsigned,
  ratio float,
  score double NOT NULL,
  flag bit(1),
  bits bit(10),
  active bool NOT NULL,
  code char(5),
  label varchar(40) NOT NULL,
  body text,
  short_body tinytext,
  long_body longtext,
  photo blob,
  big_photo longblob,
  fixed_bytes binary(4),
  var_bytes varbinary(8),
  born date NOT NULL,
  wake time,
  wake_ms time(3),
  seen datetime,
  seen_ms datetime(6),
  stamp timestamp NULL,
  yr year,
  feeling enum('sad', 'ok', 'happy') NOT NULL,
  tags set('a', 'b', 'c'),
  doc json,
  address6 inet6,
  address4 inet4,
  ref uuid,
  shape geometry,
  spot point,
  line_col linestring,
  area polygon,
  word_list enum('it''s', 'b') NULL
) DEFAULT CHARSET = utf8mb4;

-- An auto_increment column declared NULL is NOT NULL all the same.
CREATE TABLE counted (no bigint unsigned NULL AUTO_INCREMENT, label varchar(10), UNIQUE KEY (no))
  DEFAULT CHARSET = utf8mb4;

CREATE TABLE everyXtype (id varchar(3), label int NOT NULL, amount float) DEFAULT CHARSET = utf8mb4;

CREATE TABLE `Mixed Case_1` (`Key` int NOT NULL, `Note` varchar(12)) DEFAULT CHARSET = utf8mb4;
CREATE TABLE `mixed case_1` (`Key` text, `Note` int NOT NULL) DEFAULT CHARSET = utf8mb4;

CREATE VIEW every_view AS SELECT id, label, amount, seen_ms FROM every_type;

-- The declared facts: a column of every common type, AUTO_INCREMENT, a
-- composite key.
CREATE TABLE declared_facts (
  id int NOT NULL AUTO_INCREMENT,
  code char(5) NOT NULL,
  label varchar(40) NOT NULL,
  body text,
  long_body longtext,
  amount decimal(12, 3),
  price decimal(9, 2) NOT NULL,
  count_int int(11),
  big bigint,
  small smallint,
  flag boolean,
  born date,
  seen timestamp(3) NULL,
  photo blob,
  doc json,
  feeling enum('sad', 'ok', 'happy'),
  flags bit(3),
  addr inet6,
  ref uuid,
  PRIMARY KEY (id, code)
) DEFAULT CHARSET = utf8mb4;
