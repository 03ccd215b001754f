-- The company codes of the branches (Principa\Sucursal SEMP) for the company numbers the
-- reports are asked with: branches 00 to 02 belong to company 001, branch 03 to 002.
UPDATE PRINCIPA_EMPRESAS SET ecod = '00000001' WHERE enum = '001';
UPDATE PRINCIPA_EMPRESAS SET ecod = '00000002' WHERE enum = '002';
