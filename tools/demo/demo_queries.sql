-- The MySQL side of the dashboard queries in the demo installation, loaded after
-- demo_mysql.sql.

-- The structure the staff balances copy for their work table (the table itself stays empty).
CREATE TABLE COBRANZA_PRONOSTI (
  KeyId INT AUTO_INCREMENT PRIMARY KEY,
  PCli VARCHAR(7), PFecha DATE, PTotal DECIMAL(14,2), PLeg VARCHAR(6)
);

-- Branches allowed in the cash count: "00" twice, a group branch, and "03" not allowed.
CREATE TABLE CAJA_ARQUESUC (
  KeyId INT AUTO_INCREMENT PRIMARY KEY,
  ASuc VARCHAR(2), ADes VARCHAR(30), APermi BOOL
);
INSERT INTO CAJA_ARQUESUC (ASuc, ADes, APermi) VALUES
  ('00', 'Caja central', 1),
  ('01', 'Caja sucursal', 1),
  ('00', 'Caja central, segundo turno', 1),
  ('G1', 'Grupo Centro', 1),
  ('02', 'Caja sierras', 1),
  ('03', 'Caja cerrada', 0);

-- The user's description, which the business functions show next to a user code.
ALTER TABLE PRINCIPA_USERS ADD COLUMN IF NOT EXISTS UDes VARCHAR(30);
UPDATE PRINCIPA_USERS SET UDes = UNombre;
