-- The MySQL side of the demo installation: the tables the program reads or writes in MySQL,
-- each with the KeyId column the SQL datasets key their writes on, and the mirror copies of
-- two DBF tables (listed in PRINCIPA_SQLCLONE, so every write to them in a run is sent here
-- too). Loaded into an empty database by tools/demo.sh; texts are latin1.

-- Mirrored DBF tables: the table's name and the column that identifies a row.
CREATE TABLE PRINCIPA_SQLCLONE (
  KeyId INT AUTO_INCREMENT PRIMARY KEY,
  SNombre VARCHAR(40),
  SKey VARCHAR(20)
);
INSERT INTO PRINCIPA_SQLCLONE (SNombre, SKey) VALUES
  ('Ventas_Clientes', 'CCod'),
  ('Stock_Articulo', 'ACod');

-- The mirror copies: one column per DBF field, in the field order, typed as the DBF field.
CREATE TABLE VENTAS_CLIENTES (
  KeyId INT AUTO_INCREMENT PRIMARY KEY,
  CCOD VARCHAR(7), CRASO VARCHAR(50), CDIR VARCHAR(50), CLOC VARCHAR(5), CDIRLEG VARCHAR(50),
  CLOCLEG VARCHAR(5), CCP VARCHAR(8), CTEL VARCHAR(30), CEMAIL VARCHAR(60), CIVA VARCHAR(1),
  CCUIT VARCHAR(13), CDNI VARCHAR(10), CNOMIN VARCHAR(10), CMONE VARCHAR(5), CDGR VARCHAR(1),
  CREVENTA VARCHAR(1), CALIDGR NUMERIC(6,2), CARBA BOOL, CVEN VARCHAR(5), CALTA DATE,
  COBSE LONGBLOB,
  UNIQUE KEY ClientesCCod (CCOD)
);
CREATE TABLE STOCK_ARTICULO (
  KeyId INT AUTO_INCREMENT PRIMARY KEY,
  ACOD VARCHAR(7), ADES VARCHAR(50), ASHORTDES VARCHAR(20), ARUB VARCHAR(2), APRE NUMERIC(14,2),
  AIVA NUMERIC(6,2), ASTOAUX BOOL, APESA BOOL, APESO NUMERIC(10,3), AESBUL BOOL,
  ANUBUL NUMERIC(6,0), ANOFRAC BOOL, AKMED VARCHAR(8), ASTOCK NUMERIC(12,3),
  UNIQUE KEY ArticuloACod (ACOD)
);

-- Users of the business system and what each may enable remotely.
CREATE TABLE PRINCIPA_USERS (
  KeyId INT AUTO_INCREMENT PRIMARY KEY,
  UNum VARCHAR(3), UNombre VARCHAR(30), USELHABI BOOL
);
INSERT INTO PRINCIPA_USERS (UNum, UNombre, USELHABI) VALUES
  ('01', 'Administrador', 0),
  ('02', 'Encargado de ventas', 1),
  ('03', 'Vendedor mostrador', 1);

CREATE TABLE PRINCIPA_USERATRI (
  KeyId INT AUTO_INCREMENT PRIMARY KEY,
  UNumUsr VARCHAR(3),
  UHLIS BOOL, UHDES BOOL, UHART BOOL, UHBON BOOL, UHCLI BOOL, UHCL2 BOOL, UHMAS BOOL,
  UHCHE BOOL, UHREM BOOL, UHINT BOOL, UHNCR BOOL, UHF6 BOOL, UHCUO BOOL, UHRWM BOOL, UHAJU BOOL
);
INSERT INTO PRINCIPA_USERATRI (UNumUsr, UHLIS, UHDES, UHART, UHBON, UHCLI, UHCL2, UHMAS, UHCHE,
                               UHREM, UHINT, UHNCR, UHF6, UHCUO, UHRWM, UHAJU) VALUES
  ('02', 1, 1, 1, 1, 1, 1, 0, 1, 1, 0, 1, 0, 1, 0, 0),
  ('03', 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);

-- Companies of the group: the company code of a company number.
CREATE TABLE PRINCIPA_EMPRESAS (
  KeyId INT AUTO_INCREMENT PRIMARY KEY,
  enum VARCHAR(3), ecod VARCHAR(8), edes VARCHAR(50)
);
INSERT INTO PRINCIPA_EMPRESAS (enum, ecod, edes) VALUES
  ('001', 'EMP00001', 'Distribuidora del Plata S.A.'),
  ('002', 'EMP00002', 'Ferretera Mediterranea S.R.L.');

-- Copies of pending enablement requests; EHizo is set when one has been answered.
CREATE TABLE VENTAS_EXEDOJSN (
  KeyId INT AUTO_INCREMENT PRIMARY KEY,
  ETIPO VARCHAR(3), ECLI VARCHAR(7), EUSER VARCHAR(3), EFECHA DATE, EDETALLE VARCHAR(100),
  EHizo BOOL DEFAULT 0
);
INSERT INTO VENTAS_EXEDOJSN (ETIPO, ECLI, EUSER, EFECHA, EDETALLE, EHizo) VALUES
  ('DES', '0000003', '03', '2026-03-30', 'Descuento 15% sobre factura', 0),
  ('CLI', '0000012', '03', '2026-03-30', 'Limite de credito excedido', 0),
  ('BON', '0000020', '02', '2026-03-28', 'Bonificacion por volumen', 1);

