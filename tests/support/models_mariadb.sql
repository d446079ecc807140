-- Tables of the model-type formats' test on MariaDB: names that are reserved
-- words of Java, Kotlin, TypeScript, Go, Rust, Python or C#, upper case, a
-- blank, a "-", quotes, a Japanese name and a leading digit, each on a type
-- of its own (an enum, uuid, inet6, json, bits among them); and a table of a
-- composite key without dates or decimals.
CREATE TABLE `order` (
  id int NOT NULL AUTO_INCREMENT PRIMARY KEY,
  class varchar(40) NOT NULL,
  type char(3),
  func tinyint,
  fun bigint NOT NULL,
  `let` smallint unsigned,
  `match` decimal(12, 3),
  `interface` float,
  `package` double NOT NULL,
  `Version` bool,
  `UPPER_NAME` date NOT NULL,
  `my col` time,
  `reply-to` datetime,
  `顧客名` timestamp NULL,
  `1st` blob,
  `a"quote` text,
  `back\slash` decimal(10, 2) NOT NULL,
  feeling enum('sad', 'ok') NOT NULL,
  doc json,
  ref uuid,
  addr inet6,
  flags bit(3),
  yr year
) DEFAULT CHARSET = utf8mb4;

CREATE TABLE `line items` (
  order_no int NOT NULL,
  line_no int NOT NULL,
  note text,
  qty int NOT NULL,
  PRIMARY KEY (order_no, line_no)
) DEFAULT CHARSET = utf8mb4;
