-- Tables whose names the generated SQL must quote (db_test_awkward_names,
-- MariaDB): keywords as table and column names (MaxValue and Signal are
-- MariaDB's own), mixed case, "-", a blank, the backtick, a Japanese name, and
-- two names that make one parameter name. The date and time columns come
-- last: a sample value they refuse is reported after every name before them
-- was looked up.
CREATE TABLE `user` (
  id integer PRIMARY KEY,
  `Version` integer,
  `select` varchar(20),
  `from` integer,
  `default` varchar(20),
  `rows` integer,
  `table` integer,
  `column` integer,
  `offset` integer,
  `MaxValue` integer,
  `Signal` integer,
  `reply-to` varchar(40),
  reply_to varchar(40),
  `my col` varchar(20),
  `a``b` integer,
  `顧客名` varchar(40),
  `UpdatedInDB` datetime
) DEFAULT CHARSET = utf8mb4;

CREATE TABLE `order` (
  `order no` integer NOT NULL,
  `Line` integer NOT NULL,
  `key` varchar(20),
  `limit` integer,
  `desc` varchar(20),
  `group` integer,
  amount numeric(10, 2) NOT NULL,
  `注文日` date,
  PRIMARY KEY (`order no`, `Line`)
) DEFAULT CHARSET = utf8mb4;