-- The point of sale at which a customer is invoiced in a branch.
CREATE TABLE VENTAS_CLIPVFAC (
  KeyId INT AUTO_INCREMENT PRIMARY KEY,
  CCli VARCHAR(7), CSuc VARCHAR(2), CPV VARCHAR(4)
);
INSERT INTO VENTAS_CLIPVFAC (CCli, CSuc, CPV) VALUES
  ('0000003', '00', '0002'),
  ('0000007', '00', '0003'),
  ('0000010', '01', '0002');

-- Sales parameters: the date from which single-tax customers are invoiced with type A.
CREATE TABLE VENTAS_PARAMVE2 (
  KeyId INT AUTO_INCREMENT PRIMARY KEY,
  PMonoFacA DATE
);
INSERT INTO VENTAS_PARAMVE2 (PMonoFacA) VALUES ('2021-07-01');

-- Receipt design per branch.
CREATE TABLE VENTAS_RECDESIG (
  KeyId INT AUTO_INCREMENT PRIMARY KEY,
  PSuc VARCHAR(2), PLOGOPATH VARCHAR(120), PFANTA BOOL, PLOGOP BOOL, PLOGOG BOOL, PMEMBRE BOOL,
  PFANTATEX1 VARCHAR(60), PFANTATEX2 VARCHAR(60), PFONDOPATH VARCHAR(120), PFONDOG BOOL,
  PFONDOP BOOL, PITEMPATH VARCHAR(120), PITEM BOOL, PFOOTPATH VARCHAR(120),
  PFOOT BOOL, PLEY1 VARCHAR(100), PLEY2 VARCHAR(100), PCOPIAS NUMERIC(2,0),
  PINICIO DATE
);
INSERT INTO VENTAS_RECDESIG (PSuc, PLOGOPATH, PFANTA, PLOGOP, PLOGOG, PMEMBRE, PFANTATEX1,
                             PFANTATEX2, PFONDOPATH, PFONDOG, PFONDOP, PITEMPATH, PITEM,
                             PFOOTPATH, PFOOT, PLEY1, PLEY2, PCOPIAS, PINICIO) VALUES
  ('00', '', 1, 0, 0, 0, 'Distribuidora del Plata', 'Casa central', '', 0, 0, '', 0, '', 0,
   'Gracias por su pago', '', 1, '2009-04-01'),
  ('01', '', 1, 0, 0, 0, 'Distribuidora del Plata', 'Sucursal Cordoba', '', 0, 0, '', 0, '', 0,
   'Gracias por su pago', 'Conserve este comprobante', 2, '2014-08-18');

-- Custom lines printed on electronic invoices.
CREATE TABLE VENTAS_FELINEAS (
  KeyId INT AUTO_INCREMENT PRIMARY KEY,
  FSUC VARCHAR(2), FPV VARCHAR(4), FLINE VARCHAR(200), FFONT VARCHAR(3), FBOLD BOOL,
  FLEFT NUMERIC(6,1), FTOP NUMERIC(6,1)
);
INSERT INTO VENTAS_FELINEAS (FSUC, FPV, FLINE, FFONT, FBOLD, FLEFT, FTOP) VALUES
  ('', '', '"Vendedor: " + ALLTRIM(NOMVENDE)', '8', 0, 20.0, 760.0),
  ('00', '', '"Envios sin cargo en la ciudad"', '7', 1, 20.0, 748.0);

-- Quotation requests from the web shop and their lines.
CREATE TABLE VENTAS_SOLIPRES (
  KeyId INT AUTO_INCREMENT PRIMARY KEY,
  SUCod VARCHAR(20), SNum VARCHAR(12), SFecha DATE, SCli VARCHAR(7), SVen VARCHAR(6),
  SParte VARCHAR(9), SHora VARCHAR(8), SState VARCHAR(1), SIdOl VARCHAR(12), SUser VARCHAR(3)
);
INSERT INTO VENTAS_SOLIPRES (SUCod, SNum, SFecha, SCli, SVen, SParte, SHora, SState, SIdOl,
                             SUser) VALUES
  ('WEB0000100AAB3', '000100000001', '2026-03-30', '0000003', 'WEBULT', '202603300',
   '10:15:02', ' ', 'WEB0000100', '02');

CREATE TABLE VENTAS_RENSOLPR (
  KeyId INT AUTO_INCREMENT PRIMARY KEY,
  RUCod VARCHAR(20), RParte VARCHAR(9), RHora VARCHAR(8), RIdol VARCHAR(12), RPro VARCHAR(7),
  RCan NUMERIC(12,3), RCanAux NUMERIC(12,3), RSol VARCHAR(20), RRub VARCHAR(2),
  RUser VARCHAR(3), RCod VARCHAR(1)
);
INSERT INTO VENTAS_RENSOLPR (RUCod, RParte, RHora, RIdol, RPro, RCan, RCanAux, RSol, RRub,
                             RUser, RCod) VALUES
  ('WEB0000100AAB4', '202603300', '10:15:02', 'WEB0000100', '0000011', 4, 4, 'WEB0000100AAB3',
   'FE', '02', 'A'),
  ('WEB0000100AAB5', '202603300', '10:15:02', 'WEB0000100', '0000027', 1.5, 1.5,
   'WEB0000100AAB3', 'PL', '02', 'B');
