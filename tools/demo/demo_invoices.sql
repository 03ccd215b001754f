-- The electronic-invoice side of the demo's MySQL tables, loaded after demo_mysql.sql. Texts
-- are latin1.
SET NAMES latin1;

-- The user names printed on vouchers ("Usuario 02 Encargado de ventas"); the dashboard
-- queries' rows may have added the column already.
ALTER TABLE PRINCIPA_USERS ADD COLUMN IF NOT EXISTS UDes VARCHAR(30);
UPDATE PRINCIPA_USERS SET UDes = UNombre;

-- The two lines of the base data sat where the QR code goes: the seller's moves beside the
-- maker's line, the delivery note into the legends' frame.
UPDATE VENTAS_FELINEAS SET FLEFT = 200.0, FTOP = 780.0 WHERE FLINE LIKE '"Vendedor: "%';
UPDATE VENTAS_FELINEAS SET FLEFT = 400.0, FTOP = 695.0 WHERE FLINE LIKE '"Envios%';

-- A custom line per point of sale, above the frame, naming the run-wide values of the document.
INSERT INTO VENTAS_FELINEAS (FSUC, FPV, FLINE, FFONT, FBOLD, FLEFT, FTOP) VALUES
  ('00', '0004', '"Emitida el " + DTOC(FECFAC) + IIF(LACOPIO, " - acopio", "") + " - total " + ALLTRIM(STR(PORSITOTA, 14, 2))', '7', 0, 380.0, 22.0),
  ('01', '0003', '"Sucursal Córdoba"', '7', 1, 380.0, 22.0);
