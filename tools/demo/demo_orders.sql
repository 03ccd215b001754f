-- The MySQL side of web orders, quotation requests and remote enablement in the demo
-- installation, loaded after demo_mysql.sql.

-- Every enablement request of Ventas\Exedo has its copy, whose KeyId is the request's EWEBID:
-- 1 to 25 answered, 26 to 40 pending.
UPDATE VENTAS_EXEDOJSN SET EHizo = 1 WHERE KeyId <= 3;
INSERT INTO VENTAS_EXEDOJSN (KeyId, ETIPO, ECLI, EUSER, EFECHA, EDETALLE, EHizo)
  WITH RECURSIVE ids (n) AS (SELECT 4 UNION ALL SELECT n + 1 FROM ids WHERE n < 40)
  SELECT n, '', '', '02', '2026-03-30', CONCAT('Solicitud ', n), IF(n <= 25, 1, 0) FROM ids;

-- A selective user without a row of attributes: he may decide nothing.
INSERT INTO PRINCIPA_USERS (UNum, UNombre, USELHABI) VALUES ('04', 'Cajero eventual', 1);
