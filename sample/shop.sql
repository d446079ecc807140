-- A small shop: customers, products, orders and their lines, and a view of
-- the order totals. script/make-sample builds build/sample/shop.db from it.
-- Prices are numeric: the SQLite3 driver reports "decimal" columns as text.
PRAGMA foreign_keys = ON;

CREATE TABLE customers (
  customer_id integer PRIMARY KEY AUTOINCREMENT,
  name varchar(60) NOT NULL,
  email varchar(120),
  city varchar(40),
  joined date NOT NULL,
  newsletter boolean NOT NULL DEFAULT 0
);

CREATE TABLE products (
  product_id integer PRIMARY KEY AUTOINCREMENT,
  sku char(8) NOT NULL UNIQUE,
  title varchar(80) NOT NULL,
  description text,
  unit_price numeric(10, 2) NOT NULL,
  stock int NOT NULL DEFAULT 0,
  discontinued boolean NOT NULL DEFAULT 0
);

CREATE TABLE orders (
  order_id integer PRIMARY KEY AUTOINCREMENT,
  customer_id int NOT NULL REFERENCES customers (customer_id),
  ordered date NOT NULL,
  shipped date,
  paid boolean NOT NULL DEFAULT 0,
  note varchar(200)
);

CREATE TABLE order_lines (
  order_id int NOT NULL REFERENCES orders (order_id),
  line_no smallint NOT NULL,
  product_id int NOT NULL REFERENCES products (product_id),
  quantity int NOT NULL,
  unit_price numeric(10, 2) NOT NULL,
  PRIMARY KEY (order_id, line_no)
);

CREATE VIEW order_totals AS
SELECT o.order_id, c.name AS customer, o.ordered,
       SUM(l.quantity * l.unit_price) AS total
FROM orders o
JOIN customers c ON c.customer_id = o.customer_id
JOIN order_lines l ON l.order_id = o.order_id
GROUP BY o.order_id, c.name, o.ordered;

INSERT INTO customers (name, email, city, joined, newsletter) VALUES
  ('佐藤 花子', 'hanako.sato@example.jp', '東京', '2023-04-01', 1),
  ('鈴木 一郎', 'ichiro.suzuki@example.jp', '大阪', '2023-06-15', 0),
  ('Emma Lindqvist', 'emma@example.se', 'Göteborg', '2024-01-20', 1),
  ('高橋 健', NULL, '札幌', '2024-03-02', 0);

INSERT INTO products (sku, title, description, unit_price, stock, discontinued) VALUES
  ('TEA-0001', '煎茶 100g', '静岡産の一番茶。', 1200.00, 40, 0),
  ('TEA-0002', 'ほうじ茶 200g', NULL, 980.00, 25, 0),
  ('CUP-0001', '湯呑み (白)', '美濃焼、240ml。', 1650.00, 12, 0),
  ('POT-0001', '急須 300ml', '常滑焼の朱泥急須。', 4800.00, 3, 0),
  ('SET-0001', '贈答セット', '煎茶と湯呑み二客。', 5200.00, 0, 1);

INSERT INTO orders (customer_id, ordered, shipped, paid, note) VALUES
  (1, '2024-05-10', '2024-05-12', 1, NULL),
  (2, '2024-05-11', NULL, 0, '午前中に配達希望'),
  (3, '2024-05-20', '2024-05-23', 1, 'Gift wrapping, please'),
  (1, '2024-06-01', NULL, 1, NULL);

INSERT INTO order_lines (order_id, line_no, product_id, quantity, unit_price) VALUES
  (1, 1, 1, 2, 1200.00),
  (1, 2, 3, 2, 1650.00),
  (2, 1, 2, 1, 980.00),
  (3, 1, 4, 1, 4800.00),
  (3, 2, 1, 1, 1200.00),
  (4, 1, 5, 1, 5200.00);
