-- Test database of the MariaDB tests (script/services loads it).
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
